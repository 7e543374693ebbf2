// libFuzzer target for what a projector reads from the network: any frame that decodes is
// read as a display status and by every request parser (transactions recursively, as a
// server applies them); nothing may crash, and parsed region numbers stay within 0..3.
#include <Beamcore/displaystatus.h>
#include <Beamcore/projectoraccess.h>
#include <Beamcore/projectorrequests.h>

#include <vellrt/vlmsgcodec.h>

#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void readRequest(const vell::VLMsg& request, int depth)
{
    using namespace beamcore;
    DisplayStatus status;
    status.readFromMsg(request);
    for (int r = -1; r <= REGION_COUNT; ++r)
        status.setFontInfo(r, vell::VLString("x"), 0xFFFF, 0, status.currentSize(r));

    std::vector<RegionText> texts;
    parseSetText(request, texts);
    for (const RegionText& t : texts)
        check(DisplayRegion::isValid(t.region));
    int32_t region = -1, value = 0;
    if (parseRegionValue(request, region, value))
        check(DisplayRegion::isValid(region));
    TextStyleRequest style;
    if (parseTextStyle(request, style))
        check(DisplayRegion::isValid(style.region));
    ImageRequest image;
    if (parseImage(request, image)) {
        allowedImageExtension(image.path);
        imageContentExtension(image.bytes);
    }
    parseLocalImage(request, image);
    DisplayTransition transition;
    parseSetTransition(request, transition, value);
    readTransition(request);
    AlertRequest alert;
    parseAlert(request, alert);
    vell::VLValue any;
    parseSubcommand(request, value, any);
    parseValue(request, any);
    if (depth < 4) {
        for (const vell::VLMsg& item : parseTransaction(request))
            readRequest(item, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vell::VLMsg request;
    if (vell::VLMsgCodec::decode(data, size, request) == VL_STATUS_SUCCESS)
        readRequest(request, 0);
    return 0;
}

// libFuzzer target for how a projector tells an image sent whole by its first bytes, and the
// image types it stores by name: any bytes give one of the types of the allow-list or nothing,
// never crash or read past their end, and a type told by the content is one the allow-list
// takes by name too. The bytes are read as a sender's path as well.
#include <Beamcore/projectoraccess.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool isAllowedType(const vell::VLString& extension)
{
    for (const char* type : {"bmp", "gif", "jpeg", "jpg", "png", "tif", "tiff", "webp"})
        if (extension == vell::VLString(type))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace beamcore;
    const vell::VLBytes bytes(data, data + size);
    const vell::VLString byContent = imageContentExtension(bytes);
    check(byContent.isEmpty() || isAllowedType(byContent));
    if (!byContent.isEmpty())
        check(allowedImageExtension(vell::VLString("picture.") + byContent) == byContent);

    const vell::VLString byName = allowedImageExtension(vell::VLString(std::string(reinterpret_cast<const char*>(data), size)));
    check(byName.isEmpty() || isAllowedType(byName));
    return 0;
}

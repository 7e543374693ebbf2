// libFuzzer target for the XML parser: any bytes give a status and either a whole tree or an
// empty document; a parsed tree, written out and read again, writes the same text.
#include <Markloom/xmlfile.h>
#include <Markloom/xmlwriter.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void checkRoundTrip(const xml::XmlFile& document)
{
    const std::string written = xml::toXmlText(document);
    xml::XmlFile reread;
    if (reread.loadFromBytes(written, true) != VL_STATUS_SUCCESS) {
        std::fprintf(stderr, "written text does not parse: %s\n%s\n",
                     reread.errorText().toUtf8().c_str(), written.c_str());
        std::abort();
    }
    if (xml::toXmlText(reread) != written) {
        std::fprintf(stderr, "written text changes when read again:\n%s\n%s\n", written.c_str(),
                     xml::toXmlText(reread).c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    xml::XmlFile document;
    const vl_status status = document.loadFromBytes(bytes, size > 0 && (data[0] & 1));
    if (status != VL_STATUS_SUCCESS && document.childCount() != 0)
        std::abort(); // a failed load must leave the document empty
    if (status == VL_STATUS_SUCCESS)
        checkRoundTrip(document);

    // The same bytes as network text: UTF-8 decoded, within the network size limit.
    xml::XmlFile fromText;
    if (fromText.loadFromString(vell::VLString::fromUtf8(bytes), false, xml::XmlFile::kMaxNetworkChars)
            != VL_STATUS_SUCCESS
        && fromText.childCount() != 0)
        std::abort();
    return 0;
}

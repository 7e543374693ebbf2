// libFuzzer target for VLString's UTF-8 decoding: any bytes decode; valid UTF-8 comes back
// unchanged, and whatever was decoded encodes and decodes to itself.
#include <vellrt/vlstring.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const vell::VLString text = vell::VLString::fromUtf8(bytes, size);
    const std::string encoded = text.toUtf8();
    if (vell::VLString::fromUtf8(encoded) != text)
        std::abort();
    if (text.find(u'\xFFFD') < 0 && encoded != std::string(bytes, size))
        std::abort(); // nothing was replaced, so the input was valid UTF-8 and must come back
    if (vell::VLString(bytes, size) != text)
        std::abort();
    return 0;
}

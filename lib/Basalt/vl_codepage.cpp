// Conversion between narrow text in a code page and UTF-16, by the C library's iconv.
#include "vl_string.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>

namespace {

// The iconv name of a code page; empty for one we do not know.
std::string encodingOf(int32_t codePage)
{
    switch (codePage) {
    case 0: case 1: case 2: case 3: case 65001: return "UTF-8";
    case 20127: return "ASCII";
    case 65000: return "UTF-7";
    case 1200: case 1201: return {}; // UTF-16 is the wide side, never a narrow code page
    default: break;
    }
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    if (codePage > 0 && codePage < 65536)
        return "CP" + std::to_string(codePage);
    return {};
}

const char* utf16Name()
{
    return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all input; with a null output only counts. Returns the output bytes, or -1 when
    // the input is malformed, not representable or does not fit.
    long run(const char* in, size_t inBytes, char* out, size_t outBytes)
    {
        char* inPtr = const_cast<char*>(in);
        size_t inLeft = inBytes;
        long produced = 0;
        char scratch[256];
        while (inLeft > 0) {
            char* outPtr = out ? out + produced : scratch;
            size_t outLeft = out ? outBytes - static_cast<size_t>(produced) : sizeof scratch;
            const size_t before = outLeft;
            const size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            produced += static_cast<long>(before - outLeft);
            if (rc != static_cast<size_t>(-1))
                break;
            if (errno != E2BIG || out)
                return -1;
        }
        // Flush any shift state (UTF-7 and stateful code pages).
        char* outPtr = out ? out + produced : scratch;
        size_t outLeft = out ? outBytes - static_cast<size_t>(produced) : sizeof scratch;
        const size_t before = outLeft;
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return -1;
        produced += static_cast<long>(before - outLeft);
        return produced;
    }

private:
    iconv_t m_cd;
};

} // namespace

extern "C" {

int vl_mbstowcs(char16_t* buffer, const char* text, size_t bufferChars, int32_t codePage)
{
    if (!text || !text[0])
        return 0;
    const std::string encoding = encodingOf(codePage);
    int result = -1;
    if (!encoding.empty()) {
        Converter converter(utf16Name(), encoding.c_str());
        if (converter.ok()) {
            const long bytes = converter.run(text, std::strlen(text), reinterpret_cast<char*>(buffer),
                                             bufferChars * sizeof(char16_t));
            if (bytes >= 0 && bytes / 2 <= INT32_MAX)
                result = static_cast<int>(bytes / 2);
        }
    }
    const size_t end = result > 0 ? static_cast<size_t>(result) : 0;
    if (buffer && end < bufferChars)
        buffer[end] = 0;
    return result;
}

int vl_wcstombs(char* buffer, const char16_t* text, size_t bufferBytes, int32_t codePage)
{
    if (!text || !text[0])
        return 0;
    const std::string encoding = encodingOf(codePage);
    if (encoding.empty())
        return -1;
    Converter converter(encoding.c_str(), utf16Name());
    if (!converter.ok())
        return -1;
    size_t units = 0;
    while (text[units])
        ++units;
    const long bytes = converter.run(reinterpret_cast<const char*>(text), units * sizeof(char16_t),
                                     buffer, bufferBytes);
    return bytes >= 0 && bytes <= INT32_MAX ? static_cast<int>(bytes) : -1;
}

} // extern "C"

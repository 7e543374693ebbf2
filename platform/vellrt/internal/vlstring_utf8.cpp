// UTF-8 <-> UTF-16 conversion with an ASCII fast path (most of the suite's text is ASCII).
#include "vlstring_utf8.h"

#include <cstdint>

#include <emmintrin.h>

namespace vell::internal {

namespace {

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether the eight units at `text` are all ASCII.
inline bool eightAscii(const char16_t* text, __m128i& units)
{
    units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                             _mm_setzero_si128())) == 0xFFFF;
}

} // namespace

size_t utf8Length(const char16_t* text, size_t count) noexcept
{
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i) {
        // Runs of ASCII, eight units at a time.
        __m128i units;
        while (count - i >= 8 && eightAscii(text + i, units)) {
            bytes += 8;
            i += 8;
        }
        if (i == count)
            break;
        char16_t c = text[i];
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (isHighSurrogate(c) && i + 1 < count && isLowSurrogate(text[i + 1])) {
            bytes += 4;
            ++i;
        } else
            bytes += 3; // BMP character, or U+FFFD for a lone surrogate
    }
    return bytes;
}

char* utf8Write(const char16_t* text, size_t count, char* out) noexcept
{
    auto* p = reinterpret_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i) {
        // Runs of ASCII, eight units at a time: eight bytes out for eight units in, so the
        // output (sized by utf8Length) has room for each store.
        __m128i units;
        while (count - i >= 8 && eightAscii(text + i, units)) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(units, units));
            p += 8;
            i += 8;
        }
        if (i == count)
            break;
        uint32_t c = text[i];
        if (c < 0x80) {
            *p++ = static_cast<unsigned char>(c);
            continue;
        }
        if (c < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (isHighSurrogate(static_cast<char16_t>(c)) && i + 1 < count && isLowSurrogate(text[i + 1])) {
            uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
            *p++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
            *p++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        *p++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return reinterpret_cast<char*>(p);
}

void utf8AppendTo(std::u16string& out, const char* data, size_t byteCount)
{
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    const auto* end = s + byteCount;
    size_t start = out.size();
    // UTF-16 never needs more code units than UTF-8 has bytes.
    out.resize(start + byteCount);
    char16_t* o = out.data() + start;
    while (s < end) {
        unsigned char b = *s;
        if (b < 0x80) {
            *o++ = b;
            ++s;
            continue;
        }
        uint32_t cp = 0;
        int extra = 0;
        // The second byte's range rules out overlong forms, surrogates and values past
        // U+10FFFF, so a sequence that passes these checks is always a valid character.
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F; extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F; extra = 2;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07; extra = 3;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            *o++ = 0xFFFD; // stray continuation byte, overlong lead C0/C1, or F5..FF
            ++s;
            continue;
        }
        int got = 0;
        while (got < extra && s + 1 + got < end) {
            unsigned char c = s[1 + got];
            if (got == 0 ? (c < low || c > high) : (c & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (c & 0x3Fu);
            ++got;
        }
        if (got < extra) {
            // One replacement for the broken sequence's valid prefix (the Unicode practice
            // of replacing each maximal subpart).
            *o++ = 0xFFFD;
            s += 1 + got;
            continue;
        }
        s += 1 + extra;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(cp);
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

} // namespace vell::internal

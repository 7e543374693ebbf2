// The byte-level Unicode rules shared by the encoding functions and the parser: one UTF-8
// sequence, and the windows-1252 reading of a stray byte.
#ifndef MARKLOOM_INTERNAL_XMLUNICODE_H
#define MARKLOOM_INTERNAL_XMLUNICODE_H

#include <cstdint>

namespace xml::internal {

// windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves free map to themselves.
inline constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline char16_t windows1252Char(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kWindows1252High[byte - 0x80];
    return byte;
}

// Length of the valid UTF-8 sequence at p (2..4) and its code point, or 0 when it is invalid
// (overlong forms, surrogates and values above U+10FFFF are invalid).
inline int utf8Sequence(const unsigned char* p, const unsigned char* end, char32_t& cp) {
    const unsigned char b0 = p[0];
    int length;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// Writes a code point as one or two UTF-16 units and returns the position after them.
inline char16_t* putCodePoint(char16_t* dst, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        *dst++ = static_cast<char16_t>(0xD800 + (cp >> 10));
        *dst++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        *dst++ = static_cast<char16_t>(cp);
    }
    return dst;
}

} // namespace xml::internal

#endif

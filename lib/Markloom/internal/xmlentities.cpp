// Entity and character reference decoding: the five predefined entities and numeric
// references. Nothing else is expanded, so no document can make the decoder grow text
// beyond the size of its input (no entity definitions, no expansion bombs).
#include "xmlentities.h"

#include "xmlunicode.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <emmintrin.h>

namespace xml::internal {
namespace {

template <class CharT>
bool startsWith(const CharT* p, const CharT* end, std::string_view ascii) {
    if (static_cast<size_t>(end - p) < ascii.size())
        return false;
    for (size_t i = 0; i < ascii.size(); ++i)
        if (static_cast<char16_t>(p[i]) != static_cast<char16_t>(ascii[i]))
            return false;
    return true;
}

int digitValue(char16_t c, int base) {
    int value;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else
        return -1;
    return value < base ? value : -1;
}

// A named entity: the character and the length of "&name;", or 0 when none starts at p.
template <class CharT>
size_t namedEntity(const CharT* p, const CharT* end, char16_t& character) {
    // Dispatch on the first letter so that the common case costs one comparison.
    switch (p + 1 < end ? p[1] : CharT(0)) {
    case 'a':
        if (startsWith(p, end, "&amp;")) {
            character = u'&';
            return 5;
        }
        if (startsWith(p, end, "&apos;")) {
            character = u'\'';
            return 6;
        }
        return 0;
    case 'l':
        character = u'<';
        return startsWith(p, end, "&lt;") ? 4 : 0;
    case 'g':
        character = u'>';
        return startsWith(p, end, "&gt;") ? 4 : 0;
    case 'q':
        character = u'"';
        return startsWith(p, end, "&quot;") ? 6 : 0;
    default:
        return 0;
    }
}

// Decodes the reference at p (an "&") or writes the "&" itself; returns the position after.
template <class CharT>
const CharT* referenceOrAmpersand(const CharT* p, const CharT* end, char16_t*& dst) {
    if (const CharT* next = decodeReference(p, end, dst))
        return next;
    *dst++ = u'&';
    return p + 1;
}

} // namespace

template <class CharT>
const CharT* decodeReference(const CharT* p, const CharT* end, char16_t*& dst) {
    const CharT* q = p + 1;
    if (q < end && *q == '#') {
        ++q;
        int base = 10;
        if (q < end && *q == 'x') {
            base = 16;
            ++q;
        }
        const CharT* digits = q;
        char32_t cp = 0;
        int value;
        while (q < end && (value = digitValue(static_cast<char16_t>(*q), base)) >= 0) {
            cp = cp * base + static_cast<char32_t>(value);
            if (cp > 0x10FFFF)
                return nullptr;  // also stops the accumulator from overflowing
            ++q;
        }
        if (q == digits || q >= end || *q != ';')
            return nullptr;
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
            return nullptr;
        dst = putCodePoint(dst, cp);
        return q + 1;
    }
    char16_t character;
    const size_t length = namedEntity(p, end, character);
    if (length == 0)
        return nullptr;
    *dst++ = character;
    return p + length;
}

template <class CharT>
const CharT* decodeReference(const CharT* p, const CharT* end, std::u16string& out) {
    char16_t units[2];
    char16_t* dst = units;
    const CharT* next = decodeReference(p, end, dst);
    if (next)
        out.append(units, static_cast<size_t>(dst - units));
    return next;
}

namespace {

template <bool kReferences>
char16_t* convertUtf8(char16_t* dst, const char* begin, const char* end, const char* readable) {
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* stop = reinterpret_cast<const unsigned char*>(end);
    const auto* limit = reinterpret_cast<const unsigned char*>(readable);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ampersand = _mm_set1_epi8('&');
    while (p < stop) {
        if (limit - p >= 16) {
            // ASCII dominates XML: widen sixteen bytes at a time up to the first byte that
            // needs a closer look or the end of the range. Writing all sixteen units is safe:
            // the output is never ahead of the input, and a chunk that reaches past the range
            // writes into the caller's slack.
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            uint32_t special = static_cast<uint32_t>(_mm_movemask_epi8(chunk));
            if constexpr (kReferences)
                special |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, ampersand)));
            if (stop - p < 16)
                special |= ~uint32_t(0) << (stop - p);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(chunk, zero));
            if (special == 0) {
                p += 16;
                dst += 16;
                continue;
            }
            const int plain = std::countr_zero(special);
            p += plain;
            dst += plain;
        } else {
            while (p < stop && *p < 0x80 && (!kReferences || *p != '&'))
                *dst++ = *p++;
        }
        if (p >= stop)
            break;
        const unsigned char byte = *p;
        if (byte < 0x80) {  // an "&"
            p = reinterpret_cast<const unsigned char*>(
                referenceOrAmpersand(reinterpret_cast<const char*>(p), end, dst));
            continue;
        }
        if (byte >= 0xC2 && byte <= 0xDF && stop - p >= 2 && (p[1] & 0xC0) == 0x80) {
            // Two-byte sequences (Latin accents) are the common case beyond ASCII.
            *dst++ = static_cast<char16_t>(((byte & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
            continue;
        }
        char32_t cp;
        const int length = utf8Sequence(p, stop, cp);
        if (length == 0) {
            *dst++ = windows1252Char(byte);
            ++p;
            continue;
        }
        p += length;
        dst = putCodePoint(dst, cp);
    }
    return dst;
}

} // namespace

char16_t* convertInto(char16_t* dst, const char* begin, const char* end, const char* readable,
                      bool references) {
    return references ? convertUtf8<true>(dst, begin, end, readable)
                      : convertUtf8<false>(dst, begin, end, readable);
}

char16_t* convertInto(char16_t* dst, const char16_t* begin, const char16_t* end,
                      const char16_t*, bool references) {
    const char16_t* p = begin;
    while (p < end) {
        const char16_t* run = references ? std::find(p, end, u'&') : end;
        std::memcpy(dst, p, static_cast<size_t>(run - p) * sizeof(char16_t));
        dst += run - p;
        p = run;
        if (p < end)
            p = referenceOrAmpersand(p, end, dst);
    }
    return dst;
}

template <class CharT>
vell::VLString convertText(const CharT* begin, const CharT* end, const CharT* readable,
                           bool references) {
    if constexpr (sizeof(CharT) == 2) {
        if (!references || std::find(begin, end, u'&') == end)
            return vell::VLString(begin, static_cast<size_t>(end - begin));
    }
    const size_t count = static_cast<size_t>(end - begin);
    if (count <= kShortText && readable - end >= static_cast<std::ptrdiff_t>(kConvertSlack)) {
        // Short text (most names and values) fits the string's own buffer: convert on the
        // stack, where the whole chunk may be written.
        char16_t units[kShortText + kConvertSlack];
        const char16_t* last = convertInto(units, begin, end, readable, references);
        return vell::VLString(units, static_cast<size_t>(last - units));
    }
    // Converted straight into the result: UTF-16 never has more units than the source has
    // code units, so the string is cut to what was written without a second copy. Reading
    // stops at the end of the range, so nothing is written past it.
    std::u16string result;
    result.resize(count);
    char16_t* last = convertInto(result.data(), begin, end, end, references);
    result.resize(static_cast<size_t>(last - result.data()));
    return vell::VLString(std::move(result));
}

template <class CharT>
void appendDecoded(std::u16string& out, const CharT* begin, const CharT* end) {
    const size_t base = out.size();
    out.resize(base + static_cast<size_t>(end - begin));
    char16_t* last = convertInto(out.data() + base, begin, end, end, true);
    out.resize(static_cast<size_t>(last - out.data()));
}

void appendRun(std::u16string& out, const char16_t* begin, const char16_t* end) {
    out.append(begin, end);
}

void appendRun(std::u16string& out, const char* begin, const char* end) {
    const size_t base = out.size();
    out.resize(base + static_cast<size_t>(end - begin));
    char16_t* last = convertInto(out.data() + base, begin, end, end, false);
    out.resize(static_cast<size_t>(last - out.data()));
}

template const char16_t* decodeReference(const char16_t*, const char16_t*, char16_t*&);
template const char* decodeReference(const char*, const char*, char16_t*&);
template const char16_t* decodeReference(const char16_t*, const char16_t*, std::u16string&);
template const char* decodeReference(const char*, const char*, std::u16string&);
template vell::VLString convertText(const char16_t*, const char16_t*, const char16_t*, bool);
template vell::VLString convertText(const char*, const char*, const char*, bool);
template void appendDecoded(std::u16string&, const char16_t*, const char16_t*);
template void appendDecoded(std::u16string&, const char*, const char*);

} // namespace xml::internal

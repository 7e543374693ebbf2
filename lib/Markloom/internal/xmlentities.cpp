// Entity and character reference decoding: the five predefined entities and numeric
// references. Nothing else is expanded, so no document can make the decoder grow text
// beyond the size of its input (no entity definitions, no expansion bombs).
#include "xmlentities.h"

#include <cstring>

namespace xml::internal {
namespace {

bool startsWith(const char16_t* p, const char16_t* end, const char* ascii) {
    const size_t n = std::strlen(ascii);
    if (static_cast<size_t>(end - p) < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (p[i] != static_cast<unsigned char>(ascii[i]))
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

void appendCodePoint(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

} // namespace

const char16_t* decodeReference(const char16_t* p, const char16_t* end, std::u16string& out) {
    const char16_t* q = p + 1;
    if (q < end && *q == '#') {
        ++q;
        int base = 10;
        if (q < end && *q == 'x') {
            base = 16;
            ++q;
        }
        const char16_t* digits = q;
        char32_t cp = 0;
        int value;
        while (q < end && (value = digitValue(*q, base)) >= 0) {
            cp = cp * base + static_cast<char32_t>(value);
            if (cp > 0x10FFFF)
                return nullptr;  // also stops the accumulator from overflowing
            ++q;
        }
        if (q == digits || q >= end || *q != ';')
            return nullptr;
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
            return nullptr;
        appendCodePoint(out, cp);
        return q + 1;
    }
    struct Entity {
        const char* text;
        char16_t character;
    };
    static const Entity kEntities[] = {
        {"&amp;", u'&'}, {"&lt;", u'<'}, {"&gt;", u'>'}, {"&quot;", u'"'}, {"&apos;", u'\''}};
    for (const Entity& entity : kEntities) {
        if (startsWith(p, end, entity.text)) {
            out += entity.character;
            return p + std::strlen(entity.text);
        }
    }
    return nullptr;
}

void appendDecoded(std::u16string& out, const char16_t* begin, const char16_t* end) {
    const char16_t* p = begin;
    while (p < end) {
        const char16_t* run = p;
        while (p < end && *p != '&')
            ++p;
        out.append(run, p);
        if (p == end)
            break;
        const char16_t* next = decodeReference(p, end, out);
        if (next) {
            p = next;
        } else {
            out += u'&';
            ++p;
        }
    }
}

} // namespace xml::internal

// Entity and character reference decoding: the five predefined entities and numeric
// references. Nothing else is expanded, so no document can make the decoder grow text
// beyond the size of its input (no entity definitions, no expansion bombs).
#include "xmlentities.h"

#include "../xmlencoding.h"

#include <string_view>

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

void appendRun(std::u16string& out, const char16_t* begin, const char16_t* end) {
    out.append(begin, end);
}

void appendRun(std::u16string& out, const char* begin, const char* end) {
    appendUtf16FromUtf8(out, std::string_view(begin, static_cast<size_t>(end - begin)));
}

template <class CharT>
const CharT* decodeReference(const CharT* p, const CharT* end, std::u16string& out) {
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
        appendCodePoint(out, cp);
        return q + 1;
    }
    struct Entity {
        std::string_view text;
        char16_t character;
    };
    static constexpr Entity kEntities[] = {
        {"&amp;", u'&'}, {"&lt;", u'<'}, {"&gt;", u'>'}, {"&quot;", u'"'}, {"&apos;", u'\''}};
    for (const Entity& entity : kEntities) {
        if (startsWith(p, end, entity.text)) {
            out += entity.character;
            return p + entity.text.size();
        }
    }
    return nullptr;
}

template <class CharT>
void appendDecoded(std::u16string& out, const CharT* begin, const CharT* end) {
    const CharT* p = begin;
    while (p < end) {
        const CharT* run = p;
        while (p < end && *p != '&')
            ++p;
        appendRun(out, run, p);
        if (p == end)
            break;
        const CharT* next = decodeReference(p, end, out);
        if (next) {
            p = next;
        } else {
            out += u'&';
            ++p;
        }
    }
}

template const char16_t* decodeReference(const char16_t*, const char16_t*, std::u16string&);
template const char* decodeReference(const char*, const char*, std::u16string&);
template void appendDecoded(std::u16string&, const char16_t*, const char16_t*);
template void appendDecoded(std::u16string&, const char*, const char*);

} // namespace xml::internal

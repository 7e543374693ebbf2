// Byte encodings of XML text: detection by byte-order mark and declaration, decoding into
// UTF-16 (UTF-8 and the single-byte code pages by hand, the rest through iconv) and UTF-8 output.
#include "xmlencoding.h"

#include "internal/xmlentities.h"
#include "internal/xmlunicode.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace xml {
namespace {

using internal::windows1252Char;

// Written by appendUtf8 in place of a surrogate without a partner, since UTF-8 has no valid form
// for one.
constexpr char16_t kReplacement = 0xFFFD;

// Changes A-Z only, whatever the locale; bytes from 0x80 up pass through unchanged.
char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = asciiLower(c);
    return result;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of encoding="..." in a leading "<?xml ... ?>", or empty.
std::string declaredEncodingName(std::string_view bytes) {
    if (bytes.substr(0, 5) != "<?xml")
        return {};
    // A declaration is short; a hostile file without "?>" must not make us scan it all.
    const std::string_view head = bytes.substr(0, 1024);
    // The "?>" must lie within those first 1024 bytes. A longer declaration counts as naming no
    // encoding, so the document is read as UTF-8.
    const size_t end = head.find("?>");
    if (end == std::string_view::npos)
        return {};
    // Cutting at "?>" keeps the search below from finding the word "encoding" in the document's
    // content.
    const std::string_view decl = head.substr(0, end);
    size_t pos = decl.find("encoding");
    if (pos == std::string_view::npos)
        return {};
    pos += 8;
    while (pos < decl.size() && isSpace(decl[pos]))
        ++pos;
    if (pos >= decl.size() || decl[pos] != '=')
        return {};
    ++pos;
    while (pos < decl.size() && isSpace(decl[pos]))
        ++pos;
    if (pos >= decl.size() || (decl[pos] != '"' && decl[pos] != '\''))
        return {};
    // Steps past the opening quote, so the search for the closing one starts inside the value.
    // Only the same kind of quote ends it; an empty value gives an empty name, which
    // encodingFromName maps to UTF-8.
    const char quote = decl[pos++];
    const size_t close = decl.find(quote, pos);
    if (close == std::string_view::npos)
        return {};
    return std::string(decl.substr(pos, close - pos));
}

XmlEncoding encodingFromName(const std::string& name) {
    const std::string lower = lowerAscii(name);
    if (lower.empty() || lower == "utf-8" || lower == "utf8")
        return XmlEncoding::Utf8;
    // UTF-16 named inside 8-bit text cannot be true; the bytes are read as UTF-8.
    if (lower == "utf-16" || lower == "utf-16le" || lower == "utf-16be" || lower == "ucs-2")
        return XmlEncoding::Utf8;
    // ASCII shares the Latin-1 path because its 128 characters have the same values there; a stray
    // byte above 0x7F then still becomes a character instead of failing the load.
    if (lower == "iso-8859-1" || lower == "iso_8859-1" || lower == "latin1" || lower == "latin-1"
        || lower == "l1" || lower == "us-ascii" || lower == "ascii" || lower == "iso8859-1")
        return XmlEncoding::Latin1;
    if (lower == "windows-1252" || lower == "cp1252" || lower == "x-cp1252"
        || lower == "cp-1252")
        return XmlEncoding::Windows1252;
    return XmlEncoding::Other;
}

// Appends after what `out` already holds. An odd last byte would be dropped by the division, so
// decodeXmlBytes refuses odd sizes first. Example: the bytes 41 00 in little-endian order give hi
// = 0x00 and lo = 0x41, the unit U+0041.
void decodeUtf16(std::string_view bytes, bool bigEndian, std::u16string& out) {
    const size_t count = bytes.size() / 2;
    const size_t base = out.size();
    out.resize(base + count);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < count; ++i) {
        const unsigned hi = bigEndian ? data[2 * i] : data[2 * i + 1];
        const unsigned lo = bigEndian ? data[2 * i + 1] : data[2 * i];
        out[base + i] = static_cast<char16_t>((hi << 8) | lo);
    }
}

void decodeSingleByte(std::string_view bytes, bool windows1252, std::u16string& out) {
    const size_t base = out.size();
    out.resize(base + bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Where plain char is signed, 0xE9 would be negative and widen to 0xFFE9 instead of
        // 0x00E9.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[base + i] = windows1252 ? windows1252Char(byte) : char16_t(byte);
    }
}

// The target names its byte order, so iconv writes no byte-order mark and the units match the
// little-endian decoding below. On failure `out` keeps the text converted up to the bad byte; the
// caller must discard it.
vl_status decodeWithIconv(std::string_view bytes, const std::string& name, std::u16string& out) {
    iconv_t cd = iconv_open("UTF-16LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return VL_STATUS_NOT_SUPPORTED;
    vl_status status = VL_STATUS_SUCCESS;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[16384];
    // Each round converts as much as fits into the buffer, and iconv moves `in` and `inLeft`
    // forward. E2BIG only means that the buffer is full. Example: 20000 bytes of a single-byte
    // code page become 40000 bytes of UTF-16, which takes three rounds.
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        std::string_view produced(buffer, sizeof buffer - outLeft);
        decodeUtf16(produced, false, out);
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // EILSEQ (a byte the encoding does not have) or EINVAL (cut-off sequence).
            status = VL_STATUS_PARSE_ERROR;
            break;
        }
    }
    // Both ways out of the loop come through here, which is why an error breaks instead of
    // returning.
    iconv_close(cd);
    return status;
}

} // namespace

XmlEncodingInfo detectXmlEncoding(std::string_view bytes) {
    XmlEncodingInfo info;
    // substr shortens itself to the bytes there are, so input shorter than the prefix, even empty
    // input, just does not match.
    auto startsWith = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    // The mark wins over the declaration: the encoding stays at its default, UTF-8, and the
    // declared name is only reported.
    if (startsWith("\xEF\xBB\xBF")) {
        info.bomBytes = 3;
        info.declaredName = declaredEncodingName(bytes.substr(3));
        return info;
    }
    if (startsWith("\xFF\xFE")) {
        info.encoding = XmlEncoding::Utf16LE;
        info.bomBytes = 2;
        return info;
    }
    if (startsWith("\xFE\xFF")) {
        info.encoding = XmlEncoding::Utf16BE;
        info.bomBytes = 2;
        return info;
    }
    // The length is given because the literal holds zero bytes. bomBytes stays 0, as these four
    // bytes are document text and must be decoded too.
    if (startsWith(std::string_view("<\0?\0", 4))) {
        info.encoding = XmlEncoding::Utf16LE;
        return info;
    }
    // Without the explicit length this prefix would end at its leading zero byte, be empty and
    // match every document.
    if (startsWith(std::string_view("\0<\0?", 4))) {
        info.encoding = XmlEncoding::Utf16BE;
        return info;
    }
    info.declaredName = declaredEncodingName(bytes);
    info.encoding = encodingFromName(info.declaredName);
    return info;
}

vl_status decodeXmlBytes(std::string_view bytes, std::u16string& out) {
    const XmlEncodingInfo info = detectXmlEncoding(bytes);
    const std::string_view body = bytes.substr(info.bomBytes);
    switch (info.encoding) {
    case XmlEncoding::Utf8:
        appendUtf16FromUtf8(out, body);
        return VL_STATUS_SUCCESS;
    case XmlEncoding::Utf16LE:
    case XmlEncoding::Utf16BE:
        if (body.size() % 2 != 0)
            return VL_STATUS_PARSE_ERROR;  // a lost byte: the file was cut short
        decodeUtf16(body, info.encoding == XmlEncoding::Utf16BE, out);
        return VL_STATUS_SUCCESS;
    case XmlEncoding::Latin1:
        decodeSingleByte(body, false, out);
        return VL_STATUS_SUCCESS;
    case XmlEncoding::Windows1252:
        decodeSingleByte(body, true, out);
        return VL_STATUS_SUCCESS;
    case XmlEncoding::Other:
        return decodeWithIconv(body, info.declaredName, out);
    }
    return VL_STATUS_PARSE_ERROR;
}

void appendUtf16FromUtf8(std::u16string& out, std::string_view utf8) {
    // UTF-16 never needs more units than UTF-8 has bytes; one resize, trimmed at the end.
    const size_t base = out.size();
    // `base` keeps the text already in `out`. Example: the two bytes C3 A9 reserve two units but
    // fill one, so the final resize cuts the string to base + 1.
    out.resize(base + utf8.size());
    const char* end = utf8.data() + utf8.size();
    char16_t* last = internal::convertInto(out.data() + base, utf8.data(), end, end, false);
    out.resize(static_cast<size_t>(last - out.data()));
}

// Judges single units, so both halves of a surrogate pair get null and pass unchanged. The results
// are string literals: the caller must not free them.
const char16_t* xmlEscapeFor(char16_t c, XmlEscape where) noexcept {
    const bool attribute = where == XmlEscape::Attribute;
    switch (c) {
    case u'&': return u"&amp;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'"': return attribute ? u"&quot;" : nullptr;
    case u'\t': return attribute ? u"&#9;" : nullptr;
    case u'\n': return attribute ? u"&#10;" : nullptr;
    case u'\r': return u"&#13;";
    case 0xFFFE:
    case 0xFFFF: return u"\uFFFD";
    // Tab, line feed and carriage return have returned above, so only forbidden control characters
    // are replaced here.
    default: return c < 0x20 ? u"\uFFFD" : nullptr;
    }
}

void appendUtf8(std::string& out, std::u16string_view text) {
    const size_t base = out.size();
    // A surrogate pair needs four bytes for its two units, within the six reserved. `dst` stays
    // valid because the string is not resized again until the end.
    out.resize(base + text.size() * 3);  // the most a UTF-16 unit can need
    char* dst = out.data() + base;
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    while (p < end) {
        char32_t cp = *p++;
        if (cp < 0x80) {
            *dst++ = static_cast<char>(cp);
            continue;
        }
        // `p < end` must be tested before `*p` is read, as a high surrogate may be the last unit.
        if (cp >= 0xD800 && cp <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*p++ - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // The following unit is not consumed, so a normal character after a lone surrogate is
            // still written.
            cp = kReplacement;
        }
        // Example: U+20AC takes the three-byte branch and becomes E2 82 AC.
        if (cp < 0x800) {
            *dst++ = static_cast<char>(0xC0 | (cp >> 6));
            *dst++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *dst++ = static_cast<char>(0xE0 | (cp >> 12));
            *dst++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *dst++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *dst++ = static_cast<char>(0xF0 | (cp >> 18));
            *dst++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *dst++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *dst++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(dst - out.data()));
}

} // namespace xml

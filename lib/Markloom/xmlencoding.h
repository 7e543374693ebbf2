// Byte encodings of XML text: turns the bytes of a file or a network buffer into UTF-16 and
// UTF-16 back into UTF-8. Pure functions without state; any thread may call them.
#ifndef MARKLOOM_XMLENCODING_H
#define MARKLOOM_XMLENCODING_H

#include <Basalt/vl_status.h>

#include <string>
#include <string_view>

namespace xml {

// How the bytes of a document are to be read.
enum class XmlEncoding {
    Utf8,         // also the default when nothing else is said
    Utf16LE,
    Utf16BE,
    Latin1,       // ISO-8859-1 and US-ASCII
    Windows1252,
    Other         // any other name of the declaration, converted by iconv
};

// The encoding of a document and its byte-order mark, as detected from its first bytes.
struct XmlEncodingInfo {
    XmlEncoding encoding = XmlEncoding::Utf8;
    size_t bomBytes = 0;       // bytes of the byte-order mark to skip
    std::string declaredName;  // the declaration's encoding name as written (may be empty)
};

// Detects the encoding of a document:
//   - a byte-order mark decides (EF BB BF UTF-8, FF FE UTF-16LE, FE FF UTF-16BE);
//   - "<?" in UTF-16 without a mark decides the byte order;
//   - otherwise the encoding named by the XML declaration, when there is one;
//   - otherwise UTF-8.
// A declaration that names UTF-16 on 8-bit text is a mislabelled file and is read as UTF-8.
XmlEncodingInfo detectXmlEncoding(std::string_view bytes);

// Appends the document's text to `out` as UTF-16, without the byte-order mark.
// UTF-8: a byte that does not start a valid sequence is read as the windows-1252 character of
// that byte, because song files labelled UTF-8 but saved in the Windows code page are common
// and must load without losing their text.
// Returns 0; VL_STATUS_PARSE_ERROR for UTF-16 with an odd number of bytes or bytes that are
// invalid in a declared iconv encoding; VL_STATUS_NOT_SUPPORTED for an encoding name that the
// system does not know.
vl_status decodeXmlBytes(std::string_view bytes, std::u16string& out);

// Where escaped text goes in XML output: character data, or an attribute value in quotes.
enum class XmlEscape { Text, Attribute };

// How one UTF-16 unit is written in XML 1.0 output: the text that replaces it, or null when it
// is written as it is. Every writer of the suite's XML (XmlWriter, XmlString::encode and the
// writers that build their XML text themselves) uses this one rule, so every file is
// well-formed XML 1.0 for any reader:
//   - "&", "<", ">" become "&amp;", "&lt;", "&gt;";
//   - in an attribute the double quote becomes "&quot;", and tab, line feed and carriage
//     return become "&#9;", "&#10;", "&#13;" (a reader would turn them into blanks);
//   - in text a carriage return becomes "&#13;" (a reader would turn it into a line feed);
//     tab and line feed are written as they are;
//   - a character XML 1.0 does not allow at all (U+0000-U+001F other than tab, line feed and
//     carriage return, U+FFFE, U+FFFF), not even as a reference, becomes U+FFFD. It is
//     replaced rather than dropped so that offsets into the text (chord positions) stay.
const char16_t* xmlEscapeFor(char16_t c, XmlEscape where) noexcept;

// Appends UTF-16 text as UTF-8. A lone surrogate cannot be represented and becomes U+FFFD.
void appendUtf8(std::string& out, std::u16string_view text);

// Appends UTF-8 text as UTF-16 with the same rules as decodeXmlBytes for UTF-8.
void appendUtf16FromUtf8(std::u16string& out, std::string_view utf8);

} // namespace xml

#endif

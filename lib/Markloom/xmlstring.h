// A text piece of an XML element, and the two entity conversions that every reader and writer
// of the suite's XML files uses. A tree belongs to one thread at a time; encode and decode keep
// no state and may run on any thread.
#ifndef MARKLOOM_XMLSTRING_H
#define MARKLOOM_XMLSTRING_H

#include <Markloom/xmlencoding.h>
#include <Markloom/xmlobject.h>

#include <vellrt/vlstring.h>

#include <cstddef>
#include <string_view>

namespace xml {

// A text piece holds plain text: the parser stores character data with its references
// decoded, and the writer encodes the text again when it writes it, so text taken from a
// parsed file and written back comes out as it went in. Text added in code is plain text too.
class XmlString : public XmlObject {
public:
    explicit XmlString(const vell::VLString& text = {}) : XmlObject(Text), m_value(text) {}
    explicit XmlString(vell::VLString&& text) noexcept : XmlObject(Text), m_value(std::move(text)) {}
    // A copy owns its text, so it may outlive the document it was copied from.
    XmlString(const XmlString& other) : XmlObject(other), m_value(other.value()) {}
    XmlString& operator=(const XmlString& other);
    ~XmlString() override;

    // The text as a string of its own.
    vell::VLString value() const { return vell::VLString(utf16().data(), utf16().size()); }
    // The text without a copy; valid until the piece changes or its document is destroyed.
    std::u16string_view utf16() const noexcept {
        return m_parsed ? std::u16string_view(m_parsed, m_parsedLength)
                        : std::u16string_view(m_value.utf16());
    }
    void value(const vell::VLString& text);

    void clear() override;
    // Writes the text with "&", "<" and ">" escaped.
    void write(XmlWriter& out) const override;

    // The text escaped for XML text by the rule every writer uses (xmlEscapeFor in
    // xmlencoding.h): "&", "<", ">" and the double quote become "&amp;", "&lt;", "&gt;" and
    // "&quot;", a carriage return "&#13;", and a character XML 1.0 does not allow (form feed,
    // U+0001 ...) U+FFFD; tab, line feed, the apostrophe and every other character pass
    // unchanged. With XmlEscape::Attribute tab and line feed become "&#9;" and "&#10;" as
    // well. For writers that build their XML text themselves.
    static vell::VLString encode(const vell::VLString& text, XmlEscape where = XmlEscape::Text);
    // encode(text, XmlEscape::Attribute): for a value written between double quotes.
    static vell::VLString encodeAttribute(const vell::VLString& text);
    // The text with "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and the character references
    // "&#NNN;" and "&#xHHH;" replaced by their characters, in one pass (a produced "&" is not
    // read again). An ampersand that starts no such reference, or a reference to a code point
    // that cannot be a character (0, a surrogate, above U+10FFFF), stays as written.
    // decode(encode(x)) == x for every x that holds only characters XML 1.0 allows.
    static vell::VLString decode(const vell::VLString& text);

private:
    friend class internal::XmlArena;
    friend class XmlNode;
    struct InDocumentMemory {};
    // Text the parser wrote into its document's block memory, which outlives the piece: a
    // large file's text then costs no heap allocation and no free per piece.
    XmlString(std::u16string_view parsed, InDocumentMemory) noexcept
        : XmlObject(Text), m_parsed(parsed.data()), m_parsedLength(parsed.size()) {}

    vell::VLString m_value;              // the text, unless m_parsed is set
    const char16_t* m_parsed = nullptr;
    size_t m_parsedLength = 0;
};

} // namespace xml

#endif

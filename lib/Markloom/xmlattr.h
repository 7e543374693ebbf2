// An attribute of an XML element: a name and a value. A tree belongs to one thread at a time.
#ifndef MARKLOOM_XMLATTR_H
#define MARKLOOM_XMLATTR_H

#include <Markloom/xmlobject.h>

#include <vellrt/vlstring.h>

#include <cstddef>
#include <string_view>

namespace xml {

// The value rule, one for the whole library: an attribute value is plain text, exactly like a
// text piece.
//   - The parser decodes the value between the quotes: the five predefined entities and the
//     character references (&#233; &#x1F600;) become their characters, and an "&" that starts
//     no valid reference stays as it is. Single and double quotes both delimit values.
//   - The writer encodes the value again ("&", "<", ">" and the double quote as entities; tab,
//     line feed and carriage return as character references, so that other XML readers do
//     not fold them into blanks).
//   - Code that sets a value gives plain text and never encodes it first; that would encode
//     it twice.
// So a value read from a file, handed to a reader, stored and written again by the suite's
// own writers (which encode every value with XmlString::encode) comes out as it went in,
// and parse-then-save of a tree is lossless.
class XmlAttr : public XmlObject {
public:
    XmlAttr(const vell::VLString& name, const vell::VLString& value)
        : XmlObject(Attribute), m_name(name), m_value(value) {}
    XmlAttr(Name name, vell::VLString&& value) noexcept
        : XmlObject(Attribute), m_name(std::move(name)), m_value(std::move(value)) {}
    // A copy owns its value, so it may outlive the document it was copied from.
    XmlAttr(const XmlAttr& other)
        : XmlObject(other), m_name(other.m_name), m_value(other.value()) {}
    XmlAttr& operator=(const XmlAttr& other);
    ~XmlAttr() override;

    const vell::VLString& name() const noexcept { return m_name.text(); }
    void name(const vell::VLString& text) {
        noteChange();
        m_name.set(text);
    }
    // The value as plain text (see the rule above), as a string of its own.
    vell::VLString value() const { return vell::VLString(utf16().data(), utf16().size()); }
    // The value without a copy; valid until the attribute changes or its document is destroyed.
    std::u16string_view utf16() const noexcept {
        return m_parsed ? std::u16string_view(m_parsed, m_parsedLength)
                        : std::u16string_view(m_value.utf16());
    }
    void value(const vell::VLString& text);

    // Empties name and value. An attribute writes nothing by itself: its element writes it.
    void clear() override;

private:
    friend class internal::XmlArena;
    friend class XmlNode;
    struct InDocumentMemory {};
    // A value the parser wrote into its document's block memory, which outlives the attribute.
    XmlAttr(Name name, std::u16string_view parsed, InDocumentMemory) noexcept
        : XmlObject(Attribute), m_name(std::move(name)), m_parsed(parsed.data()),
          m_parsedLength(parsed.size()) {}

    Name m_name;
    vell::VLString m_value;              // the value, unless m_parsed is set
    const char16_t* m_parsed = nullptr;
    size_t m_parsedLength = 0;
};

} // namespace xml

#endif

// A text piece of an element and the entity conversions encode and decode.
#include "xmlstring.h"

#include "internal/xmlentities.h"
#include "xmlencoding.h"
#include "xmlwriter.h"

namespace xml {

XmlString::~XmlString() = default;

XmlString& XmlString::operator=(const XmlString& other) {
    if (this != &other) {
        // Counted before the text is set: m_value may take heap memory, which the document must
        // not skip when it frees its tree.
        noteChange();
        XmlObject::operator=(other);
        // value() builds a separate string, so this piece never points into the other's document
        // memory.
        m_value = other.value();
        // utf16() prefers m_parsed over m_value, so the new text would stay hidden if this pointer
        // were kept.
        m_parsed = nullptr;
        m_parsedLength = 0;
    }
    return *this;
}

void XmlString::value(const vell::VLString& text) {
    noteChange();
    m_value = text;
    m_parsed = nullptr;
    m_parsedLength = 0;
}

void XmlString::clear() {
    value({});
}

void XmlString::write(XmlWriter& out) const {
    out.writeText(utf16());
}

vell::VLString XmlString::encode(const vell::VLString& text, XmlEscape where) {
    const std::u16string& in = text.utf16();
    std::u16string result;
    result.reserve(in.size());
    for (char16_t c : in) {
        // The quote is escaped here in both modes, unlike in XmlWriter's text output.
        const char16_t* escape = c == u'"' ? u"&quot;" : xmlEscapeFor(c, where);
        if (escape)
            result += escape;
        else
            result += c;
    }
    return vell::VLString(std::move(result));
}

vell::VLString XmlString::encodeAttribute(const vell::VLString& text) {
    return encode(text, XmlEscape::Attribute);
}

vell::VLString XmlString::decode(const vell::VLString& text) {
    const std::u16string& in = text.utf16();
    std::u16string result;
    // A reference is longer than what it stands for (four units for a "<"), so the input size is
    // enough.
    result.reserve(in.size());
    internal::appendDecoded(result, in.data(), in.data() + in.size());
    return vell::VLString(std::move(result));
}

} // namespace xml

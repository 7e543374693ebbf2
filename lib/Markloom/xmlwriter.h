// Writes a document tree as UTF-8 XML text and saves it to a file. A tree must not change
// while it is written; a writer belongs to the thread that uses it.
#ifndef MARKLOOM_XMLWRITER_H
#define MARKLOOM_XMLWRITER_H

#include <vellrt/vlstring.h>

#include <string>
#include <string_view>

namespace xml {

class XmlNode;

// The output has a fixed shape: the declaration line `<?xml version="1.0" encoding="utf-8" ?>`,
// then the elements with no indentation; text pieces are the only source of white space.
// An element without children is written `<a x="1" />`, one with children `<a x="1">...</a>`.
// Text and attribute values are escaped by xmlEscapeFor (xmlencoding.h): "&", "<" and ">"
// always; in attribute values also the double quote, tab, line feed and carriage return; in
// text the carriage return; characters XML 1.0 does not allow become U+FFFD, in names too.
// Everything is UTF-8, as the declaration says.
class XmlWriter {
public:
    // The declaration and a line end, then every child of the document in order (the
    // document's own, nameless element is not written).
    void writeDocument(const XmlNode& document);
    void writeElement(const XmlNode& element);
    void writeText(std::u16string_view text);

    const std::string& utf8() const noexcept { return m_out; }
    std::string takeUtf8() noexcept { return std::move(m_out); }

private:
    void writeEscaped(std::u16string_view text, bool attribute);
    void writeName(const vell::VLString& name);

    std::string m_out;
};

// The document as UTF-8 XML text (XmlWriter::writeDocument).
std::string toXmlText(const XmlNode& document);

} // namespace xml

#endif

// Writes a document tree as UTF-8 XML: escaping and encoding in one pass over each text.
#include "xmlwriter.h"

#include "xmlencoding.h"
#include "xmlnode.h"

namespace xml {

void XmlWriter::writeEscaped(std::u16string_view text, bool attribute) {
    const XmlEscape where = attribute ? XmlEscape::Attribute : XmlEscape::Text;
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    while (p < end) {
        const char16_t* run = p;
        const char16_t* escape = nullptr;
        // Most characters lie between ">" and U+FFFE and are written as they are.
        while (p < end && ((*p > u'>' && *p < 0xFFFE) || !(escape = xmlEscapeFor(*p, where))))
            ++p;
        appendUtf8(m_out, std::u16string_view(run, static_cast<size_t>(p - run)));
        if (p == end)
            break;
        appendUtf8(m_out, escape);
        ++p;
    }
}

void XmlWriter::writeName(const vell::VLString& name) {
    // A name never holds markup or blanks (the parser ends it there), but it may hold a
    // character XML 1.0 does not allow; that is replaced as in text.
    const std::u16string& text = name.utf16();
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if ((c >= 0x20 && c < 0xFFFE) || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        appendUtf8(m_out, std::u16string_view(text).substr(run, i - run));
        appendUtf8(m_out, xmlEscapeFor(c, XmlEscape::Text));
        run = i + 1;
    }
    appendUtf8(m_out, std::u16string_view(text).substr(run));
}

void XmlWriter::writeText(std::u16string_view text) {
    writeEscaped(text, false);
}

void XmlWriter::writeElement(const XmlNode& element) {
    m_out += '<';
    writeName(element.name());
    for (vell::VLIterator<XmlAttr*> it = element.attributes(); it.hasNext();) {
        const XmlAttr* attr = it.next();
        m_out += ' ';
        writeName(attr->name());
        m_out += "=\"";
        writeEscaped(attr->utf16(), true);
        m_out += '"';
    }
    if (element.childCount() == 0) {
        m_out += " />";
        return;
    }
    m_out += '>';
    for (vell::VLIterator<XmlObject*> it = element.elements(); it.hasNext();)
        it.next()->write(*this);
    m_out += "</";
    writeName(element.name());
    m_out += '>';
}

void XmlWriter::writeDocument(const XmlNode& document) {
    m_out += "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
    for (vell::VLIterator<XmlObject*> it = document.elements(); it.hasNext();)
        it.next()->write(*this);
}

std::string toXmlText(const XmlNode& document) {
    XmlWriter writer;
    writer.writeDocument(document);
    return writer.takeUtf8();
}

} // namespace xml

// Writes a document tree as UTF-8 XML: escaping and encoding in one pass over each text.
#include "xmlwriter.h"

#include "xmlencoding.h"
#include "xmlnode.h"

namespace xml {
namespace {

// The entity or character reference for a character that must not appear as it is, or null.
const char* escapeFor(char16_t c, bool attribute) {
    switch (c) {
    case u'&': return "&amp;";
    case u'<': return "&lt;";
    case u'>': return "&gt;";
    case u'"': return attribute ? "&quot;" : nullptr;
    case u'\t': return attribute ? "&#9;" : nullptr;
    case u'\n': return attribute ? "&#10;" : nullptr;
    case u'\r': return attribute ? "&#13;" : nullptr;
    default: return nullptr;
    }
}

} // namespace

void XmlWriter::writeEscaped(const std::u16string& text, bool attribute) {
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    while (p < end) {
        const char16_t* run = p;
        const char* escape = nullptr;
        while (p < end && (*p > u'>' || !(escape = escapeFor(*p, attribute))))
            ++p;
        appendUtf8(m_out, std::u16string_view(run, static_cast<size_t>(p - run)));
        if (p == end)
            break;
        m_out += escape;
        ++p;
    }
}

void XmlWriter::writeText(const vell::VLString& text) {
    writeEscaped(text.utf16(), false);
}

void XmlWriter::writeElement(const XmlNode& element) {
    m_out += '<';
    appendUtf8(m_out, element.name().utf16());
    for (vell::VLIterator<XmlAttr*> it = element.attributes(); it.hasNext();) {
        const XmlAttr* attr = it.next();
        m_out += ' ';
        appendUtf8(m_out, attr->name().utf16());
        m_out += "=\"";
        writeEscaped(attr->value().utf16(), true);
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
    appendUtf8(m_out, element.name().utf16());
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

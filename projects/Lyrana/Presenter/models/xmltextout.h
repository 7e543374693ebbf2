// XmlTextOut: appends XML text straight into one UTF-8 buffer (tags, attributes, escaped
// text), converting the model's UTF-16 text on the way, so that a whole file is written in one
// pass without a temporary string per element.
#ifndef PRESENTER_MODELS_XMLTEXTOUT_H
#define PRESENTER_MODELS_XMLTEXTOUT_H

#include <Markloom/xmlencoding.h>

#include <vellrt/vlstring.h>

#include <string>
#include <string_view>

namespace presenter {

// Escapes by the rule of XmlString::encode (xmlEscapeFor, and the double quote as "&quot;" in
// text as well), so the bytes equal those of encoding each fragment and converting it to UTF-8.
class XmlTextOut {
public:
    explicit XmlTextOut(std::string& out) noexcept : m_out(out) {}

    // Markup and other text written as it is: ASCII or UTF-8.
    XmlTextOut& raw(std::string_view utf8)
    {
        m_out.append(utf8);
        return *this;
    }
    // Text that is markup already (an element another writer made), converted to UTF-8.
    XmlTextOut& markup(const vell::VLString& text);
    // Text escaped for where it stands.
    XmlTextOut& escaped(const vell::VLString& text, xml::XmlEscape where = xml::XmlEscape::Text);
    // ` name="value"`.
    XmlTextOut& attribute(std::string_view name, const vell::VLString& value);
    // The same for a value of plain ASCII that needs no escaping (a name or a number).
    XmlTextOut& asciiAttribute(std::string_view name, std::string_view value);
    // tabs + `<name>text</name>` + line feed.
    XmlTextOut& element(std::string_view tabs, std::string_view name, const vell::VLString& text);

private:
    std::string& m_out;
};

} // namespace presenter

#endif

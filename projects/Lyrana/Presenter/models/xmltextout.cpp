// Escaped XML text appended as UTF-8 in one pass.
#include <Presenter/models/xmltextout.h>

namespace presenter {

XmlTextOut& XmlTextOut::markup(const vell::VLString& text)
{
    xml::appendUtf8(m_out, text.utf16());
    return *this;
}

XmlTextOut& XmlTextOut::escaped(const vell::VLString& text, xml::XmlEscape where)
{
    const std::u16string& in = text.utf16();
    const char16_t* run = in.data();
    const char16_t* const end = run + in.size();
    for (const char16_t* at = run; at != end; ++at) {
        // Every unit above ">" and below the two non-characters is written as it is (surrogate
        // pairs included, which therefore never straddle two runs); only the rest is asked.
        const char16_t c = *at;
        if (c > u'>' && c < 0xFFFE)
            continue;
        const char16_t* escape = c == u'"' ? u"&quot;" : xml::xmlEscapeFor(c, where);
        if (escape == nullptr)
            continue;
        xml::appendUtf8(m_out, std::u16string_view(run, size_t(at - run)));
        xml::appendUtf8(m_out, escape);
        run = at + 1;
    }
    xml::appendUtf8(m_out, std::u16string_view(run, size_t(end - run)));
    return *this;
}

XmlTextOut& XmlTextOut::attribute(std::string_view name, const vell::VLString& value)
{
    m_out += ' ';
    m_out += name;
    m_out += "=\"";
    escaped(value, xml::XmlEscape::Attribute);
    m_out += '"';
    return *this;
}

XmlTextOut& XmlTextOut::asciiAttribute(std::string_view name, std::string_view value)
{
    m_out += ' ';
    m_out += name;
    m_out += "=\"";
    m_out += value;
    m_out += '"';
    return *this;
}

XmlTextOut& XmlTextOut::element(std::string_view tabs, std::string_view name, const vell::VLString& text)
{
    m_out += tabs;
    m_out += '<';
    m_out += name;
    m_out += '>';
    escaped(text);
    m_out += "</";
    m_out += name;
    m_out += ">\n";
    return *this;
}

} // namespace presenter

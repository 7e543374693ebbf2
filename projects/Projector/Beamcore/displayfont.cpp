// The display font value, its alignment bits and its XML element.
#include "displayfont.h"

#include "internal/xmlchildren.h"

#include <Markloom/xmlstring.h>
#include <vellrt/vlfile.h>

// Holds one text style as plain members and carries it to and from XML. Both alignments live in
// bit fields of the style word, which the align methods translate to 0, 1 and 2 without touching
// the other bits. The element text is built in one place and the file writer puts out that same
// text. Loading overwrites just the members whose elements it meets, so the starting values set
// here stay for the rest.
DisplayFont::DisplayFont()
    : m_name("Arial"), m_size(10.0), m_style(0), m_outlineWidth(1), m_shadowXOffset(1),
      m_shadowYOffset(1), m_colorText(0), m_colorBackground(0xFFFFFF), m_colorShadow(0x646464),
      m_colorOutline(0)
{
}

bool DisplayFont::operator==(const DisplayFont& other) const noexcept
{
    // DisplayRegion::calculate() uses this to decide whether its last fit still holds, so even a
    // changed shadow colour leads to a new layout. A member left out here would let a stale fit be
    // kept.
    return m_name == other.m_name && m_size == other.m_size && m_style == other.m_style
           && m_shadowXOffset == other.m_shadowXOffset && m_shadowYOffset == other.m_shadowYOffset
           && m_outlineWidth == other.m_outlineWidth && m_colorText == other.m_colorText
           && m_colorBackground == other.m_colorBackground && m_colorShadow == other.m_colorShadow
           && m_colorOutline == other.m_colorOutline;
}

void DisplayFont::clear()
{
    // DisplayStatus brings its four fonts to this state, and also answers with such a font for an
    // invalid region.
    m_name.clear();
    m_size = 0.0;
    m_style = 0;
    m_outlineWidth = m_shadowXOffset = m_shadowYOffset = 0;
    m_colorText = m_colorBackground = m_colorShadow = m_colorOutline = 0;
}

int DisplayFont::hAlign() const noexcept
{
    // Right is tested first, so a style with both 0x10 and 0x20 set reads as 2.
    return isStyleSet(DF_HALIGN_RIGHT) ? 2 : isStyleSet(DF_HALIGN_CENTER) ? 1 : 0;
}

void DisplayFont::hAlign(int value) noexcept
{
    // The old bits must go first, or right and centre could both be set. Style 0x1020 with value 1
    // becomes 0x1010: bold stays. Values other than 1 and 2 leave the field empty, which reads as
    // left.
    m_style &= ~DF_HALIGN_MASK;
    if (value == 1)
        m_style |= DF_HALIGN_CENTER;
    else if (value == 2)
        m_style |= DF_HALIGN_RIGHT;
}

int DisplayFont::vAlign() const noexcept
{
    // Bottom wins over middle: a style of 0x06 reads as 2.
    return isStyleSet(DF_VALIGN_BOTTOM) ? 2 : isStyleSet(DF_VALIGN_MIDDLE) ? 1 : 0;
}

void DisplayFont::vAlign(int value) noexcept
{
    // The mask also covers bit 0x01, which has no name of its own, so that bit is lost when the
    // alignment is set.
    m_style &= ~DF_VALIGN_MASK;
    if (value == 1)
        m_style |= DF_VALIGN_MIDDLE;
    else if (value == 2)
        m_style |= DF_VALIGN_BOTTOM;
}

namespace {

void appendElement(vell::VLString& out, const char* name, const vell::VLString& text)
{
    // The text goes in as it stands, so the caller must encode whatever could hold markup
    // characters. Here that is the face name; the other values are numbers or colour text.
    const vell::VLString tag(name);
    out += vell::VLString("<") + tag + vell::VLString(">") + text + vell::VLString("</") + tag
           + vell::VLString(">");
}

} // namespace

vell::VLString DisplayFont::toXmlString() const
{
    using vell::VLString;
    VLString out("<displayfont>");
    appendElement(out, "name", xml::XmlString::encode(m_name));
    appendElement(out, "size", VLString::valueOf(m_size));
    // Written as a decimal number: bold and centred, 0x1010, appears as 4112.
    appendElement(out, "style", VLString::number(unsigned(m_style)));
    appendElement(out, "outlineWidth", VLString::number(int(m_outlineWidth)));
    appendElement(out, "shadowXOffset", VLString::number(int(m_shadowXOffset)));
    appendElement(out, "shadowYOffset", VLString::number(int(m_shadowYOffset)));
    appendElement(out, "colorText", beamcore::colorToText(m_colorText));
    appendElement(out, "colorBackground", beamcore::colorToText(m_colorBackground));
    appendElement(out, "colorShadow", beamcore::colorToText(m_colorShadow));
    appendElement(out, "colorOutline", beamcore::colorToText(m_colorOutline));
    out += VLString("</displayfont>");
    return out;
}

bool DisplayFont::writeToFile(vell::VLTextFile& file) const
{
    return file.writeLine(toXmlString());
}

void DisplayFont::loadFromNode(const xml::XmlNode& node)
{
    beamcore::internal::forEachChildElement(node, [this](const xml::XmlNode& child) {
        const vell::VLString& tag = child.name();
        auto is = [&tag](const char* name) { return tag.equalsNoCase(vell::VLString(name)); };
        if (is("name"))
            m_name = child.toString();
        else if (is("size"))
            m_size = child.toDouble();
        else if (is("style"))
            m_style = child.toString().toUInt();
        else if (is("outlineWidth"))
            m_outlineWidth = child.toInt32();
        else if (is("shadowXOffset"))
            m_shadowXOffset = child.toInt32();
        else if (is("shadowYOffset"))
            m_shadowYOffset = child.toInt32();
        else if (is("colorText"))
            m_colorText = beamcore::colorFromText(child.toString(), 0);
        else if (is("colorBackground"))
            m_colorBackground = beamcore::colorFromText(child.toString(), 0);
        else if (is("colorShadow"))
            m_colorShadow = beamcore::colorFromText(child.toString(), 0);
        else if (is("colorOutline"))
            m_colorOutline = beamcore::colorFromText(child.toString(), 0);
    });
}

// The registry and XML forms of a text style.
#include <Cantica/songtextstyle.h>

#include <Cantica/songconfig.h>

#include "internal/numbertext.h"

#include <Hearth/colornames.h>
#include <Markloom/xmlnode.h>

using vell::VLString;

namespace cantica {

namespace {

// A text style is stored in two forms: registry values under a group, and XML child elements built
// as text and read back from parsed nodes. The registry form always covers every member. The XML
// form can be full or hold only the differences from a base style, and its reader changes only
// members whose elements are present. A difference text therefore has to be loaded into a style
// that already holds the base values.
VLString element(const char* name, const VLString& value)
{
    VLString line = "\t\t\t<";
    line += name;
    line += u'>';
    // The value is encoded so that a font name containing & or < keeps the XML well formed. The
    // element name goes in as it is, so callers must pass a valid XML name.
    line += xml::XmlString::encode(value);
    line += "</";
    line += name;
    line += ">\n";
    return line;
}

VLString bitText(int bits, int bit)
{
    return (bits & bit) ? "1" : "0";
}

void readDouble(const xml::XmlNode* parent, const char* name, double& value)
{
    if (const xml::XmlNode* node = parent->findNode(name))
        internal::textToDouble(node->toString(), value);
}

// Returns the whole set of bits with just one of them changed. With bits 3, a Bold element of 0
// gives 2, and without the element the result stays 3.
int readBit(const xml::XmlNode* parent, const char* name, int bits, int bit)
{
    const xml::XmlNode* node = parent->findNode(name);
    if (!node)
        return bits;
    return node->toBoolean() ? (bits | bit) : (bits & ~bit);
}

} // namespace

// Replaces every member, unlike loadFromXml: a value missing from the group falls back to the
// default given here, not to what the style held before. These defaults match the member
// initialisers in the class, so an empty group yields a default style.
void SongTextStyle::loadFromRegistry(const VLString& group)
{
    const int user = util::VLAppConfig::HiveUser;
    m_face = theAppConfig().getRegistryString(group, "FontName", "Arial", user);
    m_pointSize = theAppConfig().getRegistryDouble(group, "FontPtSize", 12.0, user);
    m_minPointSize = theAppConfig().getRegistryDouble(group, "FontMinPtSize", 6.0, user);
    m_maxPointSize = theAppConfig().getRegistryDouble(group, "FontMaxPtSize", 24.0, user);
    m_styleBits = theAppConfig().getRegistryInteger(group, "FontStyle", 0, user);
    // The registry holds a signed integer. The casts here and in saveToRegistry keep all 32 bits,
    // so a colour with the top bit set survives as a negative number.
    m_color = static_cast<uint32_t>(theAppConfig().getRegistryInteger(group, "FontColor", 0, user));
    m_indent = theAppConfig().getRegistryInteger(group, "Indent", 0, user);
}

void SongTextStyle::saveToRegistry(const VLString& group) const
{
    const int user = util::VLAppConfig::HiveUser;
    theAppConfig().setRegistryString(group, "FontName", m_face, user);
    theAppConfig().setRegistryDouble(group, "FontPtSize", m_pointSize, user);
    theAppConfig().setRegistryDouble(group, "FontMinPtSize", m_minPointSize, user);
    theAppConfig().setRegistryDouble(group, "FontMaxPtSize", m_maxPointSize, user);
    theAppConfig().setRegistryInteger(group, "FontStyle", m_styleBits, user);
    theAppConfig().setRegistryInteger(group, "FontColor", static_cast<int32_t>(m_color), user);
    theAppConfig().setRegistryInteger(group, "Indent", m_indent, user);
}

VLString SongTextStyle::saveToText() const
{
    VLString text = element("FontName", m_face);
    text += element("FontPtSize", internal::doubleToText(m_pointSize));
    text += element("FontMinPtSize", internal::doubleToText(m_minPointSize));
    text += element("FontMaxPtSize", internal::doubleToText(m_maxPointSize));
    text += element("FontColor", util::GetColorName(m_color, true));
    text += element("Indent", VLString::number(m_indent));
    text += element("Bold", bitText(m_styleBits, kStyleBold));
    text += element("Italic", bitText(m_styleBits, kStyleItalic));
    return text;
}

// The doubles are compared exactly, so even a tiny difference in size is written.
VLString SongTextStyle::saveToText(const SongTextStyle& base) const
{
    VLString text;
    if (m_face != base.m_face)
        text += element("FontName", m_face);
    if (m_pointSize != base.m_pointSize)
        text += element("FontPtSize", internal::doubleToText(m_pointSize));
    if (m_minPointSize != base.m_minPointSize)
        text += element("FontMinPtSize", internal::doubleToText(m_minPointSize));
    if (m_maxPointSize != base.m_maxPointSize)
        text += element("FontMaxPtSize", internal::doubleToText(m_maxPointSize));
    if (m_color != base.m_color)
        text += element("FontColor", util::GetColorName(m_color, true));
    if (m_indent != base.m_indent)
        text += element("Indent", VLString::number(m_indent));
    // Bits other than bold and italic have no element of their own, but a difference in them still
    // causes both elements to be written.
    if (m_styleBits != base.m_styleBits) {
        text += element("Bold", bitText(m_styleBits, kStyleBold));
        text += element("Italic", bitText(m_styleBits, kStyleItalic));
    }
    return text;
}

void SongTextStyle::loadFromXml(const xml::XmlNode* element)
{
    if (!element)
        return;
    if (const xml::XmlNode* node = element->findNode("FontName"))
        m_face = node->toString();
    readDouble(element, "FontPtSize", m_pointSize);
    readDouble(element, "FontMinPtSize", m_minPointSize);
    readDouble(element, "FontMaxPtSize", m_maxPointSize);
    if (const xml::XmlNode* node = element->findNode("FontColor"))
        m_color = util::GetColorByName(node->toString().trimmed(), 0);
    if (const xml::XmlNode* node = element->findNode("Indent"))
        m_indent = node->toInt32();
    // The second call starts from the result of the first, so both changes add up and any other
    // style bits are kept.
    m_styleBits = readBit(element, "Bold", m_styleBits, kStyleBold);
    m_styleBits = readBit(element, "Italic", m_styleBits, kStyleItalic);
}

} // namespace cantica

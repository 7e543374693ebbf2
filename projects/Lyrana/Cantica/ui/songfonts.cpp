// Fonts of text styles and display profiles.
#include <Cantica/ui/songfonts.h>

#include <Cantica/enumnames.h>

namespace cantica {

GFont SongTextStyle::font(double scale) const
{
    return GFont(m_face, fontSize(scale), m_styleBits, static_cast<DWORD>(m_color));
}

GFont SongDisplayProfile::getFont(int style, double scale) const
{
    return this->style(style).font(scale);
}

GFont SongDisplayProfile::getFontForSectionType(int type, double scale) const
{
    const bool isSectionStyle = type >= kSectionVerse && type <= kSectionMisc;
    return getFont(isSectionStyle ? type : kStyleVerse, scale);
}

} // namespace cantica

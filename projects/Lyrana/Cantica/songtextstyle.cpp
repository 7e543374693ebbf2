// Text styles: the size rule and the style names; chord sets.
#include <Cantica/songtextstyle.h>

#include <array>

using vell::VLString;

namespace cantica {

namespace {

// Style numbers and names are converted through one table indexed by number, so its order must
// follow TextStyleNumber. The other functions limit a scaled font size and access note names by
// index.
constexpr std::array<const char*, kStyleCount> kStyleNames = {
    "Default", "Verse", "Chorus", "Bridge", "PreChorus", "Tag", "Intro",
    "Ending", "Misc", "Chord", "Instruction", "Number", "Reference", "Copyright",
    "PageNo", "SongInfo", "SectionInfoTitle", "SectionInfoValue", "BookIndexEntry", "BookTitleEntry",
};

} // namespace

// With the default sizes, scale 0.25 turns 12 points into 3 and returns 6, while scale 3 gives 36
// and returns 24.
double SongTextStyle::fontSize(double scale) const noexcept
{
    double size = m_pointSize * scale;
    if (size < m_minPointSize)
        size = m_minPointSize;
    if (size > m_maxPointSize)
        size = m_maxPointSize;
    return size;
}

VLString SongTextStyle::getStyleName(int style)
{
    if (style < 0 || style >= kStyleCount)
        return VLString();
    return VLString(kStyleNames[static_cast<size_t>(style)]);
}

int SongTextStyle::getStyleType(const VLString& name)
{
    for (int style = 0; style < kStyleCount; ++style) {
        if (name.equalsNoCase(VLString(kStyleNames[static_cast<size_t>(style)])))
            return style;
    }
    return kStyleDefault;
}

VLString SongChordSet::name(int note) const
{
    return note >= 0 && note < m_names.size() ? m_names[note] : VLString();
}

// A negative note is ignored. Setting note 5 in an empty set first grows it to 6 entries.
void SongChordSet::setName(int note, const VLString& name)
{
    if (note < 0)
        return;
    if (note >= m_names.size())
        m_names.resize(note + 1);
    m_names[note] = name;
}

} // namespace cantica

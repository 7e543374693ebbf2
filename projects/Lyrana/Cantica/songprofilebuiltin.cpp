// The built-in tables of display profiles (text styles and line colours) and create, which
// fills a profile from them.
#include <Cantica/songdisplayprofile.h>

#include <Cantica/keytables.h>
#include <Cantica/notes.h>

#include <array>

using vell::VLString;

namespace cantica {

namespace {

// Size codes: 0 the font size given to create, a positive number that many points, -1 two
// thirds of the given size, below -1 half of it. Colours are 0x00BBGGRR.
struct BuiltInStyle {
    // Used on the white page; invertedColor takes its place when create is asked for the black
    // one.
    uint32_t color;
    uint32_t invertedColor;
    const char* face;
    int sizeCode;
    int styleBits;
    int indent;
};

// The row position is the style number, so a new style needs its row at the matching place. The
// array length is tied to kStyleCount: surplus rows do not compile, but a forgotten one would be
// filled with zeros and a null face.
constexpr std::array<BuiltInStyle, kStyleCount> kBuiltInStyles = {{
    {0x000000, 0xFFFFFF, "Arial", 0, 0, 0},              // Default
    {0x000000, 0xFFFFFF, "Arial", 0, 0, 0},              // Verse
    {0x000000, 0xFFFFFF, "Arial", 0, 2, 1},              // Chorus
    {0x1A500A, 0xC4FFC4, "Arial", 0, 2, 2},              // Bridge
    {0x000000, 0xFFFFFF, "Arial", 0, 2, 1},              // PreChorus
    {0x500050, 0xFFC4FF, "Arial", 0, 0, 0},              // Tag
    {0x800000, 0xFFC4C4, "Arial", 0, 0, 0},              // Intro
    {0x000080, 0xC4C4FF, "Arial", 0, 0, 0},              // Ending
    {0x505000, 0xC4C400, "Arial", 0, 0, 0},              // Misc
    {0x0000FF, 0x0000FF, "Arial", -1, 0, 0},             // Chord
    {0x8040FF, 0x8040FF, "Arial", -1, 0, 0},             // Instruction
    {0xFF0000, 0xFF0000, "Arial", 0, 0, 0},              // Number
    {0x806400, 0x806400, "Times New Roman", 9, 2, 0},    // Reference
    {0x808080, 0x808080, "Times New Roman", 9, 2, 0},    // Copyright
    {0x808080, 0x808080, "Arial", -1, 2, 0},             // PageNo
    {0x008000, 0x008000, "Arial", -2, 0, 0},             // SongInfo
    {0x800000, 0x800000, "Arial", 7, 1, 0},              // SectionInfoTitle
    {0x800000, 0x800000, "Arial", 7, 0, 0},              // SectionInfoValue
    {0x000078, 0xFFFFFF, "Times New Roman", 10, 2, 0},   // BookIndexEntry
    {0x000000, 0xFFFFFF, "Times New Roman", 10, 0, 0},   // BookTitleEntry
}};

// By singer code 0 (Default) to 9 (Audience).
constexpr std::array<uint32_t, SongDisplayProfile::kLineColorCount> kLineColors = {
    0x000000, 0x000000, 0x9A0087, 0x8A0009, 0x808000, 0x008080, 0xFF4040, 0x20FF40, 0x404040, 0x404040};
// Must keep the same singer code order as kLineColors, since create picks one table or the other
// and copies it by position.
constexpr std::array<uint32_t, SongDisplayProfile::kLineColorCount> kInvertedLineColors = {
    0xFFFFFF, 0xFFFFFF, 0x9A0087, 0xC40009, 0xC4C400, 0x00C4C4, 0xFF4040, 0x20FF40, 0xC4C4C4, 0xC4C4C4};

// For a given size of 24, code 0 yields 24, code 9 yields 9 whatever the given size, -1 yields 16
// and -2 yields 12.
double pointsFor(int sizeCode, double fontSize)
{
    if (sizeCode == 0)
        return fontSize;
    if (sizeCode > 0)
        return sizeCode;
    if (sizeCode == -1)
        return fontSize * 2.0 / 3.0;
    return fontSize / 2.0;
}

} // namespace

void SongDisplayProfile::create(const VLString& name, const VLString& title, int type, int flags,
                                double fontSize, double minFontSize, bool inverted, bool defaultCapo,
                                bool defaultLocalTranspose)
{
    m_name = name;
    m_title = title;
    m_type = type;
    m_flags = flags;
    // The page and the text colours below follow the same flag, which keeps default text readable:
    // black on white, or white on black.
    m_pageBackgroundColor = inverted ? 0x000000 : 0xFFFFFF;
    m_infoWidth = 0;
    m_highlightFadeTime = 3.0;
    m_highlightBackgroundColor = inverted ? 0x004080 : 0x64FFFF;

    // Emptied first because the loop appends; a second create on the same profile would otherwise
    // leave the old colours in front. The styles are handled the same way.
    m_lineColors.clear();
    for (uint32_t color : inverted ? kInvertedLineColors : kLineColors)
        m_lineColors.add(color);

    m_styles.clear();
    for (const BuiltInStyle& row : kBuiltInStyles) {
        SongTextStyle style;
        style.face(row.face);
        style.styleBits(row.styleBits);
        style.indent(row.indent);
        style.color(inverted ? row.invertedColor : row.color);
        const double points = pointsFor(row.sizeCode, fontSize);
        style.pointSize(points);
        style.maxPointSize(points);
        // The minimum keeps the ratio of minFontSize to fontSize. With 24 and 12, a 16 point chord
        // style may shrink to 8 and a fixed 9 point style to 4.5. If either size is 0 a quarter of
        // the points is used, 4 for that chord style, which also avoids dividing by zero.
        style.minPointSize(minFontSize == 0.0 || fontSize == 0.0 ? points / 4.0 : points * minFontSize / fontSize);
        m_styles.add(style);
    }

    useBuiltInKeyTables(defaultCapo, defaultLocalTranspose);
}

void SongDisplayProfile::completeFromBuiltInTables()
{
    // Starts at the first missing index, so colours already present are kept: a list of 7 gains
    // entries 7, 8 and 9, taken from the table for a white page.
    for (int index = m_lineColors.size(); index < kLineColorCount; ++index)
        m_lineColors.add(kLineColors[static_cast<size_t>(index)]);
    // Has to come before the loop, which indexes all the keys. It only ever grows the list, so
    // chord sets already read survive.
    if (m_chordSets.size() < kKeyCount)
        m_chordSets.resize(kKeyCount);
    for (int key = 0; key < kKeyCount; ++key) {
        SongChordSet& set = m_chordSets[key];
        for (int note = 0; note < kNotesPerOctave; ++note) {
            // Only empty names are filled, so note names set by a file win. If key 3 lacks just
            // note 5, that single name comes from the built-in table.
            if (set.name(note).isEmpty())
                set.setName(note, builtInNoteName(key, note));
        }
    }
}

} // namespace cantica

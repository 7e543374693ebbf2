// Fonts of text styles and profiles: face, scaled and bounded size, style bits and colour.
#include <gtest/gtest.h>

#include <Cantica/ui/songfonts.h>

namespace {

using cantica::SongDisplayProfile;
using cantica::SongTextStyle;

TEST(SongFonts, StyleFontCarriesTheStyleAtTheBoundedSize)
{
    SongTextStyle style;
    style.face("Times New Roman");
    style.styleBits(cantica::kStyleBold | cantica::kStyleItalic);
    style.color(0x123456);
    // The style keeps its default size, which is 12 at scale 1.0. Scale 3.0 would give 36 and is
    // held at 24, 0.25 would give 3 and is raised to 6, and 0.75 gives 9 with no bound applied.
    const struct {
        double scale;
        double size;
    } cases[] = {{3.0, 24.0}, {0.25, 6.0}, {0.75, 9.0}, {1.0, 12.0}};
    for (const auto& c : cases) {
        const GFont font = style.font(c.scale);
        EXPECT_DOUBLE_EQ(font.size(), c.size) << c.scale;
        EXPECT_EQ(font.name(), vell::VLString("Times New Roman"));
        // The mask leaves other style bits out of the comparison.
        EXPECT_EQ(font.style() & (GFONT_BOLD | GFONT_ITALIC), GFONT_BOLD | GFONT_ITALIC);
        EXPECT_EQ(font.color(), 0x123456u);
    }
}

TEST(SongFonts, SectionTypesOutsideOneToEightUseTheVerseFont)
{
    SongDisplayProfile profile;
    profile.create("Words", "Words", 3, 0x18F31, 18, 0, false, false, false);
    // The two faces differ, so the name of the returned font tells which style was picked. Types 0
    // and 9 lie just outside the range and fall back to the verse, while 2 picks the chorus.
    profile.style(cantica::kStyleVerse).face("Verse Face");
    profile.style(cantica::kStyleChorus).face("Chorus Face");
    EXPECT_EQ(profile.getFontForSectionType(0, 1.0).name(), vell::VLString("Verse Face"));
    EXPECT_EQ(profile.getFontForSectionType(9, 1.0).name(), vell::VLString("Verse Face"));
    EXPECT_EQ(profile.getFontForSectionType(2, 1.0).name(), vell::VLString("Chorus Face"));
    EXPECT_DOUBLE_EQ(profile.getFont(cantica::kStyleChord, 1.0).size(), 12.0);
}

} // namespace

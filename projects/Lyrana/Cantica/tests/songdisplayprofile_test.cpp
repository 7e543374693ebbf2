// The display profile record: clearing, copies, per-key tables, styles and their sizes,
// create's built-in tables, and the small records that travel with a profile.
#include <gtest/gtest.h>

#include <Cantica/keytables.h>
#include <Cantica/songdisplayprofile.h>

#include "printers.h"

#include <vellrt/vlexception.h>

namespace {

using cantica::SongDisplayProfile;
using cantica::SongTextStyle;
using vell::VLString;

// A used profile and a new one go through the same checks, so clear and the constructor cannot
// drift apart. The profile is filled first, because clearing an untouched one would prove nothing.
TEST(SongDisplayProfileRecord, NewAndClearedProfilesHoldTheClearedValues)
{
    SongDisplayProfile profile;
    profile.create("Words", "Words", 3, 0x18F31, 18, 0, true, true, true);
    profile.setColumns(2, 300, 10);
    profile.transpose(3);
    profile.clear();
    // The cleared profile lives on the stack and the new one on the heap, so the loop deletes only
    // the second.
    for (const SongDisplayProfile* p : {&profile, new SongDisplayProfile}) {
        EXPECT_EQ(p->columns(), 0);
        EXPECT_EQ(p->columnGap(), 0);
        EXPECT_EQ(p->pageBackgroundColor(), 0u);
        // Cleared does not mean zero everywhere: the fade time and the highlight colour go back to
        // non-zero defaults.
        EXPECT_EQ(p->highlightFadeTime(), 3.0);
        EXPECT_EQ(p->highlightBackgroundColor(), 0x64FFFFu);
        EXPECT_EQ(p->lineColorCount(), 0);
        EXPECT_EQ(p->styleCount(), 0);
        EXPECT_EQ(p->chordSetCount(), 0);
        EXPECT_EQ(p->transpose(), 0);
        EXPECT_TRUE(p->name().isEmpty());
        // An index outside the colours is a programming error.
        EXPECT_THROW(p->getLineColor(1), vell::VLIndexOutOfBoundsException);
        if (p != &profile)
            delete p;
    }
    // Key names, the per-key tables and the column width survive clearing.
    EXPECT_EQ(profile.columnWidth(), 300);
    // The last two flags given to create turned on the capo and local transpose tables, so both
    // expected values differ from the zero that a wiped table would give.
    EXPECT_EQ(profile.defaultCapoPosition(5), 3);
    EXPECT_EQ(profile.defaultLocalTranspose(11), 1);
}

TEST(SongDisplayProfileRecord, CopiesAreDeepButTheColumnWidthIsNotCopied)
{
    SongDisplayProfile original;
    original.create("Chords", "Chords", 3, 0xD8F33, 18, 0, false, false, false);
    original.setColumns(2, 300, 10);
    SongDisplayProfile copy(original);
    // The copy starts with width 0, not the original's 300, although the column count set in the
    // same call is copied.
    EXPECT_EQ(copy.columnWidth(), 0);
    EXPECT_EQ(copy.columns(), 2);
    // Changing the copy and then reading the original shows that styles and note names are not
    // shared between the two.
    copy.style(cantica::kStyleVerse).face("Changed");
    copy.setNoteName(0, 1, "Db");
    EXPECT_EQ(original.style(cantica::kStyleVerse).face(), VLString("Arial"));
    EXPECT_EQ(original.getNoteName(0, 1, 0), VLString("C#"));

    SongDisplayProfile assigned;
    assigned.setColumns(1, 77, 0);
    assigned = original;
    // Assignment leaves the target's own width, 77, in place; it neither takes over 300 nor resets
    // to 0.
    EXPECT_EQ(assigned.columnWidth(), 77);
    EXPECT_EQ(assigned.columns(), 2);
}

TEST(SongDisplayProfileRecord, KeysAndNotesWrapAndCapoLiftsBoth)
{
    SongDisplayProfile profile;
    profile.useBuiltInKeyTables(true, false);
    EXPECT_EQ(profile.getKeyName(-1), profile.getKeyName(11));
    EXPECT_EQ(profile.getKeyName(12), profile.getKeyName(0));
    profile.setNoteName(2, 6, "Gb-in-D");
    // The capo of 2 is added to both arguments: key 0 becomes key 2 and note 4 becomes note 6, the
    // entry set just above.
    EXPECT_EQ(profile.getNoteName(0, 4, 2), VLString("Gb-in-D"));  // note 6 of key 2's set
    // A negative capo counts as none and does not lower the key or note.
    EXPECT_EQ(profile.getNoteName(0, 1, -3), profile.getNoteName(0, 1, 0));
    profile.setNoteName(-1, 13, "X"); // key 11, note 1
    EXPECT_EQ(profile.getNoteName(11, 1, 0), VLString("X"));
    EXPECT_EQ(profile.defaultCapoPosition(12), 0);
    EXPECT_EQ(profile.defaultCapoPosition(-1), 0);
    EXPECT_EQ(profile.defaultCapoPosition(5), 3);
}

TEST(SongDisplayProfileRecord, StylesGrowWithDefaultsAndLineColoursWithZero)
{
    SongDisplayProfile profile;
    // Writable access to index 4 grows the list to five, filling indexes 0 to 3 with default
    // styles.
    profile.style(4).pointSize(20);
    EXPECT_EQ(profile.styleCount(), 5);
    EXPECT_EQ(profile.style(2), SongTextStyle());
    // The const reference selects the read-only overload; asking the non-const profile for style
    // 19 would grow the list.
    const SongDisplayProfile& constant = profile;
    EXPECT_EQ(constant.style(19), SongTextStyle()); // read-only access does not grow
    EXPECT_EQ(profile.styleCount(), 5);
    profile.setLineColor(3, 0x123456);
    EXPECT_EQ(profile.lineColorCount(), 4);
    EXPECT_EQ(profile.getLineColor(0), 0u);
    EXPECT_EQ(profile.getLineColor(3), 0x123456u);
}

// The point size is multiplied by the scale, raised to the minimum, then cut to the maximum: 12 *
// 3 = 36 gives 24, 12 * 0.25 = 3 gives 6, and 12 * 0.75 = 9 is within bounds.
TEST(SongTextStyleRecord, SizeIsScaledThenBoundedWithTheMaximumWinning)
{
    SongTextStyle style; // 12 points, 6 to 24
    EXPECT_EQ(style.fontSize(3.0), 24.0);
    EXPECT_EQ(style.fontSize(0.25), 6.0);
    EXPECT_EQ(style.fontSize(0.75), 9.0);
    style.minPointSize(30.0);
    // With a minimum of 30 above the maximum of 24, the order of the two bounds decides the
    // result, so the maximum has to be applied last.
    EXPECT_EQ(style.fontSize(1.0), 24.0);
}

TEST(SongTextStyleRecord, NamesBothWays)
{
    EXPECT_EQ(SongTextStyle::getStyleType("chorus"), 2);
    // Names are matched without regard to case. An unknown name gives 0, so a caller cannot tell
    // it from a real type 0 by the result alone.
    EXPECT_EQ(SongTextStyle::getStyleType("BOOKTITLEENTRY"), 19);
    EXPECT_EQ(SongTextStyle::getStyleType("Refrain"), 0);
    EXPECT_EQ(SongTextStyle::getStyleName(16), VLString("SectionInfoTitle"));
    // The last style is 19, so 20 is the first index past the end.
    EXPECT_TRUE(SongTextStyle::getStyleName(20).isEmpty());
    EXPECT_TRUE(SongTextStyle::getStyleName(-1).isEmpty());
}

TEST(SongDisplayProfileCreate, SizesEveryStyleFromTheFontSize)
{
    // Chords get two thirds of the font size, song info and reference half, and the maximum equals
    // the style's own size. With a minimum of 0 each style's minimum is a quarter of its size, as
    // 12 / 4 = 3; otherwise it keeps the given ratio, as 16 * 20 / 24 = 13.33 for chords.
    const struct {
        double fontSize, minFontSize;
        int style;
        double points, minimum, maximum;
    } cases[] = {
        {18, 0, cantica::kStyleChord, 12, 3, 12},
        {18, 0, cantica::kStyleSongInfo, 9, 2.25, 9},
        {18, 0, cantica::kStyleReference, 9, 2.25, 9},
        {18, 0, cantica::kStyleDefault, 18, 4.5, 18},
        {24, 20, cantica::kStyleDefault, 24, 20, 24},
        {24, 20, cantica::kStyleChord, 16, 16.0 * 20 / 24, 16},
    };
    for (const auto& c : cases) {
        SongDisplayProfile profile;
        profile.create("p", "p", 2, 0xC31, c.fontSize, c.minFontSize, false, false, false);
        const SongTextStyle& style = profile.style(c.style);
        EXPECT_DOUBLE_EQ(style.pointSize(), c.points) << c.fontSize << " style " << c.style;
        // The scaled minimum may not be an exact binary fraction, so it is compared with a
        // tolerance.
        EXPECT_NEAR(style.minPointSize(), c.minimum, 1e-9) << c.fontSize << " style " << c.style;
        EXPECT_DOUBLE_EQ(style.maxPointSize(), c.maximum) << c.fontSize << " style " << c.style;
    }
}

TEST(SongDisplayProfileCreate, FillsColoursStylesAndKeysFromTheTables)
{
    SongDisplayProfile normal;
    // Columns and transpose are set before create so that the last checks can show it leaves them
    // alone.
    normal.setColumns(3, 10);
    normal.transpose(2);
    // The last three flags choose inverted colours, the capo table and the local transpose table;
    // the second profile has each of them the other way round.
    normal.create("n", "Normal", 1, 0xB01, 30, 0, false, true, false);
    SongDisplayProfile inverted;
    inverted.create("i", "Inverted", 1, 0xB01, 30, 0, true, false, true);

    EXPECT_EQ(normal.pageBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(inverted.pageBackgroundColor(), 0u);
    EXPECT_EQ(normal.highlightBackgroundColor(), 0x64FFFFu);
    EXPECT_EQ(inverted.highlightBackgroundColor(), 0x004080u);
    EXPECT_EQ(normal.getLineColor(3), 0x8A0009u);
    EXPECT_EQ(inverted.getLineColor(3), 0xC40009u);
    EXPECT_EQ(normal.lineColorCount(), 10);
    EXPECT_EQ(normal.styleCount(), 20);
    EXPECT_EQ(normal.style(cantica::kStyleBridge).color(), 0x1A500Au);
    EXPECT_EQ(inverted.style(cantica::kStyleBridge).color(), 0xC4FFC4u);
    EXPECT_EQ(normal.style(cantica::kStyleBridge).indent(), 2);
    EXPECT_EQ(normal.style(cantica::kStyleCopyright).face(), VLString("Times New Roman"));
    EXPECT_EQ(normal.style(cantica::kStyleSectionInfoTitle).styleBits(), cantica::kStyleBold);
    // Spelling depends on the key: note 1 is Db in key 8, while key 0 has C# for it.
    EXPECT_EQ(normal.getNoteName(8, 1, 0), VLString("Db"));
    // Key 6 has an entry in both tables, 4 for the capo and -1 for the local transpose, and a
    // table that is switched off reads as 0.
    EXPECT_EQ(normal.defaultCapoPosition(6), 4);
    EXPECT_EQ(normal.defaultLocalTranspose(6), 0);
    EXPECT_EQ(inverted.defaultCapoPosition(6), 0);
    EXPECT_EQ(inverted.defaultLocalTranspose(6), -1);
    // What create does not fill stays.
    EXPECT_EQ(normal.columns(), 3);
    EXPECT_EQ(normal.transpose(), 2);
}

TEST(SongDisplaySettingsRecord, StartsAtZeroAndCopiesAllFive)
{
    cantica::SongDisplaySettings settings;
    EXPECT_EQ(settings, cantica::SongDisplaySettings());
    EXPECT_EQ(settings.tempo(), 0);
    // Each field gets a different non-zero value, so a field that is skipped or mixed up in
    // copying shows.
    settings.transpose(1);
    settings.capoPosition(2);
    settings.localTranspose(-1);
    settings.displayTargetType(4);
    settings.tempo(120);
    const cantica::SongDisplaySettings copy = settings;
    EXPECT_EQ(copy.transpose(), 1);
    EXPECT_EQ(copy.capoPosition(), 2);
    EXPECT_EQ(copy.localTranspose(), -1);
    EXPECT_EQ(copy.displayTargetType(), 4);
    EXPECT_EQ(copy.tempo(), 120);
}

} // namespace

// Laid-out lines: words and the chords over them, chord spacing, wrapping and hidden sections.
#include <gtest/gtest.h>

#include "laidoutsong.h"

namespace {

using cantica::SongDisplayProfile;
using fixtures::ChordAt;
using stanzaview::SongDisplay;
using stanzaview::SongDisplayLine;

/* A song laid out 1000 x 1000 with chords shown; line(b, i) is line i of block b. */
struct ChordSong : LaidOutSong {
    // Chords are on by default; a test that needs other flags sets them on the profile before it
    // calls layout.
    ChordSong() : LaidOutSong(fixtures::makeProfile(SongDisplayProfile::kShowChords)) {}
    // Hides the base method to supply a default size wide enough that the short test lines do not
    // wrap. The qualified call is needed: a plain layout(width, height) would call this method
    // again without end.
    void layout(int width = 1000, int height = 1000) { LaidOutSong::layout(width, height); }
    // Only valid after layout, and for a block and line that exist, since the pointers are
    // dereferenced unchecked.
    const SongDisplayLine& line(int block = 0, int index = 0) const { return *display.getBlock(block)->getLine(index); }
};

/* One line in a verse of its own. */
void addLine(cantica::Song& song, const char* text, std::vector<ChordAt> chords)
{
    // A section of its own gives the line a block of its own, so line(b) finds it at index 0. The
    // song takes over the section, and the local pointer is empty after the move.
    auto section = std::make_unique<cantica::SongSection>(cantica::kSectionVerse);
    section->addLine(fixtures::makeLine(text, std::move(chords)));
    song.addSection(std::move(section));
}

// Both offset and x count from the start of the chord's word, not of the line: the D over "grace"
// has 0 for both although the word begins at character 8.
struct ExpectedChord {
    const char* text;
    int offset;
    int x;
};
// Here start is the word's character index in the source text, -1 when the line has no text, and x
// its pixel position in the line. The totalWidth reaches to the end of the text or of the last
// chord, whichever is further right.
struct ExpectedWord {
    const char* text;
    int start;
    int x;
    int totalWidth;
    std::vector<ExpectedChord> chords;
};

// A chord goes over its character unless the chord before it, plus a space, reaches further.
// "Cmaj7" is 50 wide, so the G at character 3 moves from 30 to 60. The next word starts one space
// after totalWidth: a C at 70 ends at 80 and puts "grace" at 90. A run of blanks counts as one
// space on screen, so "two" starts at character 6 but at pixel 40.
TEST(SongDisplayLine, BreaksWordsAndSpacesTheirChords)
{
    // Every character is 10 pixels wide (a space too), a line 20 high.
    const struct {
        const char* name;
        const char* text;
        std::vector<ChordAt> chords;
        std::vector<ExpectedWord> words;
    } cases[] = {
        {"chords at 0, 3, the blank and the second word",
         "Amazing grace",
         {{"G", 0}, {"Em7", 3}, {"C", 7}, {"D", 8}},
         {{"Amazing", 0, 0, 80, {{"G", 0, 0}, {"Em7", 3, 30}, {"C", 7, 70}}}, {"grace", 8, 90, 50, {{"D", 0, 0}}}}},
        {"a wide first chord pushes the next one a space past its end",
         "Amazing grace",
         {{"Cmaj7", 0}, {"G", 3}},
         {{"Amazing", 0, 0, 70, {{"Cmaj7", 0, 0}, {"G", 3, 60}}}, {"grace", 8, 80, 50, {}}}},
        {"chords at 0 and 1 of one word",
         "Oh",
         {{"Am", 0}, {"G", 1}},
         {{"Oh", 0, 0, 40, {{"Am", 0, 0}, {"G", 1, 30}}}}},
        {"a line of chords only is one empty word",
         "",
         {{"G", 0}, {"C", 4}},
         {{"", -1, 0, 30, {{"G", 0, 0}, {"C", 0, 20}}}}},
        {"a chord over leading blanks sits at the first word's start",
         "  Amazing grace",
         {{"G", 0}},
         {{"Amazing", 2, 0, 70, {{"G", 0, 0}}}, {"grace", 10, 80, 50, {}}}},
        {"a chord past the text sits at the last word's end",
         "Amazing",
         {{"G", 12}},
         {{"Amazing", 0, 0, 80, {{"G", 7, 70}}}}},
        {"blanks and tabs between words",
         "one \t two",
         {},
         {{"one", 0, 0, 30, {}}, {"two", 6, 40, 30, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new song for each row; otherwise the sections would pile up and line() would keep
        // returning the first row's line.
        ChordSong laid;
        addLine(laid.song, c.text, c.chords);
        laid.layout();
        const SongDisplayLine& line = laid.line();
        // The size checks here and for the chords are ASSERTs because the loops index both sides
        // by the expected count.
        ASSERT_EQ(line.words().size(), c.words.size());
        for (size_t w = 0; w < c.words.size(); ++w) {
            const SongDisplayLine::Word& word = line.words()[w];
            const ExpectedWord& expected = c.words[w];
            EXPECT_EQ(word.text, vell::VLString(expected.text)) << w;
            EXPECT_EQ(word.start, expected.start) << w;
            EXPECT_EQ(word.x, expected.x) << w;
            EXPECT_EQ(word.totalWidth, expected.totalWidth) << w;
            ASSERT_EQ(word.chords.size(), expected.chords.size()) << w;
            for (size_t k = 0; k < expected.chords.size(); ++k) {
                EXPECT_EQ(word.chords[k].text, vell::VLString(expected.chords[k].text)) << w << "/" << k;
                EXPECT_EQ(word.chords[k].offset, expected.chords[k].offset) << w << "/" << k;
                EXPECT_EQ(word.chords[k].x, expected.chords[k].x) << w << "/" << k;
            }
        }
        // One chord is enough to reserve a full line height, even when the line has no text.
        EXPECT_EQ(line.chordRowHeight(), c.chords.empty() ? 0 : 20);
    }
}

// The line measured is the first one, which has no chords itself. It still gets a chord row when
// another line of its section has a chord, so its height is 20 + 20 = 40.
TEST(SongDisplayLine, ChordRowOnlyWhereChordsAreShownAndTheSectionHasThem)
{
    const struct {
        const char* name;
        int flags;
        bool sectionHasChords;
        int chordRow;
    } cases[] = {
        {"chords shown", SongDisplayProfile::kShowChords, true, 20},
        {"bass shown", SongDisplayProfile::kShowBass, true, 20},
        {"neither shown", 0, true, 0},
        {"section without chords", SongDisplayProfile::kShowChords, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChordSong laid;
        // Replaces the flags set by the constructor, so the chords flag counts only in the rows
        // that name it.
        laid.profile.flags(c.flags);
        auto section = std::make_unique<cantica::SongSection>(cantica::kSectionVerse);
        section->addLine(fixtures::makeLine("plain words"));
        if (c.sectionHasChords)
            section->addLine(fixtures::makeLine("with chords", {{"G", 0}}));
        laid.song.addSection(std::move(section));
        laid.layout();
        EXPECT_EQ(laid.line().chordRowHeight(), c.chordRow);
        EXPECT_EQ(laid.line().size().cy, 20 + c.chordRow);
    }
}

// The first word has 20 characters, 200 pixels, twice the column. It is neither split nor dropped,
// and the words after it move to a second line.
TEST(SongDisplayLine, WrapsWithinTheColumnAndAWordWiderThanItStandsAlone)
{
    ChordSong laid;
    addLine(laid.song, "Supercalifragilistic is long", {});
    // The column is 100 wide once the margins (half a line, 10) are taken off.
    laid.layout(120, 500);
    const SongDisplayLine& line = laid.line();
    // Here subLines() groups the words by wrapped line, while words() runs through the whole line,
    // so index 1 is already the first word of the second line.
    ASSERT_EQ(line.subLines().size(), 2u);
    ASSERT_EQ(line.subLines()[0].words.size(), 1u);
    EXPECT_EQ(line.words()[0].x, 0);
    // Continuation lines start two spaces in.
    EXPECT_EQ(line.words()[1].x, 20);
    // "is" covers 20 to 40 and a space follows, so "long" runs from 50 to 90 and still fits in the
    // 100.
    EXPECT_EQ(line.words()[2].x, 50);
    // The width is that of the overflowing word, not of the column.
    EXPECT_EQ(line.size().cx, 200);
    EXPECT_EQ(line.size().cy, 40);
}

// Both extras are part of the line's size, so a change to either also changes the space the line
// asks for.
TEST(SongDisplayLine, IndentAndRepeatMarginWidenTheLine)
{
    ChordSong laid;
    auto section = std::make_unique<cantica::SongSection>(cantica::kSectionVerse);
    auto text = fixtures::makeLine("again");
    text->indent(1);
    text->repeat(3);
    section->addLine(std::move(text));
    laid.song.addSection(std::move(section));
    laid.layout();
    const SongDisplayLine& line = laid.line();
    // One step of indent is 40 pixels, the width of four characters.
    EXPECT_EQ(line.indent(), 40);
    EXPECT_EQ(line.repeatMargin(), 70); // " ] x 3 "
    // Five characters of text, the indent and the seven characters of the repeat mark make 160.
    EXPECT_EQ(line.size().cx, 50 + 40 + 70);
    // Placed lines start at their indent.
    EXPECT_EQ(line.rect().left, laid.display.getBlock(0)->rect().left + 40);
}

// A hidden section keeps its block, so block indexes do not shift with the target of the display.
// The block takes no space: its size and rectangles are empty.
TEST(SongDisplayLine, SectionsForOtherTargetsAreHiddenAndTheirBlockSkipped)
{
    ChordSong laid;
    laid.song.addSection(fixtures::makeSection(cantica::kSectionVerse, "V1", {"for all"}));
    auto band = fixtures::makeSection(cantica::kSectionChorus, "C1", {"band only"});
    band->target(2);
    laid.song.addSection(std::move(band));
    // The verse has no target set and shows in both layouts. The chorus is meant for 2, so a
    // display of type 4 hides it.
    laid.settings.displayTargetType(4);
    laid.layout();
    ASSERT_EQ(laid.display.getBlockCount(), 2);
    const stanzaview::SongDisplayBlock* bandBlock = laid.display.getBlock(1);
    EXPECT_TRUE(bandBlock->getLine(0)->hidden());
    EXPECT_EQ(bandBlock->size(), CSize(0, 0));
    // Pages count from 1, so 0 marks a block that was not placed on one.
    EXPECT_EQ(laid.display.songLayout().blocks[1].page, 0);
    EXPECT_TRUE(laid.display.songLayout().blocks[1].rect.IsRectEmpty());
    EXPECT_TRUE(bandBlock->rect().IsRectEmpty());
    // Only the first block counts for the content.
    EXPECT_EQ(laid.display.contentExtent().Height(), 20);

    // The band's own display shows it.
    laid.settings.displayTargetType(2);
    // The new target shows only after another layout. The checks then fetch the block again
    // instead of relying on the pointer taken before it.
    laid.layout();
    EXPECT_FALSE(laid.display.getBlock(1)->getLine(0)->hidden());
    // "band only" is nine characters, 90 pixels, and without chords the line is a single 20 high.
    EXPECT_EQ(laid.display.getBlock(1)->size(), CSize(90, 20));
}

} // namespace

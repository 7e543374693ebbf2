// Telling chord lines from lyric lines and turning chord lines into placed chords.
#include <Cantica/cantica.h>

#include "printers.h"

#include <gtest/gtest.h>

using namespace cantica;

using vell::VLString;

namespace {

struct LineCase {
    const char* line;
    bool chords;
};

TEST(ChordLine, TellsChordLinesFromLyrics)
{
    const LineCase cases[] = {
        {"G D Em C", true},
        {"  G    D/F#\tEm7  ", true},
        {"Am", true},
        {"Amazing grace how sweet the sound", false},
        {"", false},
        {"   \t  ", false},
        {"G D to Em", true},         // three chords against one word
        {"G D and Em now", true},    // three against two
        {"G and D now", false},      // two against two is not more
        {"All Glory Be", true},      // only a token's start is examined
        {"Hm Fb Cb", false},         // no note names at all
        {"(G) D", false},            // a bracket hides the first chord
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(theBaseApp.isChords(VLString(c.line)), c.chords) << "'" << c.line << "'";
}

TEST(ChordLine, PlacesEachChordAtItsFirstColumn)
{
    vell::VLArray<SongChord> chords;
    chords.add(SongChord("E", 99)); // the array is appended to, not emptied
    theBaseApp.convertToChords("G    D/F#  x  \tAm7", chords);
    ASSERT_EQ(chords.size(), 4);
    EXPECT_EQ(chords[0].offset(), 99);
    EXPECT_EQ(chords[1].toString(), VLString("G"));
    EXPECT_EQ(chords[1].offset(), 0);
    EXPECT_EQ(chords[2].toString(), VLString("D/F#"));
    EXPECT_EQ(chords[2].offset(), 5);
    EXPECT_EQ(chords[3].toString(), VLString("Am7"));
    EXPECT_EQ(chords[3].offset(), 15);
}

TEST(ChordLine, LeadingBlanksAndTrailingTokenKeepTheirColumns)
{
    vell::VLArray<SongChord> chords;
    theBaseApp.convertToChords("  C  G", chords);
    ASSERT_EQ(chords.size(), 2);
    EXPECT_EQ(chords[0].offset(), 2);
    EXPECT_EQ(chords[1].offset(), 5);
    EXPECT_EQ(chords[1].toString(), VLString("G"));
}

} // namespace

// Tunewise songs: the marked lyrics text, the information elements and the modified date.
#include <Cantica/song.h>
#include <Cantica/songfile.h>
#include <Cantica/tunewise.h>

#include "songfiletesthelpers.h"

#include <gtest/gtest.h>

using namespace cantica;

using vell::VLString;
using namespace songtest;

TEST(Tunewise, ReadsAMarkedFile)
{
    Song song;
    ASSERT_EQ(song.loadFromFile(dataFile("tunewise-marked.xml")), VL_STATUS_SUCCESS);
    EXPECT_EQ(song.loadedFileType(), cantica::kSongFileTunewise);
    EXPECT_EQ(song.uuid(), VLString(u"A1B2C3D4-0000-1111-2222-333344445555"));
    EXPECT_EQ(song.info().title(), VLString(u"Ünïcode 歌"));
    EXPECT_EQ(song.info().author(), VLString(u"Björk"));
    EXPECT_EQ(song.info().copyright(), VLString(u"Public Domain"));
    EXPECT_EQ(song.info().getAttribute(u"key"), VLString(u"G"));
    EXPECT_FALSE(song.info().hasAttribute(u"other"));
    EXPECT_EQ(song.updated(), vell::VLLocalTime(2009, 12, 5, 7, 59, 10));

    ASSERT_EQ(song.getSectionCount(), 4);
    // The dump is compared from its first section on, as the information before it is checked
    // above. Lines with chords only become blanks as wide as the chord line: C at 10 makes 11. A
    // shorter lyric is filled up to that width, so "Hi" with D at 7 becomes 8 wide, while "Bye
    // there" already reaches past its chord.
    EXPECT_EQ(dumpSong(song, false).substr(dumpSong(song, false).find("section")),
              "section I1 type 6 singers 0 repeat 1 indent 0 target 0 space 0 keep 0\n"
              "  line [           ] singers 0 indent 0 repeat 0 G@0 D@3 Em@6 C@10\n"
              "section V1 type 1 singers 0 repeat 1 indent 0 target 0 space 0 keep 0\n"
              "  line [Hi      ] singers 0 indent 0 repeat 0 G@0 D@7\n"
              "  line [unmarked lyric 主] singers 0 indent 0 repeat 0\n"
              "section T1 type 5 singers 0 repeat 1 indent 0 target 0 space 0 keep 0\n"
              "  line [      ] singers 0 indent 0 repeat 0 C@0 G@5\n"
              "section V2 type 1 singers 0 repeat 1 indent 0 target 0 space 0 keep 0\n"
              "  line [Bye there] singers 0 indent 0 repeat 0 Am@0\n");
}

TEST(Tunewise, SectionEndsWithAndWithoutPendingChords)
{
    Song song;
    // The first [o] ends the section with "a". The next one finds the chords of "G   D" still
    // waiting for a lyric and stores them on 5 blanks before ending the section. The last [o] has
    // nothing open and nothing waiting, so it adds no empty section, and "c" starts the third.
    cantica::readTunewiseData(song, u"a\n[o]\n[w]b\n[c]G   D\n[o]\n[o]\nc");
    ASSERT_EQ(song.getSectionCount(), 3);
    EXPECT_EQ(song.getSection(0)->getLineCount(), 1);
    // The pending chords end the open section on a line of blanks as wide as their line.
    ASSERT_EQ(song.getSection(1)->getLineCount(), 2);
    EXPECT_EQ(song.getSection(1)->getLine(1)->text(), VLString(u"     "));
    EXPECT_EQ(song.getSection(1)->getLine(1)->getChordCount(), 2);
    EXPECT_EQ(song.getSection(2)->getLine(0)->text(), VLString(u"c"));
}

TEST(Tunewise, ChordRunsThatNameNoChordAreKeptAsWritten)
{
    Song song;
    // Offsets are the columns in the chord line: in "H7  %  D" they are 0, 4 and 7, and "Hi" is
    // padded to 8. The lyric after the [i] line opens a verse of its own.
    cantica::readTunewiseData(song, u"[i]N.C. G\n[c]H7  %  D\n[w]Hi");
    // The text was read without going through a file load, and the dump prints ids, so they are
    // made first.
    song.generateSectionIDs();
    EXPECT_EQ(dumpSong(song, false),
              "section I1 type 6 singers 0 repeat 1 indent 0 target 0 space 0 keep 0\n"
              "  line [      ] singers 0 indent 0 repeat 0 N.C.@0 G@5\n"
              "section V1 type 1 singers 0 repeat 1 indent 0 target 0 space 0 keep 0\n"
              "  line [Hi      ] singers 0 indent 0 repeat 0 H7@0 %@4 D@7\n");
}

TEST(Tunewise, ModifiedDatePiecesAreBroughtIntoRange)
{
    struct Case {
        const char16_t* text;
        bool read;
        vell::VLLocalTime time;
    };
    // Pieces out of range are moved to the nearest limit: month 13 to 12, minute 61 to 59, a zero
    // day to 1, years before 1970 to 1970. The day is held to the length of its month, leap years
    // included, where the .song reader would ignore the time. Slashes and a double blank are
    // accepted, but a missing seconds piece refuses the whole text.
    const Case cases[] = {
        {u"2009-13-05 07:61:10", true, vell::VLLocalTime(2009, 12, 5, 7, 59, 10)},
        {u"1900/0/0 0:0:99", true, vell::VLLocalTime(1970, 1, 1, 0, 0, 59)},
        {u"2010-02-03  04:05:06", true, vell::VLLocalTime(2010, 2, 3, 4, 5, 6)},
        {u"2009-02-31 10:00:00", true, vell::VLLocalTime(2009, 2, 28, 10, 0, 0)},
        {u"2012-02-30 10:00:00", true, vell::VLLocalTime(2012, 2, 29, 10, 0, 0)},
        {u"2000-02-31 10:00:00", true, vell::VLLocalTime(2000, 2, 29, 10, 0, 0)},
        {u"1900-02-31 10:00:00", true, vell::VLLocalTime(1970, 2, 28, 10, 0, 0)},
        {u"2011-04-31 10:00:00", true, vell::VLLocalTime(2011, 4, 30, 10, 0, 0)},
        {u"2009-12-05 07:59", false, {}},
        {u"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VLString(c.text).toUtf8());
        // A start value that no case expects as its result. When the text is refused the caller's
        // time must still hold it, so a half-read date cannot leak out.
        const vell::VLLocalTime before(2000, 1, 1);
        vell::VLLocalTime time = before;
        EXPECT_EQ(cantica::readTunewiseDate(c.text, time), c.read);
        EXPECT_EQ(time, c.read ? c.time : before);
    }
}

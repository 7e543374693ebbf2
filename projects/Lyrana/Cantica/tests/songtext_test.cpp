// Plain song text: the written lines, round trips through a file, and reading files and
// received text (section types by leading tabs, empty lines between sections).
#include <Cantica/song.h>
#include <Cantica/songfile.h>

#include "songfiletesthelpers.h"

#include <gtest/gtest.h>

using namespace cantica;

using vell::VLString;
using namespace songtest;

namespace {

// "type:line|line;type:line" for comparing section structure and text.
std::string outline(const Song& song)
{
    std::string out;
    for (int i = 0; i < song.getSectionCount(); ++i) {
        const SongSection* section = song.getSection(i);
        // Separators go in front of every section but the first, so a song without sections gives
        // an empty string, as the last cases of the table at the end expect.
        if (i)
            out += ";";
        out += std::to_string(section->type()) + ":";
        for (int j = 0; j < section->getLineCount(); ++j) {
            if (j)
                out += "|";
            out += section->getLine(j)->text().toUtf8();
        }
    }
    return out;
}

} // namespace

TEST(SongText, RichSongRoundTripsItsLyricsThroughAFile)
{
    Song song = richSong();
    // The writer keeps the blanks around lyrics, as in "  sing  ", and puts out no prolog although
    // one is asked for. Only the reader trims, which is why the outline after loading differs from
    // this text.
    EXPECT_EQ(song.saveToText(cantica::kSongFileText, XmlProlog::write).toUtf8(),
              "Come and sing\nTom & Jerry <3 \n天上的主 Grüße\n"
              "\nHallelujah\n  sing  \nEnding line\n"
              "\nAmen\n");

    TempFolder folder;
    const VLString path = folder.file("rich.txt");
    ASSERT_EQ(song.saveToFile(path, cantica::kSongFileText), VL_STATUS_SUCCESS);
    const std::string bytes = readBytes(path);
    // "Come and sing" is 13 characters, and CR LF makes 15. With CR before each LF an empty line
    // is CR LF CR LF, so two adjacent line feeds would show a line end that was not converted.
    EXPECT_EQ(bytes.substr(0, 15), "Come and sing\r\n");
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);

    Song loaded;
    ASSERT_EQ(loaded.loadFromFile(path), VL_STATUS_SUCCESS);
    EXPECT_EQ(loaded.loadedFileType(), cantica::kSongFileText);
    // The bridge keeps with the chorus, so it reads back as part of it; blanks around a lyric go.
    EXPECT_EQ(outline(loaded), "1:Come and sing|Tom & Jerry <3|天上的主 Grüße;1:Hallelujah|sing|Ending line;1:Amen");
    // All three sections read back as verses, so the numbering runs on to V3.
    EXPECT_EQ(loaded.getSection(2)->id(), VLString(u"V3"));

    // The first reading merged a section and trimmed blanks, so the second trip is measured
    // against the loaded song, not the rich one. From there on nothing more may change.
    ASSERT_EQ(loaded.saveToFile(path, cantica::kSongFileText), VL_STATUS_SUCCESS);
    Song again;
    ASSERT_EQ(again.loadFromFile(path), VL_STATUS_SUCCESS);
    EXPECT_EQ(dumpSong(again, false), dumpSong(loaded, false));
}

TEST(SongText, ControlCharactersOfReceivedTextAreLeftOutSoTheFileOpensAgain)
{
    // A file with them would be refused as binary; a tab is text and stays.
    static const char kReceived[] = "Amazing\0 grace\x01\nhow\tsweet\x1b";
    Song song;
    // The length is passed explicitly because the text holds a NUL: taken as a C string it would
    // end after "Amazing". Subtracting 1 drops only the terminator that the compiler adds.
    ASSERT_EQ(song.loadFromText(VLString::fromUtf8(std::string_view(kReceived, sizeof kReceived - 1))),
              VL_STATUS_SUCCESS);
    TempFolder folder;
    const VLString path = folder.file("received.txt");
    ASSERT_EQ(song.saveToFile(path, cantica::kSongFileText), VL_STATUS_SUCCESS);
    Song loaded;
    ASSERT_EQ(loaded.loadFromFile(path), VL_STATUS_SUCCESS);
    // The control characters vanish with nothing in their place, so "Amazing", NUL, " grace"
    // closes up to "Amazing grace".
    EXPECT_EQ(outline(loaded), "1:Amazing grace|how\tsweet");
}

TEST(SongText, FileSectionsFollowEmptyLinesAndLeadingTabs)
{
    Song song;
    ASSERT_EQ(song.loadFromFile(dataFile("plain-lyrics.txt")), VL_STATUS_SUCCESS);
    // Leading tabs choose the type and are not part of the lyric: none gives a verse, one a
    // chorus, two a bridge.
    EXPECT_EQ(outline(song),
              "2:Chorus first line|second line of the chorus;1:Verse line à|not a new section;3:Bridge 桥");
    EXPECT_EQ(song.getSection(0)->id(), VLString(u"C1"));
}

TEST(SongText, ReceivedLyricsSplitIntoSectionsAtEmptyLines)
{
    struct Case {
        const char16_t* text;
        const char* outline;
        int type;
    };
    // CR LF, LF and CR alone all end a line. A run of empty lines makes one break, and a line of
    // only blanks and tabs counts as empty. Text without any lyric still loads with success but
    // leaves no sections and no file type.
    const Case cases[] = {
        {u"a\r\n\r\nb", "1:a;1:b", cantica::kSongFileText},
        {u"a\n\n\n\nb\n", "1:a;1:b", cantica::kSongFileText},
        {u"a\rb\r\rc", "1:a|b;1:c", cantica::kSongFileText},
        {u"a\r\n \t\r\nb", "1:a;1:b", cantica::kSongFileText},
        {u"a\r\nb", "1:a|b", cantica::kSongFileText},
        {u"\tchorus\n\n\t\tbridge", "2:chorus;3:bridge", cantica::kSongFileText},
        {u"", "", cantica::kSongFileNone},
        {u"\r\n\r\n", "", cantica::kSongFileNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outline);
        Song song;
        ASSERT_EQ(song.loadFromText(c.text), VL_STATUS_SUCCESS);
        EXPECT_EQ(outline(song), c.outline);
        EXPECT_EQ(song.loadedFileType(), c.type);
    }
}

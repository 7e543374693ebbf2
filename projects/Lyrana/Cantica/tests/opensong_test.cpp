// OpenSong songs: headers, chord lines over several lyric lines, held syllables, parallel
// verses, comments and odd spacing, and the information elements.
#include <Cantica/opensong.h>
#include <Cantica/song.h>
#include <Cantica/songfile.h>

#include "songfiletesthelpers.h"

#include <gtest/gtest.h>

using namespace cantica;

using vell::VLString;
using namespace songtest;

namespace {

// "text@chord:offset,chord:offset"
std::string describeLine(const SongLine* line)
{
    std::string out = line->text().toUtf8() + "@";
    for (int k = 0; k < line->getChordCount(); ++k) {
        if (k)
            out += ",";
        out += line->getChord(k)->storedText().toUtf8() + ":" + std::to_string(line->getChord(k)->offset());
    }
    return out;
}

// The line's text with each chord in brackets before the character it stands on ("Oh Lord my
// [A2]God"); a chord past the end after blanks up to its place.
std::string showLine(const SongLine* line)
{
    std::u16string text = line->text().utf16();
    for (int k = line->getChordCount() - 1; k >= 0; --k) {
        const SongChord* chord = line->getChord(k);
        const size_t at = static_cast<size_t>(chord->offset());
        if (text.size() < at)
            text.resize(at, u' ');
        text.insert(at, u"[" + chord->storedText().utf16() + u"]");
    }
    return VLString(std::move(text)).toUtf8();
}

Song readLyrics(const char16_t* lyrics)
{
    Song song;
    cantica::readOpenSongLyrics(song, lyrics);
    return song;
}

} // namespace

TEST(OpenSong, ReadsAFileWithParallelVersesCommentsAndOddSpacing)
{
    Song song;
    ASSERT_EQ(song.loadFromFile(dataFile("opensong-parallel-verses")), VL_STATUS_SUCCESS);
    EXPECT_EQ(song.loadedFileType(), cantica::kSongFileOpenSong);

    struct Expected {
        const char* id;
        std::vector<std::string> lines;
    };
    const Expected expected[] = {
        {"V1", {"Sing to the Lord@D:0,G:6,A:11", "天上的主@G:0,D:2"}},
        {"V2", {"Praise the King@D:0,G:7,A:10", "second line two@G:0,D:2"}},
        {"C1", {"Halle lujah@A:0,D:5", "Sing again@A:0,D:6"}},
        {"C2", {"still a chorus@A:0,D:6"}},
        {"B1", {"Bridge line@A:0,D:6"}},
        {"V3", {"third verse@E:0"}},
        {"V4", {"fourth verse@E:0"}},
    };
    ASSERT_EQ(song.getSectionCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const SongSection* section = song.getSection(i);
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(section->id().toUtf8(), expected[i].id);
        ASSERT_EQ(section->getLineCount(), static_cast<int>(expected[i].lines.size()));
        for (int j = 0; j < section->getLineCount(); ++j)
            EXPECT_EQ(describeLine(section->getLine(j)), expected[i].lines[static_cast<size_t>(j)]);
    }

    const SongInfo& info = song.info();
    EXPECT_EQ(info.title(), VLString(u"Café Lumière"));
    EXPECT_EQ(info.author(), VLString(u"Anaïs"));
    EXPECT_EQ(info.copyright(), VLString(u"2001 Öl & Wein"));
    EXPECT_EQ(info.getAttribute(u"key"), VLString(u"D"));
    EXPECT_EQ(info.getAttribute(u"timesignature"), VLString(u"3/4"));
    EXPECT_EQ(info.getAttribute(u"hymn_number"), VLString(u"12"));
    // A theme is a category, as the suite's own form reads it, so saving keeps it one.
    EXPECT_FALSE(info.hasAttribute(u"theme"));
    ASSERT_EQ(info.getCategoryCount(), 1);
    EXPECT_EQ(info.getCategory(0), VLString(u"Grace"));
    EXPECT_EQ(info.getAttribute(u"tempo"), VLString(u"Moderate"));
    for (const char* ignored : {"ccli", "presentation", "user1", "key_line", "time_sig", "lyrics", "aka"})
        EXPECT_FALSE(info.hasAttribute(VLString(ignored))) << ignored;
    ASSERT_EQ(info.getIndexCount(), 2);
    EXPECT_EQ(info.getIndex(0), VLString(u"Licht"));
    EXPECT_EQ(info.getIndex(1), VLString(u"Light"));
    // "V1 C V2": the first of the parallel verses under "[V]", the chorus, the second verse.
    EXPECT_EQ(song.getSequence(), VLString(u"V1,C1,V2"));
}

TEST(OpenSong, PresentationOrderBecomesThePlaySequence)
{
    struct Case {
        const char* presentation;
        const char* sequence;
    };
    const Case cases[] = {
        // A chorus written once after the verses is sung after each of them.
        {"V1 V2 C V3 C", "V1,V2,C1,V3,C1"},
        {"v3, c\nV1", "V3,C1,V1"},
        {"B V1 V1", "B1,V1,V1"},
        // Empty, or naming a section the lyrics lack: the automatic order.
        {"", "V1,V2,V3,C1,B1,C1"},
        {"V1 C V4", "V1,V2,V3,C1,B1,C1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presentation);
        const std::string file = std::string("<?xml version=\"1.0\"?><song><title>T</title><presentation>")
                                 + c.presentation
                                 + "</presentation><lyrics>[V1]\n one\n[V2]\n two\n[V3]\n three\n[C]\n "
                                   "chorus\n[B]\n bridge</lyrics></song>";
        Song song;
        ASSERT_EQ(song.loadFromText(VLString::fromUtf8(file)), VL_STATUS_SUCCESS);
        EXPECT_EQ(song.getSequence(), VLString(c.sequence));
        // The suite's own form keeps it.
        Song saved;
        ASSERT_EQ(saved.loadFromText(song.saveToText(cantica::kSongFileSong, XmlProlog::write)), VL_STATUS_SUCCESS);
        EXPECT_EQ(saved.getSequence(), VLString(c.sequence));
    }
}

TEST(OpenSong, HeldSyllablesMoveTheChordsBehindThemOnEveryLine)
{
    Song song = readLyrics(u"[V1]\n.G    C\n Sing _to the Lord\n again\n.D  A    E\n a_b__c d e\n f_g");
    ASSERT_EQ(song.getSectionCount(), 1);
    const SongSection* verse = song.getSection(0);
    ASSERT_EQ(verse->getLineCount(), 4);
    EXPECT_EQ(describeLine(verse->getLine(0)), "Sing to the Lord@G:0,C:5");
    EXPECT_EQ(describeLine(verse->getLine(1)), "again@G:0,C:5");
    EXPECT_EQ(describeLine(verse->getLine(2)), "abc d e@D:0,A:2,E:5");
    EXPECT_EQ(describeLine(verse->getLine(3)), "fg@D:0,A:2,E:3");
}

// OpenSong pads lyric lines so that they line up under their chord line; the screen shows the
// words as sung, every chord on the character it stood over.
TEST(OpenSong, PaddedLyricsReadAsSungWithChordsOnTheirCharacters)
{
    struct Case {
        const char16_t* chords; // the chord line, "" for none
        const char16_t* lyric;
        const char* shown;
    };
    const Case cases[] = {
        {u".                  A2                  D", u"1Oh Lord my        God, when I in      awesome wonder",
         "Oh Lord my [A2]God, when I in [D]awesome wonder"},
        {u".                  A2                  D", u"2When through the  woods, and forest   glades I wander,",
         "When through the [A2]woods, and forest [D]glades I wander,"},
        {u".             A2         E          Bm         A2", u"1Consider     all the    worlds Thy hands have made;",
         "Consider [A2]all the [E]worlds Thy [Bm]hands have [A2]made;"},
        {u"", u"1A mighty        fortress   is our      God, a        Bulwark   never    fa_i_ling;",
         "A mighty fortress is our God, a Bulwark never failing;"},
        {u"", u"3And though this world with devils      filled should threaten  to un____do   us;",
         "And though this world with devils filled should threaten to undo us;"},
        // A chord over a blank of a run goes to the word after it, one over an extender to the
        // rest of the syllable; a single blank between words keeps its chord.
        {u".      G      C", u" Lord     God, my King", "Lord [G]God,[C] my King"},
        {u".  C D  E", u" fa_i_ling now", "fa[C]i[D]li[E]ng now"},
        {u".    D", u" Lord\t\tGod|of all", "Lord [D]God of all"},
        // Blanks before the first word go; their chord goes to the first letter.
        {u". G   A", u"    Lord", "[G]Lo[A]rd"},
        // Past the end: right after the last letter, or one blank after the text.
        {u".G   D", u" Lord", "[G]Lord[D]"},
        {u".G        D    E", u" Lord", "[G]Lord [D] [E]"},
        {u".G        D", u" Lord  __", "[G]Lord [D]"},
        // Chords that would share a character take the next ones: none is lost.
        {u".     C  D  E", u" Lord       God", "Lord [C]G[D]o[E]d"},
        {u".C  D", u"    Lord", "[C]L[D]ord"},
        {u".C D", u" ___", "[C] [D]"},
    };
    for (const Case& c : cases) {
        const std::u16string lyrics = std::u16string(u"[V]\n") + c.chords + u"\n" + c.lyric;
        SCOPED_TRACE(VLString(c.lyric).toUtf8());
        Song song = readLyrics(lyrics.c_str());
        ASSERT_GE(song.getSectionCount(), 1);
        const SongSection* verse = song.getSection(song.getSectionCount() - 1); // "2..." is verse 2
        ASSERT_EQ(verse->getLineCount(), 1);
        EXPECT_EQ(showLine(verse->getLine(0)), c.shown);
    }
}

TEST(OpenSong, HeadersAndLineKinds)
{
    struct Case {
        const char16_t* lyrics;
        const char* sections;  // type and line count of each section
    };
    const Case cases[] = {
        {u"[V]\n1first verse\n2second verse", "1:1 1:1"},
        {u" before any header\n[C]\n chorus", "2:1"},
        {u"[C]\n a\n[X]\n b", "2:1 2:1"},
        {u"[P]\n a\n[T]\n b\n[B]\n c\n[]\n d", "4:1 5:1 3:1 3:1"},
        {u"[V]\n;comment\n0zero\n-dash\n a\n\n\n   \n b   \t", "1:2"},
        {u"3third\n1first", "1:1 1:1"},
        {u"[V]\n1a\n2b\n[C]\n c\n[V]\n1d\n2e", "1:1 1:1 2:1 1:1 1:1"},
    };
    for (const Case& c : cases) {
        Song song = readLyrics(c.lyrics);
        std::string sections;
        for (int i = 0; i < song.getSectionCount(); ++i) {
            if (i)
                sections += " ";
            sections += std::to_string(song.getSection(i)->type()) + ":"
                        + std::to_string(song.getSection(i)->getLineCount());
        }
        EXPECT_EQ(sections, c.sections) << VLString(c.lyrics).toUtf8();
    }
}

TEST(OpenSong, ChordLineRunsThatAreNoChordsAreKeptAsWritten)
{
    Song song = readLyrics(u"[V]\n.G  (x2)\tHm  N.C.  D/F#\n some lyric words here");
    ASSERT_EQ(song.getSectionCount(), 1);
    EXPECT_EQ(describeLine(song.getSection(0)->getLine(0)), "some lyric words here@G:0,(x2):3,Hm:8,N.C.:12,D/F#:18");
    song.transpose(2);
    EXPECT_EQ(describeLine(song.getSection(0)->getLine(0)), "some lyric words here@A:0,(x2):3,Hm:8,N.C.:12,E/G#:18");
}

TEST(OpenSong, EntryElementsStayEntriesWhenSavedAndLoadedAgain)
{
    Song song;
    ASSERT_EQ(song.loadFromText(u"<?xml version=\"1.0\"?><song><title>T</title><theme>Grace</theme>"
                                u"<category>Praise</category><index>First line</index>"
                                u"<reference>Ps 23</reference><lyrics>[V]\n word</lyrics></song>"),
              VL_STATUS_SUCCESS);
    const SongInfo& info = song.info();
    for (const char* name : {"theme", "category", "index", "reference"})
        EXPECT_FALSE(info.hasAttribute(VLString(name))) << name;
    ASSERT_EQ(info.getCategoryCount(), 2);
    EXPECT_EQ(info.getCategory(1), VLString(u"Praise"));
    ASSERT_EQ(info.getIndexCount(), 1);
    ASSERT_EQ(info.getReferenceCount(), 1);

    const VLString saved = song.saveToText(cantica::kSongFileSong, XmlProlog::write);
    Song again;
    ASSERT_EQ(again.loadFromText(saved), VL_STATUS_SUCCESS);
    EXPECT_EQ(again.saveToText(cantica::kSongFileSong, XmlProlog::write), saved);
}

// Every lyric line takes a copy of each pending chord: a long chord line over many lyric lines
// (a file of a few tens of kilobytes, from disk or a peer) must load with a bounded number of
// chords instead of exhausting memory, and keep every lyric line.
TEST(OpenSong, LongChordLineOverManyLinesLoadsWithBoundedChords)
{
    constexpr int kChords = 20000;
    constexpr int kLines = 2000;
    std::string text = "<?xml version=\"1.0\"?>\n<song><title>x</title><lyrics>[V]\n.";
    for (int i = 0; i < kChords; ++i)
        text += "A ";
    text += "\n";
    for (int i = 0; i < kLines; ++i)
        text += " x\n";
    text += "</lyrics></song>\n";

    Song song;
    ASSERT_EQ(song.loadFromText(VLString(text)), VL_STATUS_SUCCESS);
    ASSERT_EQ(song.getSectionCount(), 1);
    const SongSection* verse = song.getSection(0);
    ASSERT_EQ(verse->getLineCount(), kLines);
    EXPECT_EQ(verse->getLine(0)->getChordCount(), kChords);
    // Past the end of the lyric "x" the chords follow one another, none lost.
    EXPECT_EQ(verse->getLine(0)->getChord(kChords - 1)->offset(), kChords);
    size_t chords = 0;
    for (int l = 0; l < kLines; ++l) {
        EXPECT_EQ(verse->getLine(l)->text().toUtf8(), "x");
        chords += static_cast<size_t>(verse->getLine(l)->getChordCount());
    }
    EXPECT_LE(chords, kMaxSongBytes / 8);
    EXPECT_GE(chords, kMaxSongBytes / 8 - kChords);
}

// A file of very many section headers (a damaged or hostile file of a megabyte) loads in time
// that grows with its headers, and the presentation order still finds each label's section.
TEST(OpenSong, ManyHeadersLoadAndKeepThePresentationOrder)
{
    constexpr int kHeaders = 250000;
    std::string text = "<?xml version=\"1.0\"?>\n<song><presentation>V C v</presentation><lyrics>[C]\n x\n";
    for (int i = 1; i < kHeaders; ++i)
        text += "[V]\n";
    text += "</lyrics></song>\n";
    ASSERT_LT(text.size(), kMaxSongBytes);

    Song song;
    ASSERT_EQ(song.loadFromText(VLString(text)), VL_STATUS_SUCCESS);
    EXPECT_EQ(song.getSectionCount(), kHeaders);
    EXPECT_EQ(song.info().sequence().toUtf8(), "V1,C1,V1");
}

// Song files as a whole: recognising each form by its content, damaged files that must fail
// and stay untouched, received song text and its limits, saves that fail, the type table and
// what each form cannot hold.
#include <Cantica/song.h>
#include <Cantica/songfile.h>

#include "songfiletesthelpers.h"

#include <gtest/gtest.h>

#include <Markloom/xmlfile.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <sys/resource.h>

using namespace cantica;

using vell::VLString;
using namespace songtest;

TEST(SongFile, RecognisesEachFormByContent)
{
    struct Case {
        const char* file;
        int type;
        int sections;
        const char* firstLine;
    };
    const Case cases[] = {
        {"song-utf16le.song", cantica::kSongFileSong, 1, "Ça 한국어"},
        {"plain-lyrics.txt", cantica::kSongFileText, 3, "Chorus first line"},
        {"sng-foreign.sng", cantica::kSongFileSng, 5, "First line"},
        {"opensong-parallel-verses", cantica::kSongFileOpenSong, 7, "Sing to the Lord"},
        // OpenSong writes its songs without the XML declaration.
        {"opensong-library/Holy, Holy, Holy", cantica::kSongFileOpenSong, 1, "Holy, holy, holy! Lord God Almighty!"},
        {"tunewise-marked.xml", cantica::kSongFileTunewise, 4, "           "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The name tells nothing: every file is copied to the same neutral name first.
        TempFolder folder;
        const VLString path = folder.file("song.dat");
        writeBytes(path, readBytes(dataFile(c.file)));
        Song song;
        ASSERT_EQ(song.loadFromFile(path), VL_STATUS_SUCCESS);
        EXPECT_EQ(song.loadedFileType(), c.type);
        EXPECT_EQ(song.filename(), path);
        ASSERT_EQ(song.getSectionCount(), c.sections);
        EXPECT_EQ(song.getSection(0)->getLine(0)->text().toUtf8(), c.firstLine);
    }
}

TEST(SongFile, BlankLinesBeforeTheDeclarationStillMakeXml)
{
    TempFolder folder;
    const VLString path = folder.file("late.song");
    for (const std::string& lead : {std::string("\r\n  \n"), std::string("\xEF\xBB\xBF\n")}) {
        writeBytes(path, lead + "<?xml version=\"1.0\"?><song><block><line>x</line></block></song>");
        Song song;
        EXPECT_EQ(song.loadFromFile(path), VL_STATUS_SUCCESS);
        EXPECT_EQ(song.loadedFileType(), cantica::kSongFileSong);
        EXPECT_EQ(song.getSectionCount(), 1);
    }
    // Anything else before it makes the whole file lyrics.
    writeBytes(path, "words <?xml version=\"1.0\"?><song/>");
    Song song;
    EXPECT_EQ(song.loadFromFile(path), VL_STATUS_SUCCESS);
    EXPECT_EQ(song.loadedFileType(), cantica::kSongFileText);
}

TEST(SongFile, DamagedXmlFailsClearlyAndCannotBeSavedBackOverItself)
{
    struct Case {
        const char* file;
        vl_status status;
    };
    const Case cases[] = {
        {"truncated.song", VL_STATUS_PARSE_ERROR},
        {"mismatched-tags.song", VL_STATUS_PARSE_ERROR},
        {"declaration-only.song", VL_STATUS_PARSE_ERROR},
        {"truncated-opensong", VL_STATUS_PARSE_ERROR},
        {"odd-length-utf16.song", VL_STATUS_PARSE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder folder;
        const VLString path = folder.file(c.file);
        const std::string bytes = readBytes(dataFile(c.file));
        writeBytes(path, bytes);

        Song song;
        EXPECT_EQ(song.loadFromFile(path), c.status);
        EXPECT_EQ(song.getSectionCount(), 0);
        EXPECT_EQ(song.loadedFileType(), cantica::kSongFileNone);
        EXPECT_EQ(song.filename(), path);
        // Saving "in the form it came in" is refused, so the damaged file is never replaced.
        EXPECT_EQ(song.saveToFile(path, song.loadedFileType()), VL_STATUS_NOT_SUPPORTED);
        EXPECT_EQ(readBytes(path), bytes);
    }
}

// Another program's ".sng" files stop after "</verses>" without the closing root tag.
TEST(SongFile, ForeignFilesWhoseRootIsLeftOpenAtTheEndAreRepaired)
{
    const std::string sng = readBytes(dataFile("sng-foreign.sng"));
    const std::string closing("<\0/\0s\0o\0n\0g\0>\0\r\0\n\0", 18);
    ASSERT_TRUE(sng.ends_with(closing));
    const std::string openSong = readBytes(dataFile("opensong-parallel-verses"));
    const std::string own = richSong().saveToText(kSongFileSong, XmlProlog::write).toUtf8();
    struct Case {
        const char* name;
        std::string bytes;
        vl_status status;
        bool repaired;
    };
    const Case cases[] = {
        {"sng whole", sng, VL_STATUS_SUCCESS, false},
        {"sng without its root's end", sng.substr(0, sng.size() - closing.size()), VL_STATUS_SUCCESS, true},
        {"opensong without its root's end", openSong.substr(0, openSong.rfind("</song>")), VL_STATUS_SUCCESS, true},
        // Cut inside an element below the root: content may be missing, so it stays an error.
        {"sng cut inside its verses", sng.substr(0, sng.size() - closing.size() - 24), VL_STATUS_PARSE_ERROR,
         false},
        {"opensong cut inside its lyrics", openSong.substr(0, openSong.rfind("</lyrics>")), VL_STATUS_PARSE_ERROR,
         false},
        // The suite's own form is never repaired.
        {"own song without its root's end", own.substr(0, own.rfind("</song>")), VL_STATUS_PARSE_ERROR, false},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VLString path = folder.file("song");
        writeBytes(path, c.bytes);
        Song song;
        EXPECT_EQ(song.loadFromFile(path), c.status);
        EXPECT_EQ(song.loadRepaired(), c.repaired);
        EXPECT_EQ(song.getSectionCount() > 0, c.status == VL_STATUS_SUCCESS);
        Song again;
        EXPECT_EQ(again.loadFromXmlFile(path), c.status);
        EXPECT_EQ(again.loadRepaired(), c.repaired);
    }
    // What a repaired file holds is what the whole file holds.
    TempFolder other;
    writeBytes(other.file("whole.sng"), sng);
    writeBytes(other.file("cut.sng"), cases[1].bytes);
    Song whole;
    Song repaired;
    ASSERT_EQ(whole.loadFromFile(other.file("whole.sng")), VL_STATUS_SUCCESS);
    ASSERT_EQ(repaired.loadFromFile(other.file("cut.sng")), VL_STATUS_SUCCESS);
    EXPECT_EQ(dumpSong(repaired), dumpSong(whole));
    repaired.clear();
    EXPECT_FALSE(repaired.loadRepaired());
}

TEST(SongFile, OpenLyricsIsReportedAsAFormTheSuiteDoesNotRead)
{
    const std::string openLyrics =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<song xmlns=\"http://openlyrics.info/namespace/2009/song\" version=\"0.9\">\n"
        "  <properties><titles><title>Amazing Grace</title></titles></properties>\n"
        "  <lyrics><verse name=\"v1\"><lines>Amazing grace how sweet the sound</lines></verse></lyrics>\n"
        "</song>\n";
    TempFolder folder;
    const VLString path = folder.file("amazing.xml");
    writeBytes(path, openLyrics);
    Song song;
    EXPECT_EQ(song.loadFromFile(path), VL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(song.loadedFileType(), kSongFileNone);
    EXPECT_EQ(song.getSectionCount(), 0);
    EXPECT_EQ(song.loadFromText(VLString::fromUtf8(openLyrics)), VL_STATUS_NOT_SUPPORTED);
    // Saving it "in the form it came in" is refused, so the file is never rewritten.
    EXPECT_EQ(song.saveToFile(path, song.loadedFileType()), VL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(readBytes(path), openLyrics);
}

// Plain lyrics whose first line begins like an XML document (a declaration, or a song element
// as OpenSong writes it without one) must not turn into one.
TEST(SongFile, LyricsThatBeginLikeXmlLoadBackAsLyrics)
{
    const char16_t* firstLines[] = {u"<?xml version=\"1.0\"?> sung as written", u"<?xml", u"<?xml<song>",
                                    u"<song> of praise", u"<SONG/>"};
    TempFolder folder;
    for (const char16_t* firstLine : firstLines) {
        SCOPED_TRACE(VLString(firstLine).toUtf8());
        Song song;
        auto verse = std::make_unique<SongSection>(1);
        addLine(*verse, firstLine);
        addLine(*verse, u"second line");
        song.addSection(std::move(verse));
        auto empty = std::make_unique<SongSection>(1);
        song.addSection(std::move(empty)); // a section without lines before one that begins so
        auto chorus = std::make_unique<SongSection>(1);
        addLine(*chorus, firstLine);
        song.addSection(std::move(chorus));
        song.generateSectionIDs();

        Song fromText;
        ASSERT_EQ(fromText.loadFromText(song.saveToText(kSongFileText, XmlProlog::write)), VL_STATUS_SUCCESS);
        EXPECT_EQ(fromText.getSection(0)->getLine(0)->text(), VLString(firstLine));
        EXPECT_EQ(fromText.loadedFileType(), kSongFileText);

        const VLString path = folder.file("lyrics.txt");
        ASSERT_EQ(song.saveToFile(path, kSongFileText), VL_STATUS_SUCCESS);
        Song fromFile;
        ASSERT_EQ(fromFile.loadFromFile(path), VL_STATUS_SUCCESS);
        EXPECT_EQ(fromFile.loadedFileType(), kSongFileText);
        EXPECT_EQ(fromFile.getSection(0)->getLine(0)->text(), VLString(firstLine));
        EXPECT_EQ(dumpSong(fromFile, false), dumpSong(fromText, false));

        // A song whose text begins with a line break before that line: a file reader skips
        // blank lines before a declaration.
        song.removeSection(0, true);
        ASSERT_EQ(song.saveToFile(path, kSongFileText), VL_STATUS_SUCCESS);
        ASSERT_EQ(fromFile.loadFromFile(path), VL_STATUS_SUCCESS);
        EXPECT_EQ(fromFile.getSection(0)->getLine(0)->text(), VLString(firstLine));
    }
}

// A file without the declaration is XML only when it begins with a whole start tag of a song
// element; a first line of lyrics that begins like one is text.
TEST(SongFile, OnlyAWholeSongStartTagMakesAFileWithoutDeclarationXml)
{
    const std::pair<const char*, bool> cases[] = {
        {"<song>", true},
        {"\xEF\xBB\xBF \r\n<SONG/>", true},
        {"<Song xmlns=\"orvanta/song\" >", true},
        {"<song\n  version = '1.0'\tx:y=\"a > b\"/>", true},
        {"<Song of Moses>\nI will sing", false},
        {"<song of=\"Moses\" praise>", false},
        {"<song title=\"open", false},
        {"<song a=1>", false},
        {"<song 1a=\"x\">", false},
        {"<song a=\"x\"b=\"y\">", false},
        {"<songs>", false},
        {"<song", false},
    };
    for (const auto& [text, isTag] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(beginsWithSongElement(text, std::strlen(text)), isTag);
    }
}

TEST(SongFile, EveryCutOfASongFileEitherFailsOrReadsWhatItHolds)
{
    Song original = richSong();
    const std::string full = original.saveToText(cantica::kSongFileSong, XmlProlog::write).toUtf8();
    const size_t rootEnd = full.find("</song>") + 7;
    TempFolder folder;
    const VLString path = folder.file("cut.song");
    for (size_t length = 5; length < full.size(); length += 7) {
        SCOPED_TRACE(length);
        writeBytes(path, full.substr(0, length));
        Song song;
        const vl_status status = song.loadFromFile(path);
        if (length < rootEnd) {
            EXPECT_NE(status, VL_STATUS_SUCCESS);
            EXPECT_EQ(song.getSectionCount(), 0);
        } else {
            EXPECT_EQ(status, VL_STATUS_SUCCESS);
        }
    }
}

TEST(SongFile, MissingFileIsNotFoundWithTheNameKept)
{
    TempFolder folder;
    Song song;
    EXPECT_EQ(song.loadFromFile(folder.file("missing.song")), VL_STATUS_NOT_FOUND);
    EXPECT_EQ(song.filename(), folder.file("missing.song"));
    EXPECT_EQ(song.loadFromFile(folder.file("no-folder/missing.song")), VL_STATUS_NOT_FOUND);
}

TEST(SongFile, ReceivedTextIsXmlOnlyWithItsDeclarationAndWithinLimits)
{
    Song song = richSong();
    const VLString xmlText = song.saveToText(cantica::kSongFileSong, XmlProlog::write);

    Song received;
    ASSERT_EQ(received.loadFromText(xmlText), VL_STATUS_SUCCESS);
    EXPECT_EQ(received.loadedFileType(), cantica::kSongFileSong);
    EXPECT_TRUE(received.filename().isEmpty());
    EXPECT_EQ(dumpSong(received), dumpSong(song));

    // A blank before the declaration makes it plain text, markup and all.
    ASSERT_EQ(received.loadFromText(u" " + xmlText), VL_STATUS_SUCCESS);
    EXPECT_EQ(received.loadedFileType(), cantica::kSongFileText);

    // Broken XML is an error, not lyrics.
    EXPECT_EQ(received.loadFromText(u"<?xml version=\"1.0\"?><song><block>"), VL_STATUS_PARSE_ERROR);
    EXPECT_EQ(received.getSectionCount(), 0);
    EXPECT_EQ(received.loadedFileType(), cantica::kSongFileNone);

    // Nesting and size are bounded.
    std::string deep = "<?xml version=\"1.0\"?><song>";
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    EXPECT_EQ(received.loadFromText(VLString(deep)), VL_STATUS_TOO_LARGE);
    const VLString huge(std::u16string(xml::XmlFile::kMaxNetworkChars + 1, u'a'));
    EXPECT_EQ(received.loadFromText(huge), VL_STATUS_TOO_LARGE);
    EXPECT_EQ(received.loadFromText(u"<?xml version=\"1.0\"?><song>" + huge + u"</song>"), VL_STATUS_TOO_LARGE);
    EXPECT_EQ(received.getSectionCount(), 0);
}

TEST(SongFile, NonAsciiLyricsSurviveEveryWrittenForm)
{
    const VLString lyric = u"Grüße Ωμέγα 天上的主 한국어 😀 ñ";
    Song song;
    auto section = std::make_unique<SongSection>(1);
    addLine(*section, lyric, {{"Am", 6}});
    song.addSection(std::move(section));
    song.info().setTitle(u"Café 歌");
    TempFolder folder;
    for (int type : {cantica::kSongFileSong, cantica::kSongFileText, cantica::kSongFileSng}) {
        SCOPED_TRACE(type);
        const VLString path = folder.file("song" + std::to_string(type));
        ASSERT_EQ(song.saveToFile(path, type), VL_STATUS_SUCCESS);
        Song loaded;
        ASSERT_EQ(loaded.loadFromFile(path), VL_STATUS_SUCCESS);
        EXPECT_EQ(loaded.loadedFileType(), type);
        ASSERT_EQ(loaded.getSectionCount(), 1);
        EXPECT_EQ(loaded.getSection(0)->getLine(0)->text(), lyric);
        if (type != cantica::kSongFileText) {
            EXPECT_EQ(loaded.info().title(), VLString(u"Café 歌"));
        }
    }
}

TEST(SongFile, FailedSavesReportAndLeaveTheOldFileWhole)
{
    TempFolder folder;
    Song song = richSong();
    const VLString path = folder.file("old.song");
    const std::string old = "<?xml version=\"1.0\"?>\n<song><block><line>old</line></block></song>\n";
    writeBytes(path, old);

    EXPECT_NE(song.saveToFile(folder.file("no-such-folder/a.song"), cantica::kSongFileSong), VL_STATUS_SUCCESS);
    EXPECT_NE(song.saveToFile(u"/proc/cantica-song-save-test.song", cantica::kSongFileSong), VL_STATUS_SUCCESS);

    // A write that stops half-way (file size limit): a failure, and the old file stays.
    for (int type : {cantica::kSongFileSong, cantica::kSongFileText, cantica::kSongFileSng}) {
        SCOPED_TRACE(type);
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        small.rlim_cur = 64;
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const vl_status status = song.saveToFile(path, type);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_NE(status, VL_STATUS_SUCCESS);
        EXPECT_EQ(readBytes(path), old);
    }

    // A folder that cannot be written (root may write anywhere, so only for other users).
    if (geteuid() != 0) {
        fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_NE(song.saveToFile(path, cantica::kSongFileSong), VL_STATUS_SUCCESS);
        fs::permissions(folder.path(), fs::perms::owner_all);
        EXPECT_EQ(readBytes(path), old);
    }

    // Read-only forms have nothing to write.
    EXPECT_EQ(song.saveToFile(path, cantica::kSongFileOpenSong), VL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(song.saveToFile(path, cantica::kSongFileTunewise), VL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(readBytes(path), old);

    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(SongFile, TypeTable)
{
    struct Case {
        int type;
        const char* extension;
        const char* xmlNamespace;
        bool xml;
    };
    const Case cases[] = {
        {0, "", "", true},
        {1, ".song", "orvanta/song", true},
        {2, ".txt", "", false},
        {3, ".sng", "creativelifestyles/song", true},
        {4, "", "", true},
        {5, "", "", true},
        {6, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Song::getFileExtension(c.type).toUtf8(), c.extension);
        EXPECT_EQ(Song::getFileXmlNamespace(c.type).toUtf8(), c.xmlNamespace);
        EXPECT_EQ(Song::isXmlFiletype(c.type), c.xml);
        EXPECT_FALSE(Song::getFileTypeName(c.type).isEmpty());
    }
    EXPECT_EQ(Song::getFileTypeName(6), Song::getFileTypeName(0));
}

TEST(SongFile, ElementWritersGiveNothingForFormsWithoutThatElement)
{
    Song song = richSong();
    EXPECT_TRUE(song.info().writeToText(cantica::kSongFileSong).startsWith(u"\n<info>"));
    EXPECT_TRUE(song.info().writeToText(cantica::kSongFileSng).startsWith(u"\n<attributes>"));
    for (int type : {0, 2, 4, 6})
        EXPECT_TRUE(song.info().writeToText(type).isEmpty()) << type;
    for (int type : {0, 4, 6}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(song.saveToText(type, XmlProlog::write).isEmpty());
        EXPECT_TRUE(song.getSection(0)->writeToText(type).isEmpty());
        EXPECT_TRUE(song.getSection(0)->getLine(0)->writeToText(type).isEmpty());
    }
}

TEST(SongFile, SaysWhatEachFormCannotHold)
{
    Song rich = richSong();
    EXPECT_TRUE(cantica::describeSaveLosses(rich, cantica::kSongFileSong).isEmpty());
    const vell::VLStringArray sng = cantica::describeSaveLosses(rich, cantica::kSongFileSng);
    for (const char* loss : {"chords", "line properties", "index entries", "categories"})
        EXPECT_TRUE(sng.contains(VLString(loss))) << loss;
    const vell::VLStringArray text = cantica::describeSaveLosses(rich, cantica::kSongFileText);
    for (const char* loss : {"song information", "chords", "section types", "section properties"})
        EXPECT_TRUE(text.contains(VLString(loss))) << loss;
    EXPECT_EQ(cantica::describeSaveLosses(rich, cantica::kSongFileOpenSong).size(), 1);

    Song plain;
    auto section = std::make_unique<SongSection>(1);
    addLine(*section, u"just words");
    plain.addSection(std::move(section));
    EXPECT_TRUE(cantica::describeSaveLosses(plain, cantica::kSongFileSng).isEmpty());
    EXPECT_TRUE(cantica::describeSaveLosses(plain, cantica::kSongFileText).isEmpty());

    // A line holding a line break comes back as two lines from either form.
    plain.getSection(0)->getLine(0)->setText(u"two\nlines");
    for (int type : {cantica::kSongFileText, cantica::kSongFileSng})
        EXPECT_TRUE(cantica::describeSaveLosses(plain, type).contains(u"line breaks inside lines")) << type;
}

// Chord texts that name no chord ("N.C.", German "H7", "%", "x", remarks in the chord row) are
// in users' files; reading and saving a song must never lose them.
TEST(SongFile, ChordTextsThatNameNoChordSurviveEveryForm)
{
    TempFolder folder;
    const std::string original = readBytes(dataFile("chord-annotations.song"));
    const VLString path = folder.file("annotated.song");
    writeBytes(path, original);

    Song song;
    ASSERT_EQ(song.loadFromFile(path), VL_STATUS_SUCCESS);
    EXPECT_TRUE(song.getSection(1)->hasChords());
    ASSERT_EQ(song.saveToFile(path, cantica::kSongFileSong), VL_STATUS_SUCCESS);
    EXPECT_EQ(readBytes(path), original);

    // Transposing moves the real chords only.
    song.transpose(2);
    const std::string moved = song.saveToText(cantica::kSongFileSong, XmlProlog::omit).toUtf8();
    EXPECT_NE(moved.find("<line><chord>N.C.</chord>Come <chord>H7</chord>and <chord>E</chord>sing</line>"),
              std::string::npos);
    EXPECT_NE(moved.find("<chord>A/C#</chord>a<chord>(x2) rit. &amp; &lt;fade&gt;</chord>gain    <chord>C</chord>"),
              std::string::npos);

    // Received as song text, the same.
    Song received;
    ASSERT_EQ(received.loadFromText(VLString(original)), VL_STATUS_SUCCESS);
    EXPECT_EQ(received.saveToText(cantica::kSongFileSong, XmlProlog::write).toUtf8(), original);

    // The forms without chords say so, also for a song whose only chord is such a text.
    Song onlyAnnotation;
    auto section = std::make_unique<SongSection>(1);
    addLine(*section, u"words", {{"N.C.", 0}});
    onlyAnnotation.addSection(std::move(section));
    for (int type : {cantica::kSongFileText, cantica::kSongFileSng})
        EXPECT_TRUE(cantica::describeSaveLosses(onlyAnnotation, type).contains(u"chords")) << type;

    // Plain text keeps a chord row as a lyric line, so it comes back as it was.
    const std::string text = readBytes(dataFile("chord-annotations.txt"));
    const VLString textPath = folder.file("annotated.txt");
    writeBytes(textPath, text);
    Song plain;
    ASSERT_EQ(plain.loadFromFile(textPath), VL_STATUS_SUCCESS);
    EXPECT_EQ(plain.loadedFileType(), cantica::kSongFileText);
    ASSERT_EQ(plain.saveToFile(textPath, cantica::kSongFileText), VL_STATUS_SUCCESS);
    EXPECT_EQ(readBytes(textPath), text);

    // ".sng" holds no chords, so a chord row there is lyric text, which it keeps.
    const VLString sngPath = folder.file("annotated.sng");
    ASSERT_EQ(plain.saveToFile(sngPath, cantica::kSongFileSng), VL_STATUS_SUCCESS);
    Song sng;
    ASSERT_EQ(sng.loadFromFile(sngPath), VL_STATUS_SUCCESS);
    EXPECT_EQ(dumpSong(sng, false), dumpSong(plain, false));
}

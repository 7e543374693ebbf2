// The song import: files that are no songs are refused with a phrase that says what they are
// (the loader keeps giving an empty song for XML without a song), binary files are no lyrics,
// a folder of OpenSong songs (files without an extension) is imported by content, and a
// folder import ends with its summary.
#include <gtest/gtest.h>

#include <Cantica/guihooks.h>
#include <Cantica/song.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songfilecheck.h>
#include <Cantica/songimportreport.h>

#include "songdbtesthelpers.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace cantica;
using namespace songtest;
using vell::VLString;

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The bytes of a literal, NULs included.
template <size_t N>
std::string bytes(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

TEST(SongImport, RefusesFilesThatAreNoSongsAndSaysWhatTheyAre)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* refusal;   // a part of the phrase
        vl_status loaderStatus; // what Song::loadFromFile gives
    };
    const Case cases[] = {
        {"set.xml",
         kDeclaration + "<set name=\"Sunday\"><slide_groups><slide_group name=\"Amazing Grace\" type=\"song\"/>"
                        "</slide_groups></set>",
         "an OpenSong set, not a song", VL_STATUS_SUCCESS},
        {"genesis.xml",
         kDeclaration + "<osis xmlns=\"http://www.bibletechnologies.net/2003/OSIS/namespace\"><osisText>"
                        "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse osisID=\"Gen.1.1\">In the "
                        "beginning</verse></chapter></div></osisText></osis>",
         "an OSIS bible, not a song", VL_STATUS_SUCCESS},
        {"zefania.xml",
         kDeclaration + "<XMLBIBLE biblename=\"Test\"><BIBLEBOOK bnumber=\"1\"><CHAPTER cnumber=\"1\"><VERS "
                        "vnumber=\"1\">In the beginning</VERS></CHAPTER></BIBLEBOOK></XMLBIBLE>",
         "a Zefania bible, not a song", VL_STATUS_SUCCESS},
        {"settings.xml", kDeclaration + "<config><value name=\"x\">1</value></config>",
         "an XML document without a song (its first element is \"config\")", VL_STATUS_SUCCESS},
        {"openlyrics.xml",
         kDeclaration + "<song xmlns=\"http://openlyrics.info/namespace/2009/song\" version=\"0.8\"><properties>"
                        "<titles><title>Amazing Grace</title></titles></properties></song>",
         "an OpenLyrics song: this form is not read", VL_STATUS_NOT_SUPPORTED},
        {"photo.jpg", bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\xFF\xD9"),
         "a binary file, not song text", VL_STATUS_PARSE_ERROR},
        {"leaflet.pdf",
         bytes("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Length 8 /Filter /FlateDecode >>\nstream\n"
               "x\x9C\x03\x00\x00\x00\x00\x01\nendstream\nendobj\n"),
         "a binary file, not song text", VL_STATUS_PARSE_ERROR},
        {"slides.ppt", bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00\x00\x00\x3E\x00\x03\x00"),
         "a binary file, not song text", VL_STATUS_PARSE_ERROR},
        {"controls.song", "Amazing grace\x01\x02 how sweet\r\n", "a binary file, not song text",
         VL_STATUS_PARSE_ERROR},
        {"broken-utf16.txt", bytes("\xFF\xFE" "A\x00\x00\xD8" "B\x00"), "a binary file, not song text",
         VL_STATUS_PARSE_ERROR},
        {"broken-utf8.txt", "\xEF\xBB\xBF" "Amazing \xC3\x28 grace\r\n", "a binary file, not song text",
         VL_STATUS_PARSE_ERROR},
        {"empty.song", "", "an empty file", VL_STATUS_SUCCESS},
        {"blank.txt", " \r\n\r\n\t", "an empty file", VL_STATUS_SUCCESS},
        {"newline.song", "\n", "an empty file", VL_STATUS_SUCCESS},
        {"mark.txt", "\xEF\xBB\xBF", "an empty file", VL_STATUS_SUCCESS},
        {"empty-element.xml", kDeclaration + "<song/>\n", "an empty song: no title and no words", VL_STATUS_SUCCESS},
    };
    SongDBFolder folder;
    SongDatabase database;
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VLString path = folder.file(c.name);
        writeBytes(path, c.bytes);
        VLString refusal;
        EXPECT_EQ(database.importFile(path, IndexWrite::now, ImportName::fromTitle, &refusal), nullptr);
        EXPECT_EQ(refusal.toUtf8(), c.refusal);
        EXPECT_EQ(describeSongFileProblem(path).toUtf8(), c.refusal);
        // The loader's own answer stays what its callers rely on.
        Song song;
        EXPECT_EQ(song.loadFromFile(path), c.loaderStatus);
        EXPECT_EQ(song.getSectionCount(), 0);
    }
    EXPECT_EQ(database.fileCount(), 0);
    EXPECT_TRUE(vell::VLFolder::list(folder.file("Song Database/Song Files")).isEmpty());

    // Text in the older 8-bit code page and UTF-16 with its mark: songs all the same.
    const std::pair<const char*, std::string> songs[] = {
        {"cafe.txt", "Caf\xE9 de la paix\r\nSing along\r\n"},
        {"utf16.txt", bytes("\xFF\xFE" "H\x00i\x00\r\x00\n\x00")},
    };
    for (const auto& [name, bytes] : songs) {
        SCOPED_TRACE(name);
        writeBytes(folder.file(name), bytes);
        VLString refusal;
        EXPECT_NE(database.importFile(folder.file(name), IndexWrite::later, ImportName::fromFile, &refusal), nullptr)
            << refusal.toUtf8();
    }
}

TEST(SongImport, ImportsAFolderOfOpenSongSongsAndSumsItUp)
{
    SongDBFolder folder;
    SongDatabase database;
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    const VLString library = dataFile("opensong-library");
    std::vector<std::pair<std::string, unsigned>> notices;
    setNoticeHook([&notices](const VLString& html, unsigned style) { notices.emplace_back(html.toUtf8(), style); });
    database.setImportDialogs({}, [&library](const VLString&) { return library; });
    EXPECT_TRUE(database.selectAndImportFolder());
    database.setImportDialogs({}, {});
    setNoticeHook({});

    // The three songs, one of them without the XML declaration and one in a sub-folder, with
    // their chords over the right syllables.
    EXPECT_EQ(database.fileCount(), 3);
    std::vector<std::string> titles;
    for (auto files = database.files(); files.hasNext();)
        titles.push_back(files.next()->title().toUtf8());
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Amazing Grace", "Holy, Holy, Holy", "It Is Well With My Soul"}));
    SongDBFileEntry* holy = database.findEntryByFilename("Holy, Holy, Holy.song");
    ASSERT_NE(holy, nullptr);
    const SongRef song = holy->song();
    const SongLine* first = song->getSection(0)->getLine(0);
    EXPECT_EQ(first->text().toUtf8(), "Holy, holy, holy! Lord God Almighty!");
    ASSERT_GE(first->getChordCount(), 2);
    EXPECT_EQ(first->getChord(1)->toString().toUtf8(), "Bm");
    EXPECT_EQ(first->getChord(1)->offset(), 6);
    EXPECT_FALSE(database.changed()); // the index was written

    // One summary: the count, then each file skipped with the reason.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first,
              "<b>Import finished.</b><p>3 songs imported, 3 files skipped:"
              "<br>Sets/Sunday Morning: an OpenSong set, not a song"
              "<br>cover.jpg: a binary file, not song text"
              "<br>notes: text without a song file extension (.song, .sng, .xml, .txt)");
    EXPECT_EQ(notices[0].second, kNoticeWarning);
}

// Songs of other programs carry no UUID: a song is known by its file's content, so importing
// a folder again (or a copy of one of its files) adds no copies, and the report says why each
// file was skipped; a file that changed is a song of its own. The source files stay as they are.
TEST(SongImport, ImportingTheSameFolderAgainSkipsTheSongsItAddedBefore)
{
    namespace fs = std::filesystem;
    SongDBFolder folder;
    fs::copy(dataFile("opensong-library").toUtf8(), folder.path() / "library", fs::copy_options::recursive);
    const VLString library = folder.file("library");
    const std::string graceBytes = readBytes(folder.file("library/Amazing Grace"));
    {
        SongDatabase database;
        ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        SongImportReport report;
        EXPECT_TRUE(database.importFolder(library, &report));
        EXPECT_EQ(report.imported, 3);
        database.flush();
    }
    const std::string kSame = "already imported from a file with the same content";
    for (const char* when : {"once more", "after a copy was made"}) {
        SCOPED_TRACE(when);
        if (std::string(when) == "after a copy was made")
            writeBytes(folder.file("library/Hymns/Amazing Grace (copy)"), graceBytes);
        SongDatabase database; // opened from the index the first import wrote
        ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        SongImportReport report;
        report.root = library;
        EXPECT_FALSE(database.importFolder(library, &report));
        EXPECT_EQ(report.imported, 0);
        EXPECT_EQ(database.fileCount(), 3);
        std::vector<std::string> skipped;
        for (const SongImportReport::Skipped& file : report.skipped)
            if (file.reason.toUtf8() == kSame)
                skipped.push_back(file.path.toUtf8().substr(library.toUtf8().size() + 1));
        std::sort(skipped.begin(), skipped.end());
        std::vector<std::string> expected = {"Amazing Grace", "Holy, Holy, Holy", "Hymns/It Is Well With My Soul"};
        if (std::string(when) == "after a copy was made")
            expected.insert(expected.begin() + 2, "Hymns/Amazing Grace (copy)");
        EXPECT_EQ(skipped, expected);
        EXPECT_NE(report.summaryHtml().toUtf8().find("Holy, Holy, Holy: " + kSame), std::string::npos);
    }
    EXPECT_FALSE(vell::VLFileInfo::exists(folder.songFile("Amazing Grace 2.song")));
    EXPECT_EQ(readBytes(folder.file("library/Amazing Grace")), graceBytes);

    // The same song changed in its file is imported beside the one before.
    writeBytes(folder.file("library/Amazing Grace"), graceBytes + "\n");
    SongDatabase database;
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    VLString refusal;
    EXPECT_NE(database.importFile(folder.file("library/Amazing Grace"), IndexWrite::now, ImportName::fromFile, &refusal),
              nullptr)
        << refusal.toUtf8();
    EXPECT_EQ(database.fileCount(), 4);
}

// The file dialog and the folder import tell songs by the same rule: a file without a song file
// extension is taken only when its content is a song form, and refused with the same reason.
TEST(SongImport, FileDialogAndFolderImportTakeAndRefuseTheSameFiles)
{
    SongDBFolder folder;
    const VLString source = folder.file("source");
    ASSERT_EQ(vell::VLFolder::create(source), VL_STATUS_SUCCESS);
    const VLString readme = vell::VLFilename::concatPaths(source, VLString("README"));
    writeBytes(readme, "Scanned from the 1990 hymn book.\nAsk before printing.\n");
    const VLString grace = vell::VLFilename::concatPaths(source, VLString("Amazing Grace"));
    writeBytes(grace, readBytes(dataFile("opensong-library/Amazing Grace")));
    const VLString lyrics = vell::VLFilename::concatPaths(source, VLString("lyrics.txt"));
    writeBytes(lyrics, "Plain words\nof a song\n");
    const std::string refusal = "README: text without a song file extension (.song, .sng, .xml, .txt)";

    for (const char* database : {"by dialog", "by folder"})
        ASSERT_EQ(vell::VLFolder::create(folder.file(database)), VL_STATUS_SUCCESS);
    std::vector<std::string> notices;
    setNoticeHook([&notices](const VLString& html, unsigned) { notices.push_back(html.toUtf8()); });
    {
        SongDatabase database;
        ASSERT_EQ(database.open(folder.file("by dialog")), VL_STATUS_SUCCESS);
        database.setImportDialogs(
            [&](const VLString&) {
                vell::VLStringArray chosen;
                for (const VLString& path : {readme, grace, lyrics})
                    chosen.add(path);
                return chosen;
            },
            {});
        EXPECT_EQ(database.selectAndImportFiles(), 2);
        EXPECT_EQ(database.findEntryByFilename("README.song"), nullptr);
        EXPECT_NE(database.findEntryByFilename("Amazing Grace.song"), nullptr);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(refusal), std::string::npos) << notices[0];
    }
    {
        SongDatabase database;
        ASSERT_EQ(database.open(folder.file("by folder")), VL_STATUS_SUCCESS);
        SongImportReport report;
        EXPECT_TRUE(database.importFolder(source, &report));
        EXPECT_EQ(report.imported, 2);
        ASSERT_EQ(report.skipped.size(), 1u);
        EXPECT_NE(report.summaryHtml().toUtf8().find(refusal), std::string::npos) << report.summaryHtml().toUtf8();
    }
    setNoticeHook({});
}

// A song file whose XML is broken is refused with the place of the fault in the file, so that
// it can be mended; the loader fails on it too.
TEST(SongImport, BrokenXmlIsRefusedWithItsLineAndColumn)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* refusal;
        vl_status loaderStatus;
    };
    const std::string lyrics = "  <lyrics>[V1]\n .G\n Amazing grace</lyric>\n</song>\n";
    const Case cases[] = {
        {"Amazing Grace", kDeclaration + "<song>\n  <title>Amazing Grace</title>\n" + lyrics,
         "not read: the XML is broken at line 6, column 15: closing tag </lyric> does not match <lyrics> "
         "opened on line 4",
         VL_STATUS_PARSE_ERROR},
        // Blank lines before the declaration count, as an editor shows them.
        {"Blank Lines First", "\n\n" + kDeclaration + "<song>\n" + lyrics,
         "not read: the XML is broken at line 7, column 15: closing tag </lyric> does not match <lyrics> "
         "opened on line 5",
         VL_STATUS_PARSE_ERROR},
        // A song element is XML with or without the declaration: never lyrics titled by its tag.
        {"No Declaration", "<song>\n  <title>T</title>\n  <lyrics>[V1] <b</lyrics>\n</song>\n",
         "not read: the XML is broken at line 3, column 18: unexpected character in tag <b>",
         VL_STATUS_PARSE_ERROR},
    };
    SongDBFolder folder;
    SongDatabase database;
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VLString path = folder.file(c.name);
        writeBytes(path, c.bytes);
        VLString refusal;
        EXPECT_EQ(database.importFile(path, IndexWrite::now, ImportName::fromTitle, &refusal), nullptr);
        EXPECT_EQ(refusal.toUtf8(), c.refusal);
        EXPECT_EQ(describeSongFileProblem(path).toUtf8(), c.refusal);
        Song song;
        EXPECT_EQ(song.loadFromFile(path), c.loaderStatus);
    }
    EXPECT_EQ(database.fileCount(), 0);
}

TEST(SongImport, SummaryCountsAndListsAtMostTwentyFiles)
{
    SongImportReport report;
    report.root = VLString("/music");
    report.imported = 1;
    EXPECT_EQ(report.summaryHtml().toUtf8(), "<b>Import finished.</b><p>1 song imported.");
    for (int i = 0; i < 22; ++i)
        report.skipped.push_back({VLString("/music/a&b ") + VLString::number(i), VLString("a binary file")});
    const std::string html = report.summaryHtml().toUtf8();
    EXPECT_NE(html.find("1 song imported, 22 files skipped:<br>a&amp;b 0: a binary file<br>"), std::string::npos);
    EXPECT_EQ(html.find("a&amp;b 20"), std::string::npos);
    EXPECT_NE(html.find("<br>and 2 more files"), std::string::npos);
}

// A song file is listed as the import reads it: the scan of the Song Files folder, an import,
// and every later open from the index give the same texts, in one form; a file that either
// refuses is named with the reason (in the log for the scan), never left out without a word.
TEST(SongImport, ScanAndImportListEveryFileAlike)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* texts;      // type:text in list order; empty when refused
        const char* importedAs; // the file name a by-title import gives
        const char* refusal;    // the start of the phrase, when refused
    };
    const std::string own = kDeclaration + "<song xmlns=\"orvanta/song\"><info><title>";
    const std::string verse = "</title></info><block type=\"Verse\"><line>Only line</line></block></song>\n";
    const Case cases[] = {
        {"OpenSong without the declaration",
         "<song>\n  <title>Grace</title>\n  <lyrics>[V1]\n Amazing grace</lyrics>\n</song>\n",
         "1:Amazing grace|0:Grace", "Grace.song", ""},
        {"OpenSong with a title only", "<song><title>Title Only</title></song>", "0:Title Only", "Title Only.song", ""},
        {"declared, a title only", kDeclaration + "<song><title>Title Only</title></song>", "0:Title Only",
         "Title Only.song", ""},
        {"a title with line breaks and blanks",
         own + "Amazing\r\n  Grace\n</title></info><block type=\"Verse\"><line>How  sweet\tthe sound</line>"
               "</block></song>\n",
         "0:Amazing Grace|1:How sweet the sound", "Amazing Grace.song", ""},
        {"a title of invisible characters", own + "\xE2\x80\x8B\xC2\xA0\xE2\x80\x8E" + verse, "1:Only line",
         "Case.song", ""},
        {"a title of invisible characters, no words", own + "\xE2\x80\x8B</title></info></song>\n", "", "",
         "an empty song: no title and no words"},
        {"a truncated file", readBytes(dataFile("truncated.song")), "", "", "not read: the XML is broken at line 9"},
        {"the declaration only", readBytes(dataFile("declaration-only.song")), "", "",
         "not read: the XML is broken at line 2, column 1: the document has no element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongDBFolder folder;
        writeBytes(folder.songFile("Case.song"), c.bytes);
        writeBytes(folder.file("Case.song"), c.bytes);
        for (const char* open : {"first", "again"}) {
            SCOPED_TRACE(open);
            SongDatabase scanned;
            LogCapture log;
            ASSERT_EQ(scanned.open(folder.databaseDir()), VL_STATUS_SUCCESS);
            EXPECT_EQ(typedTextList(scanned), c.texts);
            if (*c.refusal) {
                EXPECT_NE(log.text().find("Case.song\" is not indexed: " + std::string(c.refusal)), std::string::npos)
                    << log.text();
            }
        }

        SongDBFolder other;
        {
            SongDatabase imported;
            ASSERT_EQ(imported.open(other.databaseDir()), VL_STATUS_SUCCESS);
            VLString refusal;
            const SongDBFileEntry* entry =
                imported.importFile(folder.file("Case.song"), IndexWrite::now, ImportName::fromTitle, &refusal);
            EXPECT_EQ(refusal.toUtf8().substr(0, std::strlen(c.refusal)), c.refusal);
            EXPECT_EQ(entry == nullptr, *c.refusal != '\0') << refusal.toUtf8();
            if (entry) {
                EXPECT_EQ(entry->filename().toUtf8(), c.importedAs);
            }
            imported.sortTextEntries();
            EXPECT_EQ(typedTextList(imported), c.texts);
        }
        SongDatabase reopened;
        ASSERT_EQ(reopened.open(other.databaseDir()), VL_STATUS_SUCCESS);
        EXPECT_EQ(typedTextList(reopened), c.texts);
    }
}

// A song file without a UUID of its own is known by its content whatever its line endings, so
// a folder that went through a line-ending conversion is not imported again as copies. The id
// of a file with line feeds only is the one it always had, and a file with other line endings
// that was imported before is still known by the id it was given then.
TEST(SongImport, ContentIdIgnoresLineEndings)
{
    struct Case {
        const char* what;
        std::string withLineFeeds;
    };
    const Case cases[] = {
        {"plain text", "Amazing grace\nhow sweet the sound\n"},
        {"UTF-16 text", bytes("\xFF\xFE" "A\0m\0a\0z\0i\0n\0g\0\n\0g\0r\0a\0c\0e\0\n\0")},
        {"OpenSong", "<song>\n<title>Grace</title>\n<lyrics>[V1]\n Amazing grace\n how sweet</lyrics>\n</song>\n"},
    };
    // Each line feed, as two bytes in UTF-16 text, given another ending.
    auto convert = [](const std::string& text, bool utf16, const std::string& ending) {
        const std::string lineFeed = utf16 ? std::string("\n\0", 2) : "\n";
        std::string out;
        for (size_t i = 0; i < text.size();) {
            if (text.compare(i, lineFeed.size(), lineFeed) == 0 && (!utf16 || i % 2 == 0)) {
                for (char c : ending)
                    out += utf16 ? std::string{c, '\0'} : std::string(1, c);
                i += lineFeed.size();
            } else {
                out += text[i++];
            }
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool utf16 = c.withLineFeeds.starts_with("\xFF\xFE");
        SongDBFolder folder;
        SongDatabase database;
        ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        writeBytes(folder.file("lf.txt"), c.withLineFeeds);
        VLString refusal;
        const SongDBFileEntry* first =
            database.importFile(folder.file("lf.txt"), IndexWrite::now, ImportName::fromFile, &refusal);
        ASSERT_NE(first, nullptr) << refusal.toUtf8();
        for (const char* ending : {"\r\n", "\r"}) {
            SCOPED_TRACE(ending[1] ? "CRLF" : "CR");
            writeBytes(folder.file("converted.txt"), convert(c.withLineFeeds, utf16, ending));
            EXPECT_EQ(database.importFile(folder.file("converted.txt"), IndexWrite::now, ImportName::fromFile,
                                          &refusal),
                      nullptr);
            EXPECT_EQ(refusal.toUtf8(), "already imported from a file with the same content");
        }
        EXPECT_EQ(database.fileCount(), 1);
    }

    const std::string lyrics = "Amazing grace\nhow sweet the sound\n";
    SongDBFolder folder;
    folder.writeSong("Earlier.song", tinySong("Earlier", {"an import of the file with CRLF"},
                                              "871687dc-a14e-8b57-9cf3-fb657405fae9"));
    SongDatabase database;
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    writeBytes(folder.file("crlf.txt"), convert(lyrics, false, "\r\n"));
    VLString refusal;
    EXPECT_EQ(database.importFile(folder.file("crlf.txt"), IndexWrite::now, ImportName::fromFile, &refusal), nullptr);
    EXPECT_EQ(refusal.toUtf8(), "already imported from a file with the same content");
    writeBytes(folder.file("lf.txt"), lyrics);
    const SongDBFileEntry* imported =
        database.importFile(folder.file("lf.txt"), IndexWrite::now, ImportName::fromFile, &refusal);
    ASSERT_NE(imported, nullptr) << refusal.toUtf8();
    EXPECT_EQ(imported->uuid().toUtf8(), "9a99acfb-f7ee-8283-9f82-f249a43ba2af");
}

// A song imported once is known at every later import, after a restart too: an own-form or
// Tunewise song whose id holds characters a file cannot keep (the copy in the database holds
// U+FFFD for them) or line breaks, and plain lyrics whose first line looks like a tag but is none.
TEST(SongImport, ASongImportedOnceIsKnownAfterARestart)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* storedId; // the id the database keeps; empty when made from the content
    };
    const std::string own = kDeclaration + "<song xmlns=\"orvanta/song\"><uuid>";
    const std::string rest = "</uuid><info><title>Grace</title></info><block type=\"Verse\"><line>Amazing grace</line>"
                             "</block></song>\n";
    // Tunewise ids come in braces, which are no part of the id.
    const std::string tunewise = kDeclaration + "<song><songsid>";
    const std::string tunewiseRest = "</songsid><title>Grace</title><songdata>[w]Amazing grace\n</songdata></song>\n";
    const Case cases[] = {
        // The id songs of such files were always kept under: databases that hold them keep it.
        {"a control character by reference", own + "ab&#1;cd" + rest, "ab\xEF\xBF\xBD" "cd"},
        {"control characters as they are", own + "ab\x01\x0B" "cd\x1A" + rest, "ab\xEF\xBF\xBD\xEF\xBF\xBD" "cd\xEF\xBF\xBD"},
        {"a line feed", own + "ab&#10;cd" + rest, "ab\xEF\xBF\xBD" "cd"},
        {"a carriage return", own + "ab&#13;cd" + rest, "ab\xEF\xBF\xBD" "cd"},
        {"a first line like a tag", "<Song of Moses>\r\nI will sing unto the Lord\r\n", ""},
        {"Tunewise: a control character by reference", tunewise + "{ab&#1;cd}" + tunewiseRest, "ab\xEF\xBF\xBD" "cd"},
        {"Tunewise: control characters as they are", tunewise + "{ab\x01\x0B" "cd\x1A}" + tunewiseRest,
         "ab\xEF\xBF\xBD\xEF\xBF\xBD" "cd\xEF\xBF\xBD"},
        {"Tunewise: line breaks", tunewise + "{ab&#10;cd&#13;}" + tunewiseRest, "ab\xEF\xBF\xBD" "cd\xEF\xBF\xBD"},
        {"Tunewise: without braces", tunewise + "ab&#1;cd" + tunewiseRest, "ab\xEF\xBF\xBD" "cd"},
        {"Tunewise: blanks inside the braces", tunewise + "{ ab\x01 }" + tunewiseRest, "ab\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongDBFolder folder;
        writeBytes(folder.file("in.song"), c.bytes);
        {
            SongDatabase database;
            ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
            VLString refusal;
            const SongDBFileEntry* entry =
                database.importFile(folder.file("in.song"), IndexWrite::now, ImportName::fromFile, &refusal);
            ASSERT_NE(entry, nullptr) << refusal.toUtf8();
            if (*c.storedId) {
                EXPECT_EQ(entry->uuid().toUtf8(), c.storedId);
            }
            // Listed at once, and not imported twice within one run either.
            EXPECT_EQ(database.importFile(folder.file("in.song"), IndexWrite::now, ImportName::fromFile, &refusal),
                      nullptr);
        }
        SongDatabase restarted;
        ASSERT_EQ(restarted.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        VLString refusal;
        EXPECT_EQ(restarted.importFile(folder.file("in.song"), IndexWrite::now, ImportName::fromFile, &refusal),
                  nullptr);
        EXPECT_NE(refusal.toUtf8().find("already"), std::string::npos) << refusal.toUtf8();
        EXPECT_EQ(restarted.fileCount(), 1);
        if (*c.storedId) {
            ASSERT_EQ(restarted.fileCount(), 1);
            EXPECT_NE(restarted.findEntryByUUID(VLString::fromUtf8(c.storedId)), nullptr);
        }
    }
}

} // namespace

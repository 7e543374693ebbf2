// Bibles, books, chapters and verses: the installed form read and written, books read on
// first use, the ".bbl" and XML imports, and the file names that titles become.
#include <Cantica/bible.h>

#include "bibletesthelpers.h"

#include <vellrt/vlfile.h>

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sys/resource.h>

using namespace cantica;
using namespace bibletest;
using vell::VLString;

namespace {

namespace fs = std::filesystem;

// The exact text `dump` must give for the "bible-two-books" data: one blank before a book, two
// before a chapter as [number:title], three before a verse. Verse numbers are the stored ones, not
// positions, so chapter 12 begins at 3. A change to that data or to the dump's layout has to be
// made here too.
const char* const kTwoBooksDump =
    "bible Two Book Test Bible\n"
    " book Alpha\n"
    "  [1:Chapter 1]\n"
    "   1 - In the beginning\n"
    "   2 - Second verse\n"
    "  [12:Chapter 12]\n"
    "   3 - In the beginning\n"
    "   4 - Blanks before the text\n"
    " book Beta\n"
    "  [1:Psalm 1]\n"
    "   1 - Blessed is the one — ünïcode\n"
    "   2 - Second\n"
    "  [2:Psalm 2]\n"
    "   1 - Why do the nations rage\n";

// Returns the path so that a test can write a file and import it in one expression. The text is
// handed on as it stands, which lets tests write broken XML too.
VLString writeXml(const TempFolder& folder, const std::string& name, const std::string& text)
{
    const VLString path = folder.file(name);
    writeBytes(path, text);
    return path;
}

// Runs save with the size of files this process may write limited to maxBytes.
vl_status saveWithFileSizeLimit(Bible& bible, const VLString& folder, rlim_t maxBytes)
{
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards without special rights.
    small.rlim_cur = maxBytes;
    // By default SIGXFSZ ends the process. While it is ignored, a write beyond the limit fails
    // with an error instead, which is what the save has to report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const vl_status status = bible.saveToFolder(folder);
    // The limit holds for the whole process, so it is lifted before the test writes anything else.
    // It goes back before the signal handler does: the other way round, a write in between could
    // still kill the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return status;
}

} // namespace

TEST(Bible, LoadsInstalledBibleAndReadsEachBookOnFirstUse)
{
    Bible bible;
    ASSERT_EQ(bible.loadFromFolder(dataFile("bible-two-books")), VL_STATUS_SUCCESS);
    EXPECT_EQ(bible.title(), VLString("Two Book Test Bible"));
    EXPECT_EQ(bible.description(), VLString("A small bible for the tests"));
    EXPECT_EQ(bible.publisher(), VLString("Cantica Tests"));
    EXPECT_EQ(bible.copyright(), VLString("Public domain"));
    EXPECT_EQ(bible.folder(), dataFile("bible-two-books"));
    EXPECT_FALSE(bible.hidden());
    // nbooks 3 with sections for books 1 and 3 only; a section beyond nbooks is not read.
    ASSERT_EQ(bible.bookCount(), 2);
    EXPECT_EQ(bible.book(2), nullptr);

    BibleBook* alpha = bible.book(0);
    BibleBook* beta = bible.book(1);
    // These checks depend on their order. Fetching a book does not read it, asking for its chapter
    // count does, and the dump at the end of the test reads Beta as well, so `loaded` must be
    // asked before that.
    EXPECT_FALSE(alpha->loaded());
    EXPECT_EQ(alpha->chapterCount(), 2);
    EXPECT_TRUE(alpha->loaded());
    EXPECT_FALSE(beta->loaded()) << "only the book asked for is read";

    // Positions count from 0 while numbers are text from the book file: position 1 is the second
    // chapter, whose number is "12", and its verse at position 0 has the number "3".
    BibleChapter* chapter = alpha->chapter(1);
    EXPECT_EQ(chapter->number(), VLString("12"));
    EXPECT_EQ(chapter->title(), VLString("Chapter 12"));
    EXPECT_EQ(chapter->verse(0)->number(), VLString("3"));
    EXPECT_EQ(chapter->verse(0)->text(), VLString("In the beginning"));
    // A position past the end gives null rather than an error, as for `book(2)` above.
    EXPECT_EQ(chapter->verse(5), nullptr);
    EXPECT_EQ(chapter->verse(0)->chapter(), chapter);
    EXPECT_EQ(chapter->book(), alpha);
    EXPECT_EQ(alpha->bible(), &bible);
    EXPECT_EQ(bible.owner(), nullptr);
    EXPECT_EQ(bible.type(), kBibleObjectBible);
    EXPECT_EQ(alpha->type(), kBibleObjectBook);
    EXPECT_EQ(chapter->type(), kBibleObjectChapter);
    EXPECT_EQ(chapter->verse(0)->type(), kBibleObjectVerse);

    // Beta is a UTF-16 file with CR LF line ends, as older installations wrote them.
    EXPECT_EQ(dump(bible), kTwoBooksDump);
}

TEST(Bible, LeavesOutWhatCannotBeABible)
{
    TempFolder folder;
    struct Case {
        const char* name;
        const char* ini; // null: no "bible.ini"
        bool loads;
    };
    // Only the last case loads: a descriptor needs a book count and at least one section with a
    // file name, but the file itself need not exist. That case also writes its section and key
    // names in mixed case.
    const Case cases[] = {
        {"no descriptor", nullptr, false},
        {"no book sections", "[info]\ntitle=T\nnbooks=2\n", false},
        {"section without filename", "[info]\nnbooks=1\n[book_1]\ntitle=A\n", false},
        {"nbooks missing", "[info]\ntitle=T\n[book_1]\ntitle=A\nfilename=A.book\n", false},
        {"book file missing", "[INFO]\nTitle=T\nNBooks=1\n[Book_1]\ntitle=A\nfilename=A.book\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so no descriptor left by an earlier case can make a
        // later one load.
        const fs::path bibleFolder = folder.path() / c.name;
        fs::create_directory(bibleFolder);
        if (c.ini)
            writeBytes(VLString((bibleFolder / "bible.ini").string()), c.ini);
        Bible bible;
        const vl_status status = bible.loadFromFolder(VLString(bibleFolder.string()));
        EXPECT_EQ(status, c.loads ? VL_STATUS_SUCCESS : kBibleNotRead);
        if (c.loads) {
            // Names compare without regard to case; a missing book file gives a book without
            // chapters that is not read again.
            EXPECT_EQ(bible.title(), VLString("T"));
            ASSERT_EQ(bible.bookCount(), 1);
            EXPECT_EQ(bible.book(0)->chapterCount(), 0);
            EXPECT_TRUE(bible.book(0)->loaded());
        }
    }
}

TEST(BibleChapter, NumberFollowsTheTitleWhileEmpty)
{
    // A number at the end of the title becomes the chapter's number, "Psalm 119" giving "119"; a
    // title without one is taken whole, as "Prologue" is.
    const std::pair<const char*, const char*> cases[] = {
        {"Genesis 1", "1"}, {"Psalm 119", "119"}, {"Prologue", "Prologue"}, {"12", "12"}, {"", ""}};
    for (const auto& [title, number] : cases) {
        BibleChapter chapter(nullptr);
        chapter.title(VLString(title));
        EXPECT_EQ(chapter.number(), VLString(number)) << title;
        EXPECT_EQ(chapter.book(), nullptr);
    }
    // A number set first is not replaced by a later title: it stays "7" although the title would
    // give "12".
    BibleChapter numbered(nullptr);
    numbered.number(VLString("7"));
    numbered.title(VLString("Chapter 12"));
    EXPECT_EQ(numbered.number(), VLString("7"));
}

TEST(Bible, ImportsBblFolderInBookOrder)
{
    const char* const expected =
        "bible bbl-two-books\n"
        " book Genesis\n"
        "  [1:Genesis 1]\n"
        "   1 - In the beginning God created\n"
        "   2 - And the earth was formless\n"
        "  [A heading without a colon:A heading without a colon]\n"
        "   1 - verse of that chapter\n"
        "  [Prologue:Prologue]\n"
        "   1 - text\n"
        " book Revelation\n"
        "  [22:Revelation 22]\n"
        "   21 - The grace of the Lord\n";
    // The bible is titled after its folder, so a path ending in a separator must still give
    // "bbl-two-books" and not an empty title.
    for (const char* suffix : {"", "/"}) {
        Bible bible;
        EXPECT_EQ(bible.importBblFolder(dataFile("bbl-two-books") + VLString(suffix)), VL_STATUS_SUCCESS);
        EXPECT_EQ(dump(bible), expected);
        EXPECT_TRUE(bible.book(0)->loaded());
    }
}

TEST(Bible, ImportsXmlBible)
{
    Bible bible;
    ASSERT_EQ(bible.importFromFile(dataFile("one-book.xml")), VL_STATUS_SUCCESS);
    // No "n" on the root: the title is the file name. A verse is its own text pieces only.
    EXPECT_EQ(dump(bible),
              "bible one-book\n"
              " book Ruth\n"
              "  [1:Chapter 1]\n"
              "   1 - In the days when the judges judged\n"
              "   2 - The man’s name was  and\n"
              "  [2:Chapter 2]\n"
              "   1 - Naomi had a relative\n");

    TempFolder folder;
    // Imports into the object that already holds Ruth, from a file ending in ".xmm" that is read
    // as XML like the first.
    const VLString titled = writeXml(folder, "titled.xmm", xmlBible("Named Bible", "<b n='Jude'><c n='1'/></b>"));
    ASSERT_EQ(bible.importFromFile(titled), VL_STATUS_SUCCESS);
    EXPECT_EQ(bible.title(), VLString("Named Bible"));
    ASSERT_EQ(bible.bookCount(), 1) << "an import replaces the books";

    const std::pair<const char*, std::string> failures[] = {
        {"not xml.xml", "just some text"},
        {"no bible root.xml", "<?xml version=\"1.0\"?><other n=\"x\"><b n=\"a\"/></other>"},
        {"no book.xml", xmlBible("Empty", "<b>no n</b>")},
        {"truncated.xml", xmlBible("Cut", "<b n='a'><c n='1'>").substr(0, 60)},
    };
    // The same object is used throughout and still holds Jude when the first case runs. The count
    // of 0 therefore shows that a failed import also drops the books held before it.
    for (const auto& [name, text] : failures) {
        SCOPED_TRACE(name);
        EXPECT_EQ(bible.importFromFile(writeXml(folder, name, text)), kBibleNotRead);
        EXPECT_EQ(bible.bookCount(), 0);
    }
    EXPECT_EQ(bible.importFromFile(folder.file("missing.xml")), kBibleNotRead);
}

TEST(Bible, SavedBibleReadsBackUnchanged)
{
    TempFolder folder;
    // The second verse holds an empty line: written as it stands, it would end its chapter in
    // the book file and the verses after it would be lost.
    const VLString path = writeXml(folder, "in.xml", xmlBible("Round Trip",
        "<b n='Genèse'><c n='1'><v n='1'>Au commencement, Dieu créa</v>"
        "<v n='2'>First line\r\n\r\nafter an empty line\rand a lone CR</v>"
        "<v n='3'>Third &amp; &lt;last&gt; verse</v></c>"
        "<c n='2'><v n='1'>Tab\tinside</v></c></b>"
        "<b n='Exodus'><c n='40'><v n='38'>last verse</v></c></b>"));
    Bible bible;
    ASSERT_EQ(bible.importFromFile(path), VL_STATUS_SUCCESS);
    // The descriptor keeps one value to a line, so this line break cannot be stored as it is; it
    // reads back as a blank.
    bible.description(VLString("Line\nbreak"));
    bible.publisher(VLString("Publisher"));
    bible.copyright(VLString("© 2026"));
    const VLString saved = folder.file("saved");
    ASSERT_EQ(bible.saveToFolder(saved), VL_STATUS_SUCCESS);
    EXPECT_EQ(bible.folder(), saved);
    EXPECT_EQ(bible.book(0)->filename(), folder.file("saved/Genèse.book"));

    Bible loaded;
    ASSERT_EQ(loaded.loadFromFolder(saved), VL_STATUS_SUCCESS);
    // Compared with a written-out text because verse 2 comes back changed: each line break becomes
    // one blank, so the two CR LF pairs give two blanks and the lone CR gives one.
    EXPECT_EQ(dump(loaded),
              "bible Round Trip\n"
              " book Genèse\n"
              "  [1:Chapter 1]\n"
              "   1 - Au commencement, Dieu créa\n"
              "   2 - First line  after an empty line and a lone CR\n"
              "   3 - Third & <last> verse\n"
              "  [2:Chapter 2]\n"
              "   1 - Tab\tinside\n"
              " book Exodus\n"
              "  [40:Chapter 40]\n"
              "   38 - last verse\n");
    EXPECT_EQ(loaded.description(), VLString("Line break"));
    EXPECT_EQ(loaded.publisher(), VLString("Publisher"));
    EXPECT_EQ(loaded.copyright(), VLString("© 2026"));
    // Written as UTF-8 without a mark.
    EXPECT_EQ(readBytes(folder.file("saved/Exodus.book")), "!title=Exodus\n[40:Chapter 40]\n38:\tlast verse\n\n");

    // A bible read from its folder saves its books again, reading them first: into a new
    // folder, and over its own files.
    for (const char* target : {"copy", "saved"}) {
        // A fresh object has read none of its books when the save starts. With the target "saved"
        // each book's source is also the file to be written, so it must be read before it is
        // overwritten.
        Bible again;
        ASSERT_EQ(again.loadFromFolder(saved), VL_STATUS_SUCCESS);
        ASSERT_EQ(again.saveToFolder(folder.file(target)), VL_STATUS_SUCCESS);
        Bible copy;
        ASSERT_EQ(copy.loadFromFolder(folder.file(target)), VL_STATUS_SUCCESS);
        // `loaded` read all its books for the dump above, so it still holds the first content
        // after the files under "saved" have been written again.
        EXPECT_EQ(dump(copy), dump(loaded)) << target;
    }
}

TEST(Bible, BookTitlesBecomeSafeUniqueFileNames)
{
    TempFolder folder;
    std::string books;
    // Titles with separators, parent folders, no text or a line break, and three that are equal or
    // differ only in case.
    const char* const titles[] = {"a/b", "..", "../../escape", "Same", "same", "Same", "", "line\nbreak"};
    // Each verse names its book's position, so two books written to one file or swapped would show
    // in the final comparison.
    for (int i = 0; i < 8; ++i)
        books += "<b n='" + std::string(titles[i]) + "'><c n='1'><v n='1'>verse of book " + std::to_string(i) +
                 "</v></c></b>";
    Bible bible;
    ASSERT_EQ(bible.importFromFile(writeXml(folder, "in.xml", xmlBible("Titles", books))), VL_STATUS_SUCCESS);
    const std::string before = dump(bible);
    // Neither "deep" nor "saved" exists yet, so the save has to make both. The depth matters:
    // "../../escape" used unchanged from here would land directly in the temporary folder, where
    // the entry count below would notice it.
    const VLString saved = folder.file("deep/saved");
    ASSERT_EQ(bible.saveToFolder(saved), VL_STATUS_SUCCESS);

    std::set<VLString> names;
    for (int b = 0; b < bible.bookCount(); ++b) {
        const VLString file = bible.book(b)->filename();
        EXPECT_EQ(vell::VLFilename::getFolder(file), saved) << file.toUtf8();
        // Names are compared in lower case because "Same" and "same" would be one file on a file
        // system that ignores case.
        names.insert(file.toLower());
    }
    EXPECT_EQ(names.size(), 8u) << "every book has a file of its own";
    // The two entries are "in.xml" and "deep".
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2)
        << "nothing is written beside the bible's folder";

    Bible loaded;
    ASSERT_EQ(loaded.loadFromFolder(saved), VL_STATUS_SUCCESS);
    std::string expected = before;
    // The 10 is the length of the title with its line break, which reads back as a blank. All
    // other titles, the empty one and "a/b" included, must return exactly, so they cannot be
    // derived from the file names.
    expected.replace(expected.find("line\nbreak"), 10, "line break");
    EXPECT_EQ(dump(loaded), expected);
}

TEST(Bible, SaveReportsWriteFailures)
{
    TempFolder folder;
    Bible bible;
    ASSERT_EQ(bible.loadFromFolder(dataFile("bible-two-books")), VL_STATUS_SUCCESS);

    // The folder cannot be made: a file stands where it would go.
    writeBytes(folder.file("file"), "x");
    EXPECT_NE(bible.saveToFolder(folder.file("file/bible")), VL_STATUS_SUCCESS);

    // A book file cannot be written: a folder has its name.
    fs::create_directories(folder.path() / "blocked" / "Beta.book");
    EXPECT_NE(bible.saveToFolder(folder.file("blocked")), VL_STATUS_SUCCESS);
    // A folder without "bible.ini" does not load as a bible, so its absence keeps a half-written
    // save from being taken for a whole one.
    EXPECT_FALSE(vell::VLFileInfo::exists(folder.file("blocked/bible.ini")));

    // The disk fills up half-way (file size limit).
    EXPECT_NE(saveWithFileSizeLimit(bible, folder.file("full"), 40), VL_STATUS_SUCCESS);
    // Alpha alone passes the limit of 40 bytes: its title line takes 13, the first chapter's
    // heading 14 and the first verse 20, 47 together.
    EXPECT_FALSE(vell::VLFileInfo::exists(folder.file("full/bible.ini")));
    EXPECT_EQ(bible.folder(), dataFile("bible-two-books")) << "a failed save keeps the bible's folder";
}

TEST(Bible, HiddenFlagFollowsTheMarkerFile)
{
    TempFolder folder;
    // Works on a copy, since setting the flag writes into the bible's folder and would change the
    // shared test data.
    fs::copy(fs::path(dataFile("bible-two-books").toUtf8()), folder.path() / "b", fs::copy_options::recursive);
    const VLString path = folder.file("b");
    Bible bible;
    ASSERT_EQ(bible.loadFromFolder(path), VL_STATUS_SUCCESS);
    EXPECT_FALSE(bible.hidden());
    EXPECT_EQ(bible.hidden(true), VL_STATUS_SUCCESS);
    EXPECT_TRUE(vell::VLFileInfo::isFile(folder.file("b/.hidden")));
    // A second object has only the folder to go by, so it shows that the flag was stored and not
    // just remembered.
    Bible reread;
    ASSERT_EQ(reread.loadFromFolder(path), VL_STATUS_SUCCESS);
    EXPECT_TRUE(reread.hidden());
    EXPECT_EQ(reread.hidden(false), VL_STATUS_SUCCESS);
    EXPECT_FALSE(reread.hidden());
    EXPECT_FALSE(vell::VLFileInfo::exists(folder.file("b/.hidden")));
    // An installed bible's folder is not an import form; it is opened with `loadFromFolder`.
    EXPECT_EQ(reread.importFolder(path), kBibleNotRead);

    // A bible without a folder has nowhere to put the marker: the call reports that, yet the flag
    // changes in memory. The last check makes sure the empty folder did not turn into a marker in
    // the working directory.
    Bible unsaved;
    EXPECT_EQ(unsaved.hidden(true), VL_STATUS_INVALID_ARGUMENT);
    EXPECT_TRUE(unsaved.hidden());
    EXPECT_FALSE(vell::VLFileInfo::exists(".hidden"));
}

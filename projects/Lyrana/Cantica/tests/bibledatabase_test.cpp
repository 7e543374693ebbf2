// The bible database: listing and sorting the installed bibles, imports into new folders,
// failed imports that leave nothing behind, removal that stays inside its folder, and the
// import dialogs with the wait cursor.
#include <Cantica/bibledatabase.h>
#include <Cantica/filefilter.h>
#include <Cantica/guihooks.h>

#include "bibletesthelpers.h"

#include <vellrt/vlfile.h>
#include <vellrt/vlholder.h>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cantica;
using namespace bibletest;
using vell::VLString;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> titles(const BibleDatabase& database)
{
    std::vector<std::string> out;
    vell::VLIterator<Bible*> bibles = database.bibles();
    while (bibles.hasNext())
        out.push_back(bibles.next()->title().toUtf8());
    return out;
}

std::vector<std::string> folderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A bible folder with one book holding one verse.
void installBible(const fs::path& folder, const std::string& title)
{
    fs::create_directories(folder);
    writeBytes(VLString((folder / "bible.ini").string()),
               "[info]\ntitle=" + title + "\nnbooks=1\n[book_1]\ntitle=Book\nfilename=Book.book\n");
    writeBytes(VLString((folder / "Book.book").string()), "!title=Book\n[1:Chapter 1]\n1:\tverse\n\n");
}

// Counts how the wait cursor is switched on and off.
class WaitCursorLog {
public:
    WaitCursorLog()
    {
        setWaitCursorHook([this](bool on) { m_events += on ? "+" : "-"; });
    }
    ~WaitCursorLog() { setWaitCursorHook({}); }
    const std::string& events() const { return m_events; }

private:
    std::string m_events;
};

class BibleDatabaseTest : public ::testing::Test {
protected:
    fs::path databaseFolder() const { return m_temp.path() / "Bible Database"; }
    VLString file(const std::string& name) const { return m_temp.file(name); }
    VLString xmlFile(const std::string& name, const std::string& title, int books = 1)
    {
        std::string inner;
        for (int b = 1; b <= books; ++b)
            inner += "<b n='Book " + std::to_string(b) + "'><c n='1'><v n='1'>text</v></c></b>";
        const VLString path = m_temp.file(name);
        writeBytes(path, xmlBible(title, inner));
        return path;
    }

    TempFolder m_temp;
    BibleDatabase m_database{VLString((m_temp.path() / "Bible Database").string())};
};

} // namespace

TEST_F(BibleDatabaseTest, OpenListsBiblesSortedByTitleWithoutBlanksOrCase)
{
    installBible(databaseFolder() / "one", "b Bible");
    installBible(databaseFolder() / "two", "A  Bible");
    installBible(databaseFolder() / "three", "aBible Zero");
    installBible(databaseFolder() / ".dotted", "Dotted");
    fs::create_directories(databaseFolder() / "no descriptor");
    fs::create_directories(databaseFolder() / "no books");
    writeBytes(VLString((databaseFolder() / "no books" / "bible.ini").string()), "[info]\ntitle=Empty\n");
    writeBytes(VLString((databaseFolder() / "bible.ini").string()), "[info]\n");
    installBible(databaseFolder() / "hidden", "Hidden");
    writeBytes(VLString((databaseFolder() / "hidden" / ".hidden").string()), "");

    m_database.changed(true);
    EXPECT_EQ(m_database.open(), VL_STATUS_SUCCESS);
    EXPECT_FALSE(m_database.changed());
    EXPECT_EQ(titles(m_database), (std::vector<std::string>{"A  Bible", "aBible Zero", "b Bible", "Hidden"}));
    vell::VLIterator<Bible*> bibles = m_database.bibles();
    while (bibles.hasNext()) {
        Bible* bible = bibles.next();
        EXPECT_EQ(bible->hidden(), bible->title() == VLString("Hidden"));
        EXPECT_EQ(bible->book(0)->loaded(), false) << "books are read on first use";
    }

    EXPECT_EQ(m_database.close(), VL_STATUS_SUCCESS);
    EXPECT_EQ(m_database.bibleCount(), 0);
}

TEST_F(BibleDatabaseTest, AddsTheBiblesOfFoldersThatCameBackAndKeepsTheListedOnes)
{
    installBible(databaseFolder() / "one", "b Bible");
    ASSERT_EQ(m_database.open(), VL_STATUS_SUCCESS);
    Bible* listed = m_database.bibles().next();
    ASSERT_NE(listed, nullptr);
    // A bible folder put back while the program runs (a drive mounted late).
    installBible(databaseFolder() / "two", "A Bible");
    EXPECT_EQ(m_database.addUnlisted(), 1);
    EXPECT_EQ(titles(m_database), (std::vector<std::string>{"A Bible", "b Bible"}));
    // The bible listed before is the same object: verses taken from it stay valid.
    vell::VLIterator<Bible*> bibles = m_database.bibles();
    bibles.next();
    EXPECT_EQ(bibles.next(), listed);
    EXPECT_EQ(m_database.addUnlisted(), 0);
    EXPECT_EQ(m_database.bibleCount(), 2);
}

// A title's folder that a bible of another title or a folder without a bible holds gives the
// next number; a second bible of a title that is installed is refused.
TEST_F(BibleDatabaseTest, ImportsIntoNewFoldersNumberedWhileTakenAndRefusesAnInstalledTitle)
{
    installBible(databaseFolder() / "Zeta Bible", "Other Title");
    fs::create_directories(databaseFolder() / "Zeta Bible 2");
    ASSERT_EQ(m_database.open(), VL_STATUS_SUCCESS);
    const VLString path = xmlFile("web.xml", "Zeta Bible");
    ASSERT_TRUE(m_database.importFile(path, false, false));
    EXPECT_FALSE(m_database.importFile(path, false, false));
    ASSERT_TRUE(m_database.importFile(xmlFile("other.xml", "Alpha Bible"), true, true));
    EXPECT_EQ(folderNames(databaseFolder()),
              (std::vector<std::string>{"Alpha Bible", "Zeta Bible", "Zeta Bible 2", "Zeta Bible 3"}));
    // Imports are appended; the next open sorts.
    EXPECT_EQ(titles(m_database), (std::vector<std::string>{"Other Title", "Zeta Bible", "Alpha Bible"}));
    ASSERT_EQ(m_database.open(), VL_STATUS_SUCCESS);
    EXPECT_EQ(titles(m_database), (std::vector<std::string>{"Alpha Bible", "Other Title", "Zeta Bible"}));
    vell::VLIterator<Bible*> bibles = m_database.bibles();
    Bible* alpha = bibles.next();
    EXPECT_EQ(alpha->book(0)->chapter(0)->verse(0)->text(), VLString("text"));
}

// Two programs import a bible of one title at once, each having read the list before the other
// installed it: the one whose bible reaches its folder second is refused with a word, and one
// bible of the title is listed.
TEST_F(BibleDatabaseTest, OfTwoImportsOfOneTitleAtOnceTheSecondIsRefusedWithAWord)
{
    BibleDatabase other{VLString(databaseFolder().string())};
    ASSERT_EQ(m_database.open(), VL_STATUS_SUCCESS);
    ASSERT_EQ(other.open(), VL_STATUS_SUCCESS);
    vell::VLStringArray chosen;
    chosen.add(xmlFile("web.xml", "World English Bible", 2));
    m_database.setImportDialogs([&](const VLString&) { return chosen; }, {});
    std::string notices;
    setNoticeHook([&notices](const VLString& html, unsigned) { notices += html.toUtf8(); });
    // The other program installs the title while this one writes its books.
    bool otherImported = false;
    setProgressHook([&](const VLString&, int done, int) {
        if (done == 3 && !otherImported)
            otherImported = other.importFile(xmlFile("same.xml", "World English Bible"), false, false);
    });
    EXPECT_EQ(m_database.selectAndImportFiles(), 0);
    setProgressHook({});
    setNoticeHook({});
    EXPECT_TRUE(otherImported);
    EXPECT_NE(notices.find("another import installed a bible of the same title"), std::string::npos) << notices;
    EXPECT_EQ(folderNames(databaseFolder()), (std::vector<std::string>{"World English Bible"}));
    ASSERT_EQ(m_database.open(), VL_STATUS_SUCCESS);
    EXPECT_EQ(titles(m_database), (std::vector<std::string>{"World English Bible"}));
    EXPECT_EQ(m_database.bibles().next()->bookCount(), 1);
}

// An import killed half-way through its books (a process of its own, stopped by its progress
// and killed) lists no bible and leaves only its hidden folder, which the next open removes;
// the folder of an import still running, here or on another computer, stays.
TEST_F(BibleDatabaseTest, AKilledImportLeavesNoBibleAndTheNextOpenRemovesWhatItLeft)
{
    ASSERT_EQ(m_database.open(), VL_STATUS_SUCCESS);
    const VLString path = xmlFile("big.xml", "Killed Bible", 40);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setProgressHook([](const VLString&, int done, int) {
            if (done == 50)
                ::raise(SIGSTOP);
        });
        m_database.importFile(path, false, false);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::vector<std::string> left = folderNames(databaseFolder());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".importing-", 0), 0u) << left[0];
    EXPECT_GE(folderNames(databaseFolder() / left[0]).size(), 5u) << "the books written before the kill";

    // Imports that still run: one of this process, one on another computer that began an hour
    // ago; one there that began two days ago is gone.
    const auto importer = [&](const char* name, const char* host, int64_t ageSeconds) {
        fs::create_directories(databaseFolder() / name);
        writeBytes(VLString((databaseFolder() / name / ".importer").string()),
                   std::string("user=u\nhost=") + host + "\npid=1\nstarted=1\nsince=" +
                       std::to_string(::time(nullptr) - ageSeconds) + "\n");
    };
    fs::create_directories(databaseFolder() / ".importing-here");
    ASSERT_EQ(vell::VLHolder::current().write(VLString((databaseFolder() / ".importing-here" / ".importer").string())),
              VL_STATUS_SUCCESS);
    importer(".importing-there", "another-computer.invalid", 3600);
    importer(".importing-old", "another-computer.invalid", 2 * 24 * 3600);
    ASSERT_EQ(m_database.open(), VL_STATUS_SUCCESS);
    EXPECT_EQ(m_database.bibleCount(), 0);
    EXPECT_EQ(folderNames(databaseFolder()), (std::vector<std::string>{".importing-here", ".importing-there"}));
}

TEST_F(BibleDatabaseTest, TitlesBecomeListedFolderNamesInsideTheDatabase)
{
    ASSERT_TRUE(m_database.importFile(xmlFile("a.xml", "../../escape"), false, false));
    ASSERT_TRUE(m_database.importFile(xmlFile("b.xml", ".secret"), false, false));
    ASSERT_TRUE(m_database.importFile(xmlFile("c.xml", ".."), false, false));
    ASSERT_TRUE(m_database.importFile(xmlFile("d.xml", "a/b"), false, false));
    EXPECT_EQ(folderNames(m_temp.path()), (std::vector<std::string>{"Bible Database", "a.xml", "b.xml", "c.xml", "d.xml"}));
    // Separators and ".." become "_", and no name begins with "." (such folders are not listed).
    EXPECT_EQ(folderNames(databaseFolder()), (std::vector<std::string>{"_", "___.._escape", "_secret", "a_b"}));
    ASSERT_EQ(m_database.open(), VL_STATUS_SUCCESS);
    EXPECT_EQ(m_database.bibleCount(), 4) << "every import is listed again";
}

TEST_F(BibleDatabaseTest, ImportsBblFolderWithTheWaitCursor)
{
    WaitCursorLog cursor;
    ASSERT_TRUE(m_database.importFolder(dataFile("bbl-two-books")));
    EXPECT_EQ(cursor.events(), "+-");
    ASSERT_EQ(m_database.bibleCount(), 1);
    EXPECT_EQ(folderNames(databaseFolder()), (std::vector<std::string>{"bbl-two-books"}));

    // No ".bbl" file, or ".bbl" files that name no book: nothing is imported.
    fs::create_directories(m_temp.path() / "plain");
    writeBytes(file("plain/Genesis.txt"), "Genesis 1\n1: text\n");
    EXPECT_FALSE(m_database.importFolder(file("plain")));
    writeBytes(file("plain/notes.bbl"), "Genesis 1\n1: text\n");
    EXPECT_FALSE(m_database.importFolder(file("plain")));
    EXPECT_FALSE(m_database.importFolder(file("missing")));
    EXPECT_EQ(m_database.bibleCount(), 1);
    EXPECT_EQ(folderNames(databaseFolder()), (std::vector<std::string>{"bbl-two-books"}));
}

TEST_F(BibleDatabaseTest, FailedImportLeavesNoFolderAndAddsNoBible)
{
    ASSERT_TRUE(m_database.importFile(xmlFile("first.xml", "Kept"), false, false));
    EXPECT_FALSE(m_database.importFile(file("missing.xml"), false, false));
    writeBytes(file("broken.xml"), "<?xml version=\"1.0\"?><bible n='x'><b n='1'>");
    EXPECT_FALSE(m_database.importFile(file("broken.xml"), false, false));

    // The disk fills up half-way through the book files.
    const VLString big = xmlFile("big.xml", "Too Big", 40);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 40;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool imported = m_database.importFile(big, false, false);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(imported);
    EXPECT_EQ(titles(m_database), (std::vector<std::string>{"Kept"}));
    EXPECT_EQ(folderNames(databaseFolder()), (std::vector<std::string>{"Kept"}));
}

TEST_F(BibleDatabaseTest, RemovalDeletesOnlyItsOwnFolderWithoutFollowingLinks)
{
    // A bible elsewhere that the database reaches through a link, and a file beside the
    // database that a link inside a bible's folder leads to.
    installBible(m_temp.path() / "outside", "Linked");
    writeBytes(file("precious.txt"), "keep me");
    ASSERT_TRUE(m_database.importFile(xmlFile("own.xml", "Own"), false, false));
    fs::create_symlink(m_temp.path() / "outside", databaseFolder() / "linked");
    fs::create_symlink(m_temp.path() / "precious.txt", databaseFolder() / "Own" / "link.txt");
    fs::create_directory_symlink(m_temp.path() / "outside", databaseFolder() / "Own" / "linked folder");
    ASSERT_EQ(m_database.open(), VL_STATUS_SUCCESS);
    ASSERT_EQ(titles(m_database), (std::vector<std::string>{"Linked", "Own"}));

    vell::VLIterator<Bible*> bibles = m_database.bibles();
    Bible* linked = bibles.next();
    Bible* own = bibles.next();
    EXPECT_EQ(m_database.removeEntry(own), VL_STATUS_SUCCESS);
    EXPECT_EQ(m_database.removeEntry(linked), VL_STATUS_SUCCESS);
    EXPECT_EQ(m_database.bibleCount(), 0);
    EXPECT_TRUE(folderNames(databaseFolder()).empty());
    EXPECT_EQ(readBytes(file("precious.txt")), "keep me");
    EXPECT_EQ(folderNames(m_temp.path() / "outside"), (std::vector<std::string>{"Book.book", "bible.ini"}));

    // A bible saved elsewhere leaves the list, but its folder stays; one not in the list is
    // not touched at all.
    ASSERT_TRUE(m_database.importFile(xmlFile("moved.xml", "Moved"), false, false));
    bibles = m_database.bibles();
    Bible* moved = bibles.next();
    ASSERT_EQ(moved->saveToFolder(file("moved")), VL_STATUS_SUCCESS);
    EXPECT_EQ(m_database.removeEntry(moved), VL_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(m_database.bibleCount(), 0);
    EXPECT_TRUE(vell::VLFileInfo::isFile(file("moved/bible.ini")));

    Bible stranger;
    ASSERT_EQ(stranger.loadFromFolder(file("moved")), VL_STATUS_SUCCESS);
    EXPECT_EQ(m_database.removeEntry(&stranger), VL_STATUS_NOT_FOUND);
    EXPECT_EQ(m_database.removeEntry(nullptr), VL_STATUS_NOT_FOUND);
    EXPECT_TRUE(vell::VLFileInfo::isFile(file("moved/bible.ini")));
}

TEST_F(BibleDatabaseTest, ImportDialogsImportWhatIsChosen)
{
    // Without dialogs nothing happens.
    EXPECT_EQ(m_database.selectAndImportFiles(), 0);
    EXPECT_FALSE(m_database.selectAndImportFolder());

    VLString askedFilter, askedTitle;
    vell::VLStringArray chosenFiles;
    VLString chosenFolder;
    m_database.setImportDialogs(
        [&](const VLString& filter) {
            askedFilter = filter;
            return chosenFiles;
        },
        [&](const VLString& title) {
            askedTitle = title;
            return chosenFolder;
        });
    WaitCursorLog cursor;
    EXPECT_EQ(m_database.selectAndImportFiles(), 0) << "cancelled";
    chosenFiles.add(xmlFile("one.xml", "One"));
    chosenFiles.add(file("missing.xml"));
    chosenFiles.add(xmlFile("two.xml", "Two"));
    // Bibles in forms that are not read are named with what they are.
    writeBytes(file("genesis.osis"), "<?xml version=\"1.0\"?><osis><osisText><div type=\"book\" osisID=\"Gen\"/>"
                                     "</osisText></osis>");
    chosenFiles.add(file("genesis.osis"));
    writeBytes(file("zefania.xml"), "<XMLBIBLE><BIBLEBOOK bnumber=\"1\"/></XMLBIBLE>");
    chosenFiles.add(file("zefania.xml"));
    std::string notice;
    setNoticeHook([&notice](const VLString& html, unsigned) { notice += html.toUtf8(); });
    EXPECT_EQ(m_database.selectAndImportFiles(), 2);
    setNoticeHook({});
    EXPECT_EQ(askedFilter, VLString(kBibleImportFilter));
    EXPECT_EQ(cursor.events(), "+-");
    EXPECT_EQ(notice, "<b>These files were not imported as bibles.</b><p>" + file("missing.xml").toUtf8() +
                          ": no such file<br>" + file("genesis.osis").toUtf8() +
                          ": an OSIS bible: this form is not read<br>" + file("zefania.xml").toUtf8() +
                          ": a Zefania bible: this form is not read");

    EXPECT_FALSE(m_database.selectAndImportFolder()) << "cancelled";
    chosenFolder = dataFile("bbl-two-books");
    EXPECT_TRUE(m_database.selectAndImportFolder());
    EXPECT_EQ(askedTitle, VLString("Select Folder for Import"));
    EXPECT_EQ(titles(m_database), (std::vector<std::string>{"One", "Two", "bbl-two-books"}));
}

// The dialog opens on a filter that lists the XML bibles, the form bibles come as.
TEST(BibleImportFilter, FirstFilterListsXmlBibles)
{
    const std::vector<FileFilter> filters = parseFileFilter(VLString(kBibleImportFilter));
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].patterns.join(VLString(",")), VLString("*.xml"));
    EXPECT_EQ(filters[1].patterns.join(VLString(",")), VLString("*.xmm"));
}

// Importing a bible whose title is installed asks first: No changes nothing, Yes puts the new
// one in the old one's place only once it is written.
TEST_F(BibleDatabaseTest, ImportingAnInstalledTitleAsksWhetherToReplaceIt)
{
    vell::VLStringArray chosen;
    VLString chosenFolder;
    m_database.setImportDialogs([&](const VLString&) { return chosen; }, [&](const VLString&) { return chosenFolder; });
    std::vector<std::string> questions;
    bool answer = false;
    setQuestionHook([&](const VLString& html) {
        questions.push_back(html.toUtf8());
        return answer;
    });
    std::string notices;
    setNoticeHook([&notices](const VLString& html, unsigned) { notices += html.toUtf8(); });

    chosen.add(xmlFile("web.xml", "World English Bible"));
    ASSERT_EQ(m_database.selectAndImportFiles(), 1);
    EXPECT_TRUE(questions.empty()) << "a new title is imported without a question";
    EXPECT_EQ(folderNames(databaseFolder()), (std::vector<std::string>{"World English Bible"}));

    // No: nothing changes.
    chosen = vell::VLStringArray();
    chosen.add(xmlFile("again.xml", "WORLD ENGLISH BIBLE", 2));
    EXPECT_EQ(m_database.selectAndImportFiles(), 0);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("\"WORLD ENGLISH BIBLE\" is already installed"), std::string::npos) << questions[0];
    EXPECT_NE(questions[0].find(file("again.xml").toUtf8()), std::string::npos) << questions[0];
    EXPECT_EQ(titles(m_database), (std::vector<std::string>{"World English Bible"}));
    EXPECT_EQ(folderNames(databaseFolder()), (std::vector<std::string>{"World English Bible"}));
    EXPECT_TRUE(notices.empty()) << notices;

    // Yes, but the new one cannot be written (the disk fills up): the old one stays.
    answer = true;
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 40;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int importedOnFullDisk = m_database.selectAndImportFiles();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(importedOnFullDisk, 0);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(titles(m_database), (std::vector<std::string>{"World English Bible"}));
    EXPECT_EQ(folderNames(databaseFolder()), (std::vector<std::string>{"World English Bible"}));
    EXPECT_NE(notices.find(file("again.xml").toUtf8()), std::string::npos) << notices;

    // Yes: the new one takes the old one's place, also when the folder is listed again. The old
    // object stays readable for whatever still shows its verses.
    const Bible* old = m_database.bibles().next();
    EXPECT_EQ(m_database.selectAndImportFiles(), 1);
    EXPECT_EQ(questions.size(), 3u);
    ASSERT_EQ(m_database.bibleCount(), 1);
    const Bible* replacement = m_database.bibles().next();
    EXPECT_NE(replacement, old);
    EXPECT_EQ(replacement->bookCount(), 2);
    EXPECT_EQ(old->title().toUtf8(), "World English Bible");
    EXPECT_EQ(folderNames(databaseFolder()), (std::vector<std::string>{"WORLD ENGLISH BIBLE"}));
    ASSERT_EQ(m_database.open(), VL_STATUS_SUCCESS);
    EXPECT_EQ(titles(m_database), (std::vector<std::string>{"WORLD ENGLISH BIBLE"}));

    // The folder import asks the same way.
    answer = false;
    chosenFolder = dataFile("bbl-two-books");
    ASSERT_TRUE(m_database.selectAndImportFolder());
    EXPECT_EQ(questions.size(), 3u);
    EXPECT_FALSE(m_database.selectAndImportFolder());
    EXPECT_EQ(questions.size(), 4u);
    EXPECT_EQ(titles(m_database), (std::vector<std::string>{"WORLD ENGLISH BIBLE", "bbl-two-books"}));
    EXPECT_EQ(folderNames(databaseFolder()), (std::vector<std::string>{"WORLD ENGLISH BIBLE", "bbl-two-books"}));

    setQuestionHook({});
    setNoticeHook({});
}

// The question about an installed title comes before the long reading and writing, however the
// file's beginning is written (its title is read from there); a file whose beginning does not
// tell is asked about once it is read.
TEST_F(BibleDatabaseTest, AsksAboutAnInstalledTitleBeforeReadingTheFile)
{
    std::vector<std::string> events;
    setQuestionHook([&events](const VLString&) {
        events.push_back("question");
        return false;
    });
    setProgressHook([&events](const VLString&, int done, int) { events.push_back(done < 0 ? "end" : "step"); });
    vell::VLStringArray chosen;
    VLString chosenFolder;
    m_database.setImportDialogs([&](const VLString&) { return chosen; }, [&](const VLString&) { return chosenFolder; });

    const std::string books = "<b n='Genesis'><c n='1'><v n='1'>text</v></c></b></bible>";
    std::string utf16 = "\xff\xfe";
    for (const char c : "<bible n=\"Sixteen\">" + books)
        utf16 += std::string{c, '\0'};
    struct Case {
        const char* name;
        std::string bytes;
        bool before; // asked before the reading
    };
    const Case cases[] = {
        {"plain.xml", "<bible n=\"Plain\">" + books, true},
        {"prolog.xml",
         "<?xml version=\"1.0\"?>\n<!-- a > b -->\n<!DOCTYPE bible [<!ELEMENT bible ANY>]>\n"
         "<bible x='a>b' n='Prolog'>" + books,
         true},
        {"Untitled.xml", "<bible>" + books, true}, // titled after the file
        {"entity.xml", "<bible n=\"Psalms &amp; Hymns\">" + books, true},
        {"latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><bible n=\"B\xed" "blia\">" + books, true},
        {"utf16.xml", utf16, true},
        {"late.xml", "<?xml version=\"1.0\"?><!--" + std::string(70000, 'x') + "--><bible n=\"Late\">" + books, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VLString path = file(c.name);
        writeBytes(path, c.bytes);
        ASSERT_TRUE(m_database.importFile(path, false, false)); // installed under the title a reading gives
        events.clear();
        chosen = vell::VLStringArray();
        chosen.add(path);
        EXPECT_EQ(m_database.selectAndImportFiles(), 0);
        if (c.before) {
            EXPECT_EQ(events, std::vector<std::string>{"question"}) << "No: nothing read";
        } else {
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.front(), "step");
            EXPECT_EQ(events.back(), "question");
        }
    }

    // A folder's title is its name: asked before any book is read.
    chosenFolder = dataFile("bbl-two-books");
    ASSERT_TRUE(m_database.importFolder(chosenFolder));
    events.clear();
    EXPECT_FALSE(m_database.selectAndImportFolder());
    EXPECT_EQ(events, std::vector<std::string>{"question"});

    setQuestionHook({});
    setProgressHook({});
}

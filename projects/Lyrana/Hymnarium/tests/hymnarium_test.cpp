// The song database program over a temporary database of four tiny songs: the rows (one per
// searchable text, repeats dropped), Edit, Remove, View and Create with a stand-in launcher
// and message box, the filter kept or cleared, programs that do not start, and --help.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <Cantica/cantica.h>
#include <Cantica/song.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songdbfileentry.h>
#include <ListWindow/listdisplayconfig.h>
#include <Trellis/qtext.h>
#include <desktop/testing/qtapptest.h>
#include <desktop/wintypes.h>
#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>

#include "../../Cantica/tests/editlockholder.h"
#include "../songentry.h"
#include "../songlistview.h"

namespace {

using cantica::Song;
using cantica::theSongDB;
using vell::VLString;

struct TinySong {
    const char* file;
    const char* title;
    const char* lyrics;
    const char* key;
    const char* author;
};

// "Same" repeats its title as its first line; "Alpha" and "alpha" differ by case only.
const TinySong kSongs[] = {
    {"same.song", "Same Words", "Same Words\nsecond line", "G", "Ann"},
    {"alpha.song", "Alpha", "alpha\nmore", "C", "Bob"},
    {"zeta.song", "Zeta Hymn", "Sing on\nand on", "D", "Cy"},
    {"zhuk.song", "Жук поёт", "Жук поёт громко\nдальше", "E", "Dana"},
};

bool writeSong(const QString& path, const char* title, const char* lyrics, const char* key = "C",
               const char* author = "", const char* uuid = nullptr)
{
    Song song;
    if (song.loadFromTextString(VLString::fromUtf8(lyrics)) != VL_STATUS_SUCCESS)
        return false;
    song.info().setTitle(VLString::fromUtf8(title));
    song.info().setKey(VLString::fromUtf8(key));
    song.info().setAuthor(VLString::fromUtf8(author));
    if (uuid)
        song.uuid(VLString(uuid));
    return song.saveToFile(trellis::toVLString(path), 1) == VL_STATUS_SUCCESS;
}

// Gives a file a modification time of its own, so an edit is seen whatever the clock does.
void stamp(const QString& path, long seconds)
{
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

class HymnariumTest : public desktop::testing::QtAppTest {
protected:
    QTemporaryDir folder;
    QString songFiles;
    ListDisplayConfig config{"DisplayConfig/Hymnarium", 3, true};
    QWidget host;
    std::unique_ptr<SongListView> view;
    std::vector<VLString> messages;
    int answer = IDYES;
    // What the stand-in editor does to the file it is given; false: the program did not start.
    std::function<bool(const QString& path)> editor = [](const QString&) { return true; };
    std::vector<std::string> launched;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        songFiles = folder.filePath(QStringLiteral("db/Song Files"));
        ASSERT_TRUE(QDir().mkpath(songFiles));
        for (const TinySong& song : kSongs) {
            const QString path = songFiles + QLatin1Char('/') + QString::fromUtf8(song.file);
            ASSERT_TRUE(writeSong(path, song.title, song.lyrics, song.key, song.author));
            stamp(path, 1000000000);
        }
        ASSERT_EQ(theSongDB.open(trellis::toVLString(folder.filePath(QStringLiteral("db")))), VL_STATUS_SUCCESS);
        ASSERT_EQ(theSongDB.fileCount(), 4);
        view = std::make_unique<SongListView>(config, nullptr);
        view->setMessageBox([this](const VLString& text, UINT) {
            messages.push_back(text);
            return answer;
        });
        view->setLauncher([this](const VLString& program, const vell::VLStringArray& arguments, bool wait) {
            launched.push_back(vell::VLFilename::getFileName(program).toUtf8() + (wait ? " wait" : " detached"));
            return editor(trellis::toQString(arguments[arguments.size() - 1]));
        });
        view->rebuildRows();
        view->setInitialSize(600, 400);
        host.resize(600, 400);
        ASSERT_TRUE(view->createAt(0, 0, &host));
    }
    void TearDown() override
    {
        view.reset();
        theSongDB.close();
    }

    std::vector<std::string> shownTitles() const
    {
        std::vector<std::string> titles;
        for (const ListRow* row : view->state().shownRows())
            titles.push_back(static_cast<const SongEntry*>(row)->text().toUtf8());
        return titles;
    }
    bool select(const char* text)
    {
        for (int i = 0; i < view->state().shownCount(); ++i) {
            if (static_cast<SongEntry*>(view->state().shownRow(i))->text() == VLString::fromUtf8(text)) {
                view->state().select(i);
                return true;
            }
        }
        return false;
    }
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            view->state().typeCharacter(char32_t(*c));
    }
    bool inDatabase(const char* title) const
    {
        auto files = theSongDB.files();
        while (files.hasNext())
            if (files.next()->title() == VLString::fromUtf8(title))
                return true;
        return false;
    }
};

TEST_F(HymnariumTest, RowsAreTheSearchableTextsWithRepeatsDropped)
{
    // Eight texts: four titles and four first lines, of which "Same Words" repeats its title.
    EXPECT_EQ(view->state().allRows().size(), 7u);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Alpha", "alpha", "Same Words", "Sing on", "Zeta Hymn",
                                                       "Жук поёт", "Жук поёт громко"}));
    ASSERT_TRUE(select("Жук поёт громко"));
    const auto* row = static_cast<const SongEntry*>(view->state().selectedRow());
    EXPECT_EQ(row->getRowStyle(), 1) << "a first line";
    EXPECT_EQ(row->getCellText(1), VLString("E"));
    EXPECT_EQ(row->getCellText(2), VLString("Dana"));
    EXPECT_EQ(row->getCellText(5), row->fileEntry()->uuid());
    EXPECT_FALSE(row->getCellText(4).isEmpty()) << "the last change";
    EXPECT_EQ(SongEntry::getColumnTitle(4), VLString("Last Modified"));

    // Letters of every script, case-blind; the filter looks at the searchable text only.
    for (char32_t c : std::u32string(U"ЖУК П"))
        view->state().typeCharacter(c);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Жук поёт", "Жук поёт громко"}));
    view->state().clearFilter();
    type("Dana");
    EXPECT_EQ(view->state().shownCount(), 0);
}

TEST_F(HymnariumTest, EditReplacesTheRowsOfAChangedSongOnly)
{
    type("a");
    const std::vector<std::string> before = shownTitles();
    ASSERT_TRUE(select("Alpha"));
    editor = [](const QString&) { return true; }; // closed without saving
    view->onSongEdit();
    EXPECT_EQ(shownTitles(), before);
    EXPECT_TRUE(messages.empty());

    ASSERT_TRUE(select("Alpha"));
    editor = [](const QString& path) {
        const bool written = writeSong(path, "Alpha Renewed", "brand new words", "F");
        stamp(path, 1100000000);
        return written;
    };
    view->onSongEdit();
    EXPECT_EQ(launched.back(), "Versewright wait");
    EXPECT_EQ(view->state().selection(), -1);
    EXPECT_EQ(view->state().filterText(), QStringLiteral("a")) << "Edit keeps the filter";
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Alpha Renewed", "brand new words", "Same Words",
                                                       "Zeta Hymn"}));
    EXPECT_EQ(view->state().allRows().size(), 7u);
    EXPECT_TRUE(inDatabase("Alpha Renewed"));
}

// A song open in an editor (its lock held by a live process of its own) is not deleted: the
// user is told who has it open, and the song, its file and its rows stay.
TEST_F(HymnariumTest, RemoveOfASongOpenInAnEditorSaysWhoHasItAndKeepsIt)
{
    cantica_testing::EditLockHolder editor(trellis::toVLString(songFiles + QStringLiteral("/zeta.song")));
    ASSERT_TRUE(editor.holding());
    ASSERT_TRUE(select("Zeta Hymn"));
    answer = IDYES;
    view->onSongRemove();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].toUtf8().find("is open in the editor of"), std::string::npos) << messages[0].toUtf8();
    EXPECT_TRUE(inDatabase("Zeta Hymn"));
    EXPECT_TRUE(QFile::exists(songFiles + QStringLiteral("/zeta.song")));
    EXPECT_EQ(view->state().allRows().size(), 7u);
}

// A lock file beside the song that holds no record (garbage no editor wrote, which an editor
// replaces at once) keeps nobody from deleting the song.
TEST_F(HymnariumTest, RemoveOfASongWithAGarbageLockDeletesIt)
{
    const QString lock = songFiles + QStringLiteral("/.zeta.song.editing");
    QFile garbage(lock);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("\x01\x02 not a record");
    garbage.close();
    ASSERT_TRUE(select("Zeta Hymn"));
    answer = IDYES;
    view->onSongRemove();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], VLString("Delete the selected song from the database?"));
    EXPECT_FALSE(inDatabase("Zeta Hymn"));
    EXPECT_FALSE(QFile::exists(songFiles + QStringLiteral("/zeta.song")));
}

TEST_F(HymnariumTest, RemoveAsksFirst)
{
    ASSERT_TRUE(select("Zeta Hymn"));
    answer = IDNO;
    view->onSongRemove();
    EXPECT_EQ(view->state().allRows().size(), 7u);
    EXPECT_TRUE(inDatabase("Zeta Hymn"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], VLString("Delete the selected song from the database?"));

    answer = IDYES;
    view->onSongRemove();
    EXPECT_EQ(view->state().allRows().size(), 5u);
    EXPECT_FALSE(inDatabase("Zeta Hymn"));
    EXPECT_FALSE(QFile::exists(songFiles + QStringLiteral("/zeta.song")));
    EXPECT_EQ(view->state().selection(), -1);

    // A song file that cannot be deleted (a folder in its place): the song and its rows stay.
    const QString alpha = songFiles + QStringLiteral("/alpha.song");
    ASSERT_TRUE(QFile::remove(alpha));
    ASSERT_TRUE(QDir().mkpath(alpha + QStringLiteral("/kept")));
    ASSERT_TRUE(select("Alpha"));
    messages.clear();
    view->onSongRemove();
    EXPECT_EQ(view->state().allRows().size(), 5u);
    EXPECT_TRUE(inDatabase("Alpha"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].startsWith(VLString("<b>The song file could not be deleted.</b>"))) << messages[1].toUtf8();
    // Rows put back unmeasured would be drawn without height: blank bands in the list.
    for (const auto& row : view->state().allRows())
        EXPECT_GT(row->height(), 0) << row->getCellText(0).toUtf8();

    messages.clear();
    view->onSongRemove(); // nothing selected
    view->onSongEdit();
    view->onSongView();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(launched.size(), 0u);
}

TEST_F(HymnariumTest, CreateImportsOnlyASavedSongAndKeepsAFailedOne)
{
    QString given;
    struct Case {
        const char* name;
        std::function<bool(const QString&)> editor;
        bool imported;
        bool kept;
    };
    const Case cases[] = {
        {"unchanged", [&](const QString& path) { given = path; return true; }, false, false},
        {"saved",
         [&](const QString& path) {
             given = path;
             writeSong(path, "Brand New", "fresh words");
             stamp(path, 1200000000);
             return true;
         },
         true, false},
        {"deleted", [&](const QString& path) { given = path; return QFile::remove(path); }, false, false},
        // A song whose id another song with other words holds is a song of its own: kept under
        // an id of its own.
        {"an id held by another song",
         [&](const QString& path) {
             given = path;
             auto files = theSongDB.files();
             const std::string uuid = files.next()->uuid().toUtf8();
             writeSong(path, "Copy Of A Song", "copied words", "C", "", uuid.c_str());
             stamp(path, 1300000000);
             return true;
         },
         true, false},
        // A file that is no song is refused, and kept.
        {"refused",
         [&](const QString& path) {
             given = path;
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) == 16;
         },
         false, true},
    };
    for (const Case& c : cases) {
        messages.clear();
        type("zz");
        editor = c.editor;
        const int files = theSongDB.fileCount();
        view->onSongCreate();
        EXPECT_EQ(theSongDB.fileCount(), files + (c.imported ? 1 : 0)) << c.name;
        EXPECT_EQ(QFile::exists(given), c.kept) << c.name;
        EXPECT_EQ(messages.size(), c.kept ? 1u : 0u) << c.name;
        if (c.kept) {
            EXPECT_NE(messages[0].toUtf8().find(given.toStdString()), std::string::npos) << "names the file";
        }
        const bool reloaded = c.imported || c.kept;
        EXPECT_EQ(view->state().filterText().isEmpty(), reloaded) << c.name;
        view->state().clearFilter();
        QFile::remove(given);
    }
    EXPECT_TRUE(inDatabase("Brand New"));
    EXPECT_TRUE(select("Brand New"));
    EXPECT_TRUE(inDatabase("Copy Of A Song"));
}

// Another program opens the database while this one takes the created song in (after it read the
// song, before its file is written into Song Files): the song was claimed first, so that program
// leaves it alone and it is imported once.
TEST_F(HymnariumTest, CreatedSongIsClaimedBeforeItIsImported)
{
    editor = [&](const QString& path) { return writeSong(path, "Taken Once", "claimed words"); };
    vell::VLAtomicFile::SystemCalls& calls = vell::VLAtomicFile::systemCalls();
    const vell::VLAtomicFile::SystemCalls system = calls;
    bool otherOpened = false;
    bool otherImported = false;
    calls.write = [&](int fd, const void* data, size_t size) -> ssize_t {
        char target[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        if (!otherOpened && ::readlink(link.c_str(), target, sizeof target - 1) > 0 &&
            std::string(target).find("/Song Files/Taken Once") != std::string::npos) {
            otherOpened = true;
            cantica::SongDatabase other;
            EXPECT_EQ(other.open(theSongDB.databaseDir()), VL_STATUS_SUCCESS);
            for (auto files = other.files(); files.hasNext();)
                otherImported = otherImported || files.next()->title() == VLString("Taken Once");
        }
        return ::write(fd, data, size);
    };
    view->onSongCreate();
    calls = system;

    EXPECT_TRUE(otherOpened);
    EXPECT_FALSE(otherImported);
    EXPECT_TRUE(inDatabase("Taken Once"));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(QDir(songFiles).entryList({QStringLiteral("Taken Once*")}, QDir::Files),
              QStringList{QStringLiteral("Taken Once.song")});
}

// A song created without a title is stored under a name a person can read.
TEST_F(HymnariumTest, CreatedSongWithoutATitleIsNamedUntitled)
{
    for (const char* lyrics : {"first untitled words", "second untitled words"}) {
        editor = [&](const QString& path) { return writeSong(path, "", lyrics); };
        view->onSongCreate();
    }
    EXPECT_TRUE(QFile::exists(songFiles + QStringLiteral("/Untitled.song")));
    EXPECT_TRUE(QFile::exists(songFiles + QStringLiteral("/Untitled 2.song")));
    EXPECT_TRUE(messages.empty());
}

// The program ends while the editor has the new song open (a stop signal ends the wait): the
// file is left to the editor, and the next open of the database takes in what it saved.
TEST_F(HymnariumTest, CreateEndedByTheProgramsEndLeavesTheNewSongToTheEditor)
{
    QString given;
    // An editor that still runs as the program ends: a process of its own holding the editor's
    // lock beside the song.
    std::unique_ptr<cantica_testing::EditLockHolder> stillOpen;
    editor = [&](const QString& path) {
        given = path;
        stillOpen = std::make_unique<cantica_testing::EditLockHolder>(trellis::toVLString(path));
        return stillOpen->holding();
    };
    view->onSongCreate();
    ASSERT_FALSE(given.isEmpty());
    EXPECT_TRUE(QFile::exists(given));
    EXPECT_EQ(theSongDB.fileCount(), 4);
    EXPECT_TRUE(messages.empty());

    ASSERT_TRUE(writeSong(given, "Saved Later", "later words"));
    stillOpen->end();
    view.reset(); // its rows are the database's texts, which the open makes anew
    ASSERT_EQ(theSongDB.open(trellis::toVLString(folder.filePath(QStringLiteral("db")))), VL_STATUS_SUCCESS);
    EXPECT_TRUE(inDatabase("Saved Later"));
    EXPECT_FALSE(QFile::exists(given));
}

TEST_F(HymnariumTest, ProgramsThatDoNotStartAreReported)
{
    editor = [](const QString&) { return false; };
    ASSERT_TRUE(select("Alpha"));
    view->onSongEdit();
    ASSERT_TRUE(select("Alpha"));
    view->onSongView();
    view->onSongCreate();
    EXPECT_EQ(launched, (std::vector<std::string>{"Versewright wait", "Lyricglass detached", "Versewright wait"}));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].toUtf8().find("song editor could not be started"), std::string::npos);
    EXPECT_NE(messages[1].toUtf8().find("song viewer could not be started"), std::string::npos);
    EXPECT_EQ(view->state().allRows().size(), 7u);
}

TEST_F(HymnariumTest, ImportsEmptyTheFilter)
{
    const QString extra = folder.filePath(QStringLiteral("extra.song"));
    ASSERT_TRUE(writeSong(extra, "Imported One", "imported words"));
    theSongDB.setImportDialogs([&](const VLString&) {
        vell::VLStringArray files;
        files.add(trellis::toVLString(extra));
        return files;
    }, [](const VLString&) { return VLString(); });
    type("zeta");
    ASSERT_TRUE(select("Zeta Hymn"));
    view->handleCommand(ID_IMPORT_FILES);
    EXPECT_TRUE(view->state().filterText().isEmpty());
    EXPECT_EQ(view->state().selection(), -1);
    EXPECT_EQ(view->state().shownCount(), 9);
    type("zeta");
    view->handleCommand(ID_IMPORT_FOLDER); // cancelled: still reloaded
    EXPECT_TRUE(view->state().filterText().isEmpty());
    theSongDB.setImportDialogs({}, {});
}

TEST(HymnariumProgram, AnswersHelp)
{
    QProcess program;
    program.start(QStringLiteral(SUITE_BIN_DIR "/Hymnarium"), {QStringLiteral("--help")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().startsWith("Usage: Hymnarium"));
}

} // namespace

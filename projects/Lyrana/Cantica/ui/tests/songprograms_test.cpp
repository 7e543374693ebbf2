// The song editor and viewer started on a song file: stand-in programs in a temporary folder
// take the place of the real ones, started by the real launcher.
#include <gtest/gtest.h>

#include <Cantica/cantica.h>
#include <Cantica/song.h>
#include <Cantica/songdatabase.h>
#include <Cantica/ui/songprograms.h>

#include <desktop/exitsignals.h>
#include <desktop/testing/qtapptest.h>
#include <vellrt/vlfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using cantica::theBaseApp;
using vell::VLString;

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SongPrograms : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString();
        // A path with a blank and a double quote must arrive as one argument.
        m_song = m_folder + "/My \"best\" song.song";
        std::ofstream(m_song) << "Amazing grace\n";
        // An old time, so that a save by the stand-in always changes it.
        struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, m_song.c_str(), old, 0), 0);
        theBaseApp.setSongProgramLauncher(
            [this](const VLString& program, const vell::VLStringArray& arguments, bool wait) {
                m_programs.push_back(program.toUtf8());
                const VLString standIn = VLString(m_folder) + VLString("/") + vell::VLFilename::getFileName(program);
                return cantica::launchSongProgram(standIn, arguments, wait);
            });
    }
    void TearDown() override { theBaseApp.setSongProgramLauncher({}); }

    // A stand-in program that writes its arguments, one a line, to "<name>.args", then runs body.
    void writeStandIn(const std::string& name, const std::string& body)
    {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n" << body << "\n";
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    }

    QTemporaryDir m_dir;
    std::string m_folder;
    std::string m_song;
    std::vector<std::string> m_programs;
};

TEST_F(SongPrograms, EditSongIsTrueOnlyWhenTheEditorSavedTheFile)
{
    const struct {
        const char* body;
        bool installed;
        bool expected;
    } cases[] = {
        {"touch \"$2\"", true, true},    // saved
        {"exit 0", true, false},         // closed without saving
        {"exit 0", false, false},        // no editor installed
    };
    for (const auto& c : cases) {
        QFile::remove(QString::fromStdString(m_folder + "/Versewright"));
        if (c.installed)
            writeStandIn("Versewright", c.body);
        EXPECT_EQ(theBaseApp.editSong(VLString(m_song)), c.expected) << c.body << " " << c.installed;
    }
    EXPECT_EQ(readAll(m_folder + "/Versewright.args"), "--exclusive\n" + m_song + "\n");
    ASSERT_FALSE(m_programs.empty());
    EXPECT_EQ(m_programs.front(), vell::VLFilename::getProgramDir().toUtf8() + "/Versewright")
        << "the editor is looked for beside the running program";
}

TEST_F(SongPrograms, ViewSongStartsTheViewerWithoutWaiting)
{
    writeStandIn("Lyricglass", "touch \"$0.done\"");
    ASSERT_TRUE(theBaseApp.viewSong(VLString(m_song)));
    const std::string done = m_folder + "/Lyricglass.done";
    EXPECT_TRUE(desktop::processEventsUntil([&] { return QFile::exists(QString::fromStdString(done)); }, 20000));
    EXPECT_EQ(readAll(m_folder + "/Lyricglass.args"), m_song + "\n");

    QFile::remove(QString::fromStdString(m_folder + "/Lyricglass"));
    EXPECT_FALSE(theBaseApp.viewSong(VLString(m_song))) << "no viewer installed";
    EXPECT_FALSE(theBaseApp.viewSong(static_cast<cantica::SongDBFileEntry*>(nullptr)));
    EXPECT_FALSE(theBaseApp.editSong(static_cast<cantica::SongDBFileEntry*>(nullptr)));
}

// The editor that is not waited for calls back once it has ended. It holds the user's song: a
// context that goes first (the Presenter's song view as the Presenter ends) leaves it running,
// and it still saves; nothing calls back then.
TEST_F(SongPrograms, AnEditorNotWaitedForOutlivesItsContext)
{
    const std::string go = m_folder + "/go";
    writeStandIn("Versewright", "while [ ! -f '" + go + "' ]; do sleep 0.05; done\necho saved >> \"$2\"");
    const VLString editor(m_folder + "/Versewright");
    int calls = 0;
    bool saved = false;
    auto finished = [&](bool wasSaved) {
        ++calls;
        saved = wasSaved;
    };
    {
        QObject context;
        ASSERT_TRUE(cantica::startSongEditor(VLString(m_song), &context, finished, editor));
        EXPECT_EQ(cantica::runningSongEditors(), 1);
        std::ofstream(go).flush();
        ASSERT_TRUE(desktop::processEventsUntil([&] { return calls > 0; }, 20000));
        EXPECT_TRUE(saved);
        EXPECT_EQ(cantica::runningSongEditors(), 0);
    }
    QFile::remove(QString::fromStdString(go));
    {
        QObject context;
        ASSERT_TRUE(cantica::startSongEditor(VLString(m_song), &context, finished, editor));
    }
    EXPECT_EQ(cantica::runningSongEditors(), 0);
    std::ofstream(go).flush();
    EXPECT_TRUE(desktop::processEventsUntil([&] { return readAll(m_song).ends_with("saved\nsaved\n"); }, 20000))
        << readAll(m_song);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(cantica::startSongEditor(VLString(m_song), nullptr, finished, VLString(m_folder + "/missing")));
}

// The program's end (a stop signal closes what runs modally) ends the wait for the editor at
// once; the editor runs on.
TEST_F(SongPrograms, TheProgramsEndEndsTheWaitAndTheEditorRunsOn)
{
    const std::string go = m_folder + "/go";
    writeStandIn("Versewright", "while [ ! -f '" + go + "' ]; do sleep 0.05; done\necho saved >> \"$2\"");
    QObject timers;
    QTimer::singleShot(100, &timers, [] { desktop::closeMenusAndDialogs(); });
    // Against a wait that the end did not end: the editor is let go later.
    QTimer::singleShot(30000, &timers, [&] { std::ofstream(go).flush(); });
    EXPECT_FALSE(theBaseApp.editSong(VLString(m_song)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(go))) << "the wait went on until the editor ended";
    std::ofstream(go).flush();
    EXPECT_TRUE(desktop::processEventsUntil([&] { return readAll(m_song).ends_with("saved\n"); }, 20000))
        << readAll(m_song);
}

TEST_F(SongPrograms, EditedDatabaseSongIsReloaded)
{
    const std::string database = m_folder + "/db";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(database + "/Song Files")));
    cantica::Song song;
    song.info().setTitle(VLString("Before"));
    ASSERT_EQ(song.saveToFile(VLString(database + "/Song Files/one.song"), 1), VL_STATUS_SUCCESS);
    song.info().setTitle(VLString("After"));
    ASSERT_EQ(song.saveToFile(VLString(m_folder + "/replacement.song"), 1), VL_STATUS_SUCCESS);
    writeStandIn("Versewright", "cp \"$(dirname \"$0\")/replacement.song\" \"$2\"");

    cantica::theSongDB.open(VLString(database));
    ASSERT_EQ(cantica::theSongDB.fileCount(), 1);
    auto files = cantica::theSongDB.files();
    cantica::SongDBFileEntry* entry = files.next();
    EXPECT_EQ(entry->title(), VLString("Before"));
    EXPECT_TRUE(theBaseApp.editSong(entry));
    EXPECT_EQ(entry->title(), VLString("After"));
    cantica::theSongDB.close();
}

} // namespace

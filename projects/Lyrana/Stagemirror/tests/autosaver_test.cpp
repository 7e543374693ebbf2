// Auto-save in a temporary folder: names from titles, numbering, each song once, kept files,
// failed saves, and files another program replaced.
#include <Stagemirror/autosaver.h>

#include <Cantica/song.h>
#include <Cantica/songline.h>
#include <Cantica/songsection.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace stagemirror;
using vell::VLString;
namespace fs = std::filesystem;

namespace {

// Checks the auto-saver by the files it leaves in a real temporary folder. song() builds a song of
// one line and no uuid, so two calls with the same title still give the saver two different songs.
// The fixture switches auto-save on and points the saver at the folder; the tests then read
// autoSaveSong's result, a path or empty when nothing was written, and call deleteAutoSavedFiles
// to see what goes and what stays. Expected names are put together from title, number and
// extension.
cantica::Song song(const char* title)
{
    cantica::Song song;
    song.info().setTitle(VLString(title));
    auto section = std::make_unique<cantica::SongSection>();
    auto line = std::make_unique<cantica::SongLine>();
    line->setText(VLString("Hallelujah"));
    section->addLine(std::move(line));
    song.addSection(std::move(section));
    return song;
}

class AutoSaverTest : public ::testing::Test {
protected:
    AutoSaverTest()
    {
        AutoSaveOptions options;
        options.autoSave = true;
        options.folder = VLString(folder.path().toStdString());
        // The tests build their expected names with getFileExtension(1), so the two numbers must
        // agree.
        options.fileType = 1;
        saver.setOptions(options);
    }
    fs::path file(const std::string& name) const { return fs::path(folder.path().toStdString()) / name; }

    // Declared before the saver so that it is destroyed after it: the folder still exists while
    // the saver goes.
    QTemporaryDir folder;
    AutoSaver saver;
};

} // namespace

TEST(AutoSaverNames, ATitleAlwaysMakesAPlainNameInTheFolder)
{
    EXPECT_EQ(AutoSaver::fileBaseForTitle(VLString("Amazing Grace")), VLString("Amazing Grace"));
    EXPECT_EQ(AutoSaver::fileBaseForTitle(VLString("")), VLString("Song"));
    EXPECT_EQ(AutoSaver::fileBaseForTitle(VLString("a/b\\c")), VLString("a_b_c"));
    EXPECT_EQ(AutoSaver::fileBaseForTitle(VLString(".hidden")), VLString("hidden"));
    // Only the properties of a usable name are checked here, not the exact spelling: not empty, no
    // separator, no double dot, no leading dot, no control characters.
    for (const char* hostile : {"../../etc/passwd", "..", "x\ny\r\x01", "/abs/path", "a..b", " . /..", "..."}) {
        const std::string base = AutoSaver::fileBaseForTitle(VLString(hostile)).toUtf8();
        EXPECT_FALSE(base.empty()) << hostile;
        EXPECT_EQ(base.find('/'), std::string::npos) << hostile;
        EXPECT_EQ(base.find(".."), std::string::npos) << hostile;
        EXPECT_NE(base.front(), '.') << hostile;
        // Where char is signed, a UTF-8 byte from 0x80 up would be negative and fail the
        // comparison without the cast.
        for (char c : base)
            EXPECT_GE(static_cast<unsigned char>(c), 0x20) << hostile;
    }
}

TEST_F(AutoSaverTest, SongsOfOneTitleAreNumberedAndEachIsSavedOnce)
{
    const VLString extension = cantica::Song::getFileExtension(1);
    cantica::Song first = song("Holy"), second = song("Holy");
    ASSERT_FALSE(first.hasUUID());
    EXPECT_FALSE(saver.autoSaveSong(first).isEmpty());
    EXPECT_TRUE(first.hasUUID()) << "a song without uuid gets one before it is saved";
    // The first save gave the caller's object its uuid, which is why the second call can recognise
    // it. The empty result means nothing was written.
    EXPECT_TRUE(saver.autoSaveSong(first).isEmpty()) << "the same song is recognised by its uuid";
    // The title is the same but the uuid is not, so this song is saved too. The first file has no
    // number and the second gets 2.
    EXPECT_FALSE(saver.autoSaveSong(second).isEmpty());
    EXPECT_TRUE(fs::exists(file("Holy" + extension.toUtf8())));
    EXPECT_TRUE(fs::exists(file("Holy2" + extension.toUtf8())));
    cantica::Song hostile = song("../escape");
    const std::string path = saver.autoSaveSong(hostile).toUtf8();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder.path().toStdString()));

    saver.deleteAutoSavedFiles();
    EXPECT_FALSE(fs::exists(file("Holy" + extension.toUtf8())));
    EXPECT_FALSE(fs::exists(file("Holy2" + extension.toUtf8())));
    EXPECT_EQ(saver.savedCount(), 0u);
}

// Two followers auto-save songs of one title into one folder at once (two processes): every
// song keeps a file of its own, none is written over by the other's.
TEST_F(AutoSaverTest, FollowersSavingOneTitleAtOnceKeepEverySong)
{
    constexpr int kFollowers = 2;
    constexpr int kSongsEach = 20;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> followers;
    for (int follower = 0; follower < kFollowers; ++follower) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            // The read returns only when no process holds the write end any more. That is why each
            // child closes its own copy first and the parent closes its copy after the last fork.
            char start = 0;
            (void)!::read(go[0], &start, 1); // all start together when the pipe closes
            // A saver of the child's own starts with no records, as in a separately started
            // program; only the options are taken over.
            AutoSaver own;
            own.setOptions(saver.options());
            for (int n = 0; n < kSongsEach; ++n) {
                cantica::Song holy = song("Holy");
                // The author is different for each of the 40 songs, so a file written over by
                // another shows up as a missing author.
                holy.info().setAuthor(VLString::format("follower %d song %d", follower, n));
                // A failure travels to the parent as the exit status, since a gtest failure
                // recorded in the child would be lost. _exit also skips the destructors, which
                // would otherwise remove the shared folder under the other processes.
                if (own.autoSaveSong(holy).isEmpty())
                    ::_exit(1);
            }
            ::_exit(0); // the files stay: the program keeps them while it runs
        }
        followers.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    // Both children must have ended before the files are counted.
    for (const pid_t follower : followers) {
        int status = 0;
        ASSERT_EQ(::waitpid(follower, &status, 0), follower);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::set<std::string> authors;
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path().toStdString())) {
        cantica::Song saved;
        // Loading each file also shows that it was written completely enough to be read back.
        ASSERT_EQ(saved.loadFromFile(VLString(entry.path().string())), VL_STATUS_SUCCESS) << entry.path();
        authors.insert(saved.info().author().toUtf8());
        ++files;
    }
    EXPECT_EQ(files, kFollowers * kSongsEach);
    // 40 files alone could include one song twice and another not at all; 40 different authors
    // rule that out.
    EXPECT_EQ(authors.size(), static_cast<size_t>(kFollowers * kSongsEach));
}

TEST_F(AutoSaverTest, KeptFilesStayAndLaterSavesNumberPastThem)
{
    AutoSaveOptions options = saver.options();
    options.keepFiles = true;
    saver.setOptions(options);
    cantica::Song holy = song("Holy");
    saver.autoSaveSong(holy);
    saver.deleteAutoSavedFiles();
    const std::string extension = cantica::Song::getFileExtension(1).toUtf8();
    EXPECT_TRUE(fs::exists(file("Holy" + extension)));
    EXPECT_EQ(saver.savedCount(), 0u) << "forgotten";
    // The song still has its uuid, but the saver has forgotten it and so saves it again. The kept
    // file holds the plain name, which leaves "Holy2".
    EXPECT_EQ(fs::path(saver.autoSaveSong(holy).toUtf8()).filename(), "Holy2" + extension);
}

TEST_F(AutoSaverTest, OnlyFilesItWroteAndNobodyChangedAreDeleted)
{
    const std::string extension = cantica::Song::getFileExtension(1).toUtf8();
    cantica::Song mine = song("Mine"), theirs = song("Theirs");
    saver.autoSaveSong(mine);
    const fs::path replaced = saver.autoSaveSong(theirs).toUtf8();
    // Another program puts its own file where ours was.
    fs::remove(replaced);
    // The temporary stream is closed at the end of this statement, so the new content is on disk
    // before the deletion looks at the file.
    std::ofstream(replaced) << "somebody else's file";
    saver.deleteAutoSavedFiles();
    EXPECT_FALSE(fs::exists(file("Mine" + extension)));
    EXPECT_TRUE(fs::exists(replaced));

    if (::geteuid() != 0) { // the superuser writes into read-only folders
        // Without write permission on the folder no file can be created in it, which forces the
        // save to fail.
        fs::permissions(folder.path().toStdString(), fs::perms::owner_read | fs::perms::owner_exec);
        cantica::Song refused = song("Refused");
        EXPECT_TRUE(saver.autoSaveSong(refused).isEmpty());
        // Zero also shows that the record of the replaced file was dropped, although the file
        // itself stayed.
        EXPECT_EQ(saver.savedCount(), 0u) << "a failed save records nothing";
        // Gives the permissions back so that the temporary folder can be removed.
        fs::permissions(folder.path().toStdString(), fs::perms::owner_all);
    }
}

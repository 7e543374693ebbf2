// New songs taken into the song database exactly once: by several programs at once, after a
// program was killed while it took them in, and from claims of programs that are gone.
#include <gtest/gtest.h>

#include <Cantica/songdatabase.h>

#include "editlockholder.h"
#include "songdbtesthelpers.h"
#include "../../../../platform/vellrt/tests/atomicfilefaults.h"

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlholder.h>
#include <vellrt/vlprocess.h>
#include <vellrt/vltime.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace cantica;
using namespace songtest;
using vell::VLString;

namespace {

namespace fs = std::filesystem;

// The songs of a database's Song Files folder by UUID: how many files hold each.
std::map<std::string, int> songFilesByUuidIn(const VLString& databaseDir)
{
    std::map<std::string, int> found;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(databaseDir.toUtf8()) / "Song Files", error)) {
        Song song;
        if (song.loadFromFile(VLString(entry.path().string())) == VL_STATUS_SUCCESS)
            ++found[song.uuid().toUtf8()];
    }
    return found;
}

class NewSongsTest : public ::testing::Test {
protected:
    VLString newSongs() const { return vell::VLFilename::concatPaths(folder.databaseDir(), "New Songs"); }
    VLString newSongPath(const std::string& name) const { return vell::VLFilename::concatPaths(newSongs(), VLString(name)); }

    // Saves a song as the editor leaves it in the New Songs folder.
    void leaveNewSong(const std::string& name, Song song) const
    {
        fs::create_directories(newSongs().toUtf8());
        ASSERT_EQ(song.saveToFile(newSongPath(name), kSongFileSong), VL_STATUS_SUCCESS);
    }

    // A claim folder in New Songs with the holder record given (none when empty) and songs.
    VLString leaveClaim(const std::string& name, const std::string& record) const
    {
        const VLString claim = newSongPath(name);
        fs::create_directories(claim.toUtf8());
        if (!record.empty())
            writeBytes(vell::VLFilename::concatPaths(claim, "holder"), record);
        return claim;
    }

    // What New Songs holds: every name, claim folders and what is in them included.
    std::vector<std::string> newSongsLeft() const
    {
        std::vector<std::string> left;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(newSongs().toUtf8(), error))
            left.push_back(entry.path().lexically_relative(newSongs().toUtf8()).string());
        std::sort(left.begin(), left.end());
        return left;
    }

    // The Song Files folder's songs by UUID: how many files hold each.
    std::map<std::string, int> songFilesByUuid() const { return songFilesByUuidIn(folder.databaseDir()); }

    SongDBFolder folder;
};

// A record of a holder, as VLHolder writes it.
std::string holderRecord(const std::string& host, pid_t pid, uint64_t started, int64_t ageSeconds)
{
    return "user=ann\nhost=" + host + "\npid=" + std::to_string(pid) + "\nstarted=" + std::to_string(started) +
           "\nsince=" + std::to_string(vell::VLTime::now().seconds() - ageSeconds) + "\n";
}

// Runs each program in a process of its own, all starting at the same instant (they wait on one
// pipe that closes at once for all); their ids. A program's result is its process's exit code.
std::vector<pid_t> runInProcessesAtOnce(const std::vector<std::function<int()>>& programs)
{
    int go[2];
    if (::pipe(go) != 0)
        return {};
    std::vector<pid_t> children;
    for (const std::function<int()>& program : programs) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(go[1]);
            char start = 0;
            (void)!::read(go[0], &start, 1);
            // Ended as a program ends, without the tests' exit handlers.
            ::_exit(program());
        }
        if (child > 0)
            children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    return children;
}

// A program that opens the database (and so takes in the new songs left): 0 when it opened.
std::function<int()> opener(const VLString& databaseDir)
{
    return [databaseDir] {
        SongDatabase database;
        return database.open(databaseDir) == VL_STATUS_SUCCESS ? 0 : 1;
    };
}

// Starts count processes that each open the database at the same instant; their ids.
std::vector<pid_t> openInProcessesAtOnce(int count, const VLString& databaseDir)
{
    return runInProcessesAtOnce(std::vector<std::function<int()>>(static_cast<size_t>(count), opener(databaseDir)));
}

int exitCodeOf(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Songs whose titles come in pairs (a hymn typed twice, one song added on two computers), each
// with a UUID and words of its own.
std::vector<std::pair<std::string, Song>> pairedSongs(int round, int count)
{
    std::vector<std::pair<std::string, Song>> songs;
    for (int i = 0; i < count; ++i) {
        const std::string words = "round " + std::to_string(round) + " song " + std::to_string(i);
        const VLString uuid = VLString::format("%08d-0000-4000-8000-%012d", round, i);
        songs.emplace_back("new-" + std::to_string(round) + "-" + std::to_string(i) + ".song",
                           tinySong(VLString::format("Hymn %d", i / 2), {words.c_str()}, uuid));
    }
    return songs;
}

// Three programs open the database at once while New Songs holds songs whose titles come in
// pairs: each song reaches Song Files once, under a name of its own, and nothing stays behind.
TEST_F(NewSongsTest, ProgramsAtOnceTakeInEverySongOnce)
{
    std::set<std::string> expected;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (auto& [name, song] : pairedSongs(round, 20)) {
            expected.insert(song.uuid().toUtf8());
            leaveNewSong(name, song);
        }
        for (const pid_t child : openInProcessesAtOnce(3, folder.databaseDir()))
            EXPECT_EQ(exitCodeOf(child), 0);

        const std::map<std::string, int> found = songFilesByUuid();
        EXPECT_EQ(found.size(), expected.size());
        for (const std::string& uuid : expected)
            EXPECT_EQ(found.count(uuid) ? found.at(uuid) : 0, 1) << uuid;
        EXPECT_EQ(newSongsLeft(), std::vector<std::string>{});
    }
    SongDatabase database;
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_EQ(database.fileCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < 10; ++i) { // each title's pair under two names in every round
        EXPECT_NE(database.findEntryByFilename(VLString::format("Hymn %d.song", i)), nullptr);
        EXPECT_NE(database.findEntryByFilename(VLString::format("Hymn %d 6.song", i)), nullptr);
    }
}

// A program killed at any moment while it takes new songs in: the next open takes in every
// song exactly once, those the killed one wrote already included, and leaves nothing behind.
TEST_F(NewSongsTest, ProgramKilledWhileTakingInLosesNoSongAndDoublesNone)
{
    std::mt19937 random(19);
    std::set<std::string> expected;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (auto& [name, song] : pairedSongs(round, 30)) {
            expected.insert(song.uuid().toUtf8());
            leaveNewSong(name, song);
        }
        const std::vector<pid_t> children = openInProcessesAtOnce(1, folder.databaseDir());
        ASSERT_EQ(children.size(), 1u);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 600));
        ::kill(children[0], SIGKILL);
        exitCodeOf(children[0]);

        SongDatabase database;
        ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        EXPECT_EQ(database.fileCount(), static_cast<int>(expected.size()));
        const std::map<std::string, int> found = songFilesByUuid();
        EXPECT_EQ(found.size(), expected.size());
        for (const std::string& uuid : expected)
            EXPECT_EQ(found.count(uuid) ? found.at(uuid) : 0, 1) << uuid;
        EXPECT_EQ(newSongsLeft(), std::vector<std::string>{});
    }
}

// The songs of the database by title: how many entries have each, and their first lines.
std::map<std::string, std::vector<std::string>> firstLinesByTitle(SongDatabase& database)
{
    std::map<std::string, std::vector<std::string>> found;
    for (auto files = database.files(); files.hasNext();) {
        SongDBFileEntry* entry = files.next();
        const SongRef song = entry->song();
        found[entry->title().toUtf8()].push_back(song ? song->getSection(0)->getLine(0)->text().toUtf8() : "?");
    }
    return found;
}

// Claims left in New Songs: those whose holder is gone are taken in (a song that reached Song
// Files before its program ended is not imported again; one whose UUID a song with other words
// holds is kept as a song of its own); a live holder's claim is left alone.
TEST_F(NewSongsTest, ClaimsOfHoldersThatAreGoneAreTakenInOnce)
{
    folder.writeSong("Done.song", tinySong("Done", {"written before the end"}, "d0d0d0d0-0000-4000-8000-000000000001"));
    folder.writeSong("Kept.song", tinySong("Kept", {"the first words"}, "d0d0d0d0-0000-4000-8000-000000000002"));
    const std::string host = vell::VLHolder::thisHost().toUtf8();
    const std::string hostInNames = vell::VLFilename::makeSafeFileName(VLString(host), "host").toUtf8();
    const pid_t ended = atomicfaults::endedProcessId();
    ASSERT_GT(ended, 0);
    // A live holder: a process of its own, ended with the test however it ends.
    struct LiveProcess {
        vell::VLProcess process;
        ~LiveProcess()
        {
            process.terminate(true);
            process.wait();
        }
    } holder;
    vell::VLProcess& live = holder.process;
    vell::VLStringArray arguments;
    arguments.add(VLString("-c"));
    arguments.add(VLString("exec sleep 600"));
    ASSERT_EQ(live.start(VLString("/bin/sh"), arguments), VL_STATUS_SUCCESS);
    const uint64_t liveStart = vell::VLHolder::processStartOf(live.pid());
    ASSERT_NE(liveStart, 0u);

    const struct {
        std::string claim;
        std::string record; // none: the earlier form, or a claim being made
        const char* title;
        const char* words;
        const char* uuid;
        bool takenIn;
    } cases[] = {
        {".taking-gone-1", holderRecord(host, ended, 1, 5), "Done", "written before the end",
         "d0d0d0d0-0000-4000-8000-000000000001", false},
        {".taking-gone-2", holderRecord(host, ended, 1, 5), "Kept", "other words", "d0d0d0d0-0000-4000-8000-000000000002",
         true},
        {".taking-gone-3", holderRecord(host, ended, 1, 5), "Fresh", "fresh", "d0d0d0d0-0000-4000-8000-000000000003", true},
        {".taking-" + std::to_string(ended), "", "Earlier", "earlier form", "d0d0d0d0-0000-4000-8000-000000000004", true},
        // Its maker was killed before it wrote the record.
        {".taking-" + hostInNames + "-" + std::to_string(ended) + "-0", "", "Unrecorded", "no record",
         "d0d0d0d0-0000-4000-8000-000000000009", true},
        {".taking-being-made", "", "Made", "being made", "d0d0d0d0-0000-4000-8000-000000000005", false},
        {".taking-live", holderRecord(host, live.pid(), liveStart, 86400), "Live", "live",
         "d0d0d0d0-0000-4000-8000-000000000006", false},
        {".taking-far-recent", holderRecord("choir-loft", 4242, 7, 60), "Far", "far", "d0d0d0d0-0000-4000-8000-000000000007",
         false},
        {".taking-far-old", holderRecord("choir-loft", 4242, 7, 3600), "Far Old", "far old",
         "d0d0d0d0-0000-4000-8000-000000000008", true},
    };
    for (const auto& test : cases) {
        const VLString claim = leaveClaim(test.claim, test.record);
        ASSERT_EQ(tinySong(test.title, {test.words}, test.uuid)
                      .saveToFile(vell::VLFilename::concatPaths(claim, "tmp1234.song"), kSongFileSong),
                  VL_STATUS_SUCCESS);
    }

    SongDatabase database;
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    std::map<std::string, std::vector<std::string>> found = firstLinesByTitle(database);
    EXPECT_EQ(found["Done"], std::vector<std::string>{"written before the end"});
    std::sort(found["Kept"].begin(), found["Kept"].end());
    EXPECT_EQ(found["Kept"], (std::vector<std::string>{"other words", "the first words"}));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.claim);
        if (std::string(test.title) != "Done" && std::string(test.title) != "Kept") {
            EXPECT_EQ(found.count(test.title), test.takenIn ? 1u : 0u);
        }
        EXPECT_EQ(fs::exists((newSongs().toUtf8() + "/" + test.claim + "/tmp1234.song")), !test.takenIn &&
                                                                                              std::string(test.title) != "Done");
    }
    EXPECT_EQ(newSongsLeft(), (std::vector<std::string>{".taking-being-made", ".taking-being-made/tmp1234.song",
                                                        ".taking-far-recent", ".taking-far-recent/holder",
                                                        ".taking-far-recent/tmp1234.song", ".taking-live",
                                                        ".taking-live/holder", ".taking-live/tmp1234.song"}));
    database.close();

    // Once its holder has ended, the live one's claim is taken in too.
    live.terminate(true);
    live.wait();
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_NE(database.findEntryByFilename(VLString("Live.song")), nullptr);
    EXPECT_FALSE(fs::exists(newSongs().toUtf8() + "/.taking-live"));
}

// Another program writes a song under the name this one chose, after it chose it and before its
// own write ends (the moment two programs that take in songs of one title meet): neither song
// replaces the other, for a new song and for an import alike.
TEST_F(NewSongsTest, SongWrittenUnderTheSameNameMeanwhileIsNeverReplaced)
{
    SongDatabase database;
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    const std::string others = tinySong("Morning Light", {"the other program's words"}, "b0b0b0b0-0000-4000-8000-000000000001")
                                   .saveToText(kSongFileSong, XmlProlog::write)
                                   .toUtf8();
    const struct {
        const char* what;
        std::function<SongDBFileEntry*(const VLString& path)> takeIn;
    } paths[] = {
        {"new song", [&](const VLString& path) { return database.takeInNewSong(path, IndexWrite::now); }},
        {"import", [&](const VLString& path) { return database.importFile(path, IndexWrite::now, ImportName::fromTitle); }},
    };
    int round = 0;
    for (const auto& test : paths) {
        SCOPED_TRACE(test.what);
        const std::string name = "tmpMine" + std::to_string(round) + ".song";
        leaveNewSong(name, tinySong("Morning Light", {"my words"}, VLString::format("b1b1b1b1-0000-4000-8000-%012d", round)));
        const VLString taken = folder.songFile(round == 0 ? "Morning Light.song" : "Morning Light 3.song");
        ++round;

        vell::VLAtomicFile::SystemCalls& calls = vell::VLAtomicFile::systemCalls();
        const vell::VLAtomicFile::SystemCalls system = calls;
        bool written = false;
        calls.write = [&](int fd, const void* data, size_t size) -> ssize_t {
            char target[4096] = {};
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            if (!written && ::readlink(link.c_str(), target, sizeof target - 1) > 0 &&
                std::string(target).find("/Song Files/") != std::string::npos) {
                written = true;
                writeBytes(taken, others);
            }
            return ::write(fd, data, size);
        };
        const SongDBFileEntry* entry = test.takeIn(newSongPath(name));
        calls = system;

        ASSERT_TRUE(written);
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry->path(), taken);
        EXPECT_EQ(readBytes(taken), others);
        Song mine;
        ASSERT_EQ(mine.loadFromFile(entry->path()), VL_STATUS_SUCCESS);
        EXPECT_EQ(mine.getSection(0)->getLine(0)->text(), VLString("my words"));
    }
}

// An untitled new song is named so that a person can read it, not after the editor's file.
TEST_F(NewSongsTest, UntitledNewSongsAreNamedUntitled)
{
    leaveNewSong("tmpA1b2C3.song", tinySong(VLString(), {"a first line"}, "e0e0e0e0-0000-4000-8000-000000000001"));
    leaveNewSong("tmpD4e5F6.song", tinySong(VLString(), {"another first line"}, "e0e0e0e0-0000-4000-8000-000000000002"));
    SongDatabase database;
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_NE(database.findEntryByFilename(VLString("Untitled.song")), nullptr);
    EXPECT_NE(database.findEntryByFilename(VLString("Untitled 2.song")), nullptr);
    EXPECT_EQ(database.fileCount(), 2);
}

// A new song that the database cannot take stays where it is, with a line in the log: a file
// that is no song, and a song that cannot be written because the disk is full. Nothing of the
// claim stays behind.
TEST_F(NewSongsTest, NewSongThatIsRefusedKeepsItsFile)
{
    fs::create_directories(newSongs().toUtf8());
    const std::string notASong("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    writeBytes(newSongPath("tmpPicture.song"), notASong);
    leaveNewSong("tmpFull.song", tinySong("Full Disk", {"words to keep"}, "f0f0f0f0-0000-4000-8000-000000000001"));
    const std::string song = readBytes(newSongPath("tmpFull.song"));

    // The disk is full for Song Files only: the claim's own record is written.
    vell::VLAtomicFile::SystemCalls& calls = vell::VLAtomicFile::systemCalls();
    const vell::VLAtomicFile::SystemCalls system = calls;
    calls.write = [](int fd, const void* data, size_t size) -> ssize_t {
        char target[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target).find("/Song Files/") != std::string::npos) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    };
    LogCapture log;
    SongDatabase database;
    database.open(folder.databaseDir());
    calls = system;

    EXPECT_EQ(database.fileCount(), 0);
    EXPECT_EQ(readBytes(newSongPath("tmpPicture.song")), notASong);
    EXPECT_EQ(readBytes(newSongPath("tmpFull.song")), song);
    EXPECT_EQ(newSongsLeft(), (std::vector<std::string>{"tmpFull.song", "tmpPicture.song"}));
    EXPECT_TRUE(atomicfaults::temporaryFilesIn(folder.songFile("")).empty());
    const std::string logged = log.text();
    EXPECT_NE(logged.find("the new song \"tmpPicture.song\""), std::string::npos) << logged;
    EXPECT_NE(logged.find("the new song \"tmpFull.song\""), std::string::npos) << logged;

    // With room again, the song is taken in.
    database.close();
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_NE(database.findEntryByFilename(VLString("Full Disk.song")), nullptr);
    EXPECT_EQ(newSongsLeft(), std::vector<std::string>{"tmpPicture.song"});
}

// Two programs that take one new song in at once (the one that started the editor, and
// another opening the database): one imports it, the other finds it claimed.
TEST_F(NewSongsTest, TwoProgramsNeverBothImportOneNewSong)
{
    SongDatabase database;
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = "tmpRace" + std::to_string(round) + ".song";
        const VLString uuid = VLString::format("c0c0c0c0-0000-4000-8000-%012d", round);
        leaveNewSong(name, tinySong(VLString::format("Race %d", round), {"one song"}, uuid));

        const std::vector<pid_t> other = openInProcessesAtOnce(1, folder.databaseDir());
        database.takeInNewSong(newSongPath(name), IndexWrite::now);
        ASSERT_EQ(other.size(), 1u);
        EXPECT_EQ(exitCodeOf(other[0]), 0);
        EXPECT_EQ(songFilesByUuid()[uuid.toUtf8()], 1);
        EXPECT_EQ(newSongsLeft(), std::vector<std::string>{});
    }
}

// Editors killed while they had new songs open leave their locks beside the drafts: a lock goes
// with its draft when the draft is taken in, and one whose draft was taken in before goes at the
// next open. A live editor's lock and draft stay.
TEST_F(NewSongsTest, LocksOfKilledEditorsGoWithTheirDrafts)
{
    leaveNewSong("tmpKilled.song", tinySong(VLString("Killed"), {"kept words"}));
    leaveNewSong("tmpLive.song", tinySong(VLString("Live"), {"still typed"}));
    {
        cantica_testing::EditLockHolder killed(newSongPath("tmpKilled.song"));
        cantica_testing::EditLockHolder killedEarlier(newSongPath("tmpTakenBefore.song"));
        ASSERT_TRUE(killed.holding() && killedEarlier.holding());
    }
    cantica_testing::EditLockHolder live(newSongPath("tmpLive.song"));
    ASSERT_TRUE(live.holding());

    SongDatabase database;
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_NE(database.findEntryByFilename(VLString("Killed.song")), nullptr);
    EXPECT_EQ(newSongsLeft(), (std::vector<std::string>{".tmpLive.song.editing", "tmpLive.song"}));
}

// Runs as on a file system that cannot refuse a rename (most network file systems: a rename that
// must not replace is a link and a removal there), with removals that take the given time, while
// it lives. Processes started meanwhile run so too.
class WithoutNoReplaceRenames {
public:
    explicit WithoutNoReplaceRenames(std::chrono::microseconds removal = {}) : m_system(vell::VLAtomicFile::systemCalls())
    {
        vell::VLAtomicFile::SystemCalls& calls = vell::VLAtomicFile::systemCalls();
        calls.renameNoReplace = vell::VLAtomicFile::moveByLinking;
        if (removal.count() > 0)
            calls.unlink = [removal](const char* path) {
                std::this_thread::sleep_for(removal);
                return ::unlink(path);
            };
    }
    ~WithoutNoReplaceRenames() { vell::VLAtomicFile::systemCalls() = m_system; }
    WithoutNoReplaceRenames(const WithoutNoReplaceRenames&) = delete;
    WithoutNoReplaceRenames& operator=(const WithoutNoReplaceRenames&) = delete;

private:
    vell::VLAtomicFile::SystemCalls m_system;
};

// Three programs open the database at once while a fourth saves a new song of its own under the
// name of a new song the moment that name is free (as the editor of another computer may): the
// newcomer is never removed, and the song that was there is taken in once. Rounds, as the
// programs meet in another order each time.
void takeInWhileANewcomerTakesTheFreedName(const VLString& databaseDir, int rounds)
{
    const fs::path newSongs = fs::path(databaseDir.toUtf8()) / "New Songs";
    fs::create_directories(newSongs);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path name = newSongs / ("tmpFreed" + std::to_string(round) + ".song");
        const VLString first = VLString::format("a0a0a0a0-0000-4000-8000-%012d", round);
        const VLString newcomer = VLString::format("a1a1a1a1-0000-4000-8000-%012d", round);
        ASSERT_EQ(tinySong(VLString::format("First %d", round), {"the first song"}, first)
                      .saveToFile(VLString(name.string()), kSongFileSong),
                  VL_STATUS_SUCCESS);
        // The newcomer is written whole beforehand and given the name by a link, which never
        // replaces: it is the only file that ever has that name after the first song.
        const fs::path written = fs::path(databaseDir.toUtf8()) / "newcomer.part";
        fs::remove(written);
        ASSERT_EQ(tinySong(VLString::format("Newcomer %d", round), {"saved meanwhile"}, newcomer)
                      .saveToFile(VLString(written.string()), kSongFileSong),
                  VL_STATUS_SUCCESS);
        const std::string newcomerBytes = readBytes(VLString(written.string()));
        struct stat firstFile {};
        ASSERT_EQ(::lstat(name.c_str(), &firstFile), 0);

        const auto saver = [&]() -> int {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < limit) {
                struct stat now {};
                if (::lstat(name.c_str(), &now) == 0 && now.st_ino == firstFile.st_ino)
                    continue;
                if (::link(written.c_str(), name.c_str()) == 0)
                    return 0;
                if (errno != EEXIST)
                    return 2;
            }
            return 1;
        };
        std::vector<std::function<int()>> programs(3, opener(databaseDir));
        programs.push_back(saver);
        const std::vector<pid_t> children = runInProcessesAtOnce(programs);
        ASSERT_EQ(children.size(), 4u);
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(exitCodeOf(children[i]), 0) << (i < 3 ? "a program that took songs in" : "the newcomer's saver");

        std::map<std::string, int> found = songFilesByUuidIn(databaseDir);
        EXPECT_EQ(found[first.toUtf8()], 1) << "the first song is taken in once";
        // The newcomer is taken in (by a program that looked at the name after it was saved) or
        // is still in New Songs, whole: never gone.
        std::error_code error;
        const bool waiting = fs::exists(name, error) && readBytes(VLString(name.string())) == newcomerBytes;
        EXPECT_EQ(found[newcomer.toUtf8()] + (waiting ? 1 : 0), 1) << "the newcomer is kept, once";
        fs::remove(name, error);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(newSongs, error))
            ADD_FAILURE() << "left in New Songs: " << entry.path().lexically_relative(newSongs).string();
        if (::testing::Test::HasFailure())
            return;
    }
}

// On a file system that cannot refuse a rename, whose removals are slow (3 ms, as over a
// network), the moment between a mover's look at a name and a removal is wide.
TEST_F(NewSongsTest, TakingInWithoutNoReplaceRenamesNeverRemovesANewcomerUnderTheFreedName)
{
    WithoutNoReplaceRenames fileSystem(std::chrono::milliseconds(3));
    takeInWhileANewcomerTakesTheFreedName(folder.databaseDir(), 12);
}

// A folder of a FUSE file system that cannot refuse a rename (bindfs: it refuses the flag
// RENAME_NOREPLACE with EINVAL) mounted over another folder while it lives: none when this
// machine cannot mount one (no /dev/fuse, no bindfs, no permission), with why.
class BindMount {
public:
    BindMount(const fs::path& under, const fs::path& at) : m_at(at)
    {
        fs::create_directories(under);
        fs::create_directories(at);
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            m_whyNot = "/dev/fuse cannot be opened here";
            return;
        }
        if (std::system(("bindfs --no-allow-other '" + under.string() + "' '" + at.string() + "' 2>/dev/null").c_str()) != 0) {
            m_whyNot = "bindfs is not installed or cannot mount here (scripts/setup installs it)";
            return;
        }
        m_mounted = true;
        const std::string probe = (at / "probe").string();
        writeBytes(VLString(probe), "probe");
        const int refused = ::renameat2(AT_FDCWD, probe.c_str(), AT_FDCWD, (at / "probe2").c_str(), RENAME_NOREPLACE);
        if (refused == 0 || errno != EINVAL)
            m_whyNot = "this bindfs renames without replacing: it is no file system without such renames";
        fs::remove(at / "probe");
        fs::remove(at / "probe2");
    }
    ~BindMount()
    {
        if (!m_mounted)
            return;
        // The mount goes in every case; busy only for a moment after the last file closed.
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (std::system(("fusermount -u '" + m_at.string() + "' 2>/dev/null || umount '" + m_at.string() + "' 2>/dev/null").c_str()) == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        (void)!std::system(("umount -l '" + m_at.string() + "'").c_str());
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    // Empty when the folder is mounted and cannot refuse a rename.
    const std::string& whyNot() const noexcept { return m_whyNot; }

private:
    fs::path m_at;
    bool m_mounted = false;
    std::string m_whyNot;
};

// The same on a real file system without no-replace renames, with no delay of its own.
TEST_F(NewSongsTest, TakingInOnAFuseFileSystemWithoutNoReplaceRenamesNeverRemovesANewcomer)
{
    const BindMount mount(folder.path() / "under", folder.path() / "mounted");
    if (!mount.whyNot().empty())
        GTEST_SKIP() << "no FUSE file system without no-replace renames: " << mount.whyNot();
    const fs::path database = folder.path() / "mounted" / "Song Database";
    fs::create_directories(database / "Song Files");
    takeInWhileANewcomerTakesTheFreedName(VLString(database.string()), 12);
}

// On a file system that cannot refuse a rename, a program holds still in the middle of claiming
// a new song (after its first step, whatever that is: the link or the rename): then it goes on
// while another program opens the database, or it is killed and two programs open the database
// at once. Either way the song is taken in once and nothing stays behind.
TEST_F(NewSongsTest, ProgramHeldOrKilledWhileClaimingASongLeavesItTakenInOnce)
{
    const struct {
        const char* what;
        bool killed;
        int rounds;
    } cases[] = {{"goes on", false, 2}, {"killed", true, 16}};
    int round = 0;
    for (const auto& test : cases) {
        for (int i = 0; i < test.rounds; ++i, ++round) {
            SCOPED_TRACE(std::string(test.what) + ", round " + std::to_string(round));
            const std::string name = "tmpClaimed" + std::to_string(round) + ".song";
            const VLString uuid = VLString::format("d0d0d0d0-0000-4000-8000-%012d", round);
            leaveNewSong(name, tinySong(VLString::format("Claimed %d", round), {"one song"}, uuid));

            WithoutNoReplaceRenames fileSystem;
            int held[2], goOn[2];
            ASSERT_EQ(::pipe(held), 0);
            ASSERT_EQ(::pipe(goOn), 0);
            const pid_t first = ::fork();
            ASSERT_GE(first, 0);
            if (first == 0) {
                ::close(held[0]);
                ::close(goOn[1]);
                const auto holdStill = [&](int result, const char* from) {
                    const std::string source(from);
                    if (result == 0 && source.ends_with(name) && source.find("/.taking-") == std::string::npos) {
                        char byte = 1;
                        (void)!::write(held[1], &byte, 1);
                        (void)!::read(goOn[0], &byte, 1);
                    }
                    return result;
                };
                vell::VLAtomicFile::SystemCalls& calls = vell::VLAtomicFile::systemCalls();
                calls.link = [&](const char* from, const char* to) { return holdStill(::link(from, to), from); };
                calls.rename = [&](const char* from, const char* to) { return holdStill(::rename(from, to), from); };
                SongDatabase database;
                ::_exit(database.open(folder.databaseDir()) == VL_STATUS_SUCCESS ? 0 : 1);
            }
            ::close(held[1]);
            ::close(goOn[0]);
            char byte = 0;
            ASSERT_EQ(::read(held[0], &byte, 1), 1) << "the first program never claimed the song";
            if (test.killed) {
                ::kill(first, SIGKILL);
                exitCodeOf(first);
                for (const pid_t other : openInProcessesAtOnce(2, folder.databaseDir()))
                    EXPECT_EQ(exitCodeOf(other), 0);
            } else {
                for (const pid_t other : openInProcessesAtOnce(1, folder.databaseDir()))
                    EXPECT_EQ(exitCodeOf(other), 0);
                (void)!::write(goOn[1], &byte, 1);
                EXPECT_EQ(exitCodeOf(first), 0);
            }
            ::close(held[0]);
            ::close(goOn[1]);

            EXPECT_EQ(songFilesByUuid()[uuid.toUtf8()], 1);
            EXPECT_EQ(newSongsLeft(), std::vector<std::string>{});
            if (HasFailure())
                return;
        }
    }
}

// What killed programs leave, found by two programs that open the database at once: a song
// under two names, in New Songs and in a dead program's claim (a program killed while it gave a
// song back by linking, where a rename cannot refuse), and a dead claim that a program killed in
// turn had taken over whole into its own. Each song is taken in once and nothing stays behind.
TEST_F(NewSongsTest, WhatKilledProgramsLeftIsTakenInOnceByProgramsAtOnce)
{
    const pid_t ended = atomicfaults::endedProcessId();
    ASSERT_GT(ended, 0);
    const std::string record = holderRecord(vell::VLHolder::thisHost().toUtf8(), ended, 1, 5);
    const struct {
        const char* what;
        std::function<void(const std::string& name, const VLString& claim)> leave;
    } cases[] = {
        {"given back by linking",
         [&](const std::string& name, const VLString& claim) {
             ASSERT_EQ(::link(newSongPath(name).toUtf8().c_str(),
                              vell::VLFilename::concatPaths(claim, VLString(".giving-back-" + name)).toUtf8().c_str()),
                       0);
         }},
        {"in a claim taken over whole by a program killed in turn",
         [&](const std::string& name, const VLString& claim) {
             const std::string taken = claim.toUtf8() + "/.taken-0";
             fs::create_directories(taken);
             writeBytes(VLString(taken + "/holder"), record);
             fs::rename(newSongPath(name).toUtf8(), taken + "/" + name);
         }},
    };
    int round = 0;
    for (const auto& test : cases) {
        for (int i = 0; i < 8; ++i, ++round) {
            SCOPED_TRACE(std::string(test.what) + ", round " + std::to_string(round));
            const std::string name = "tmpLeft" + std::to_string(round) + ".song";
            const VLString uuid = VLString::format("f1f1f1f1-0000-4000-8000-%012d", round);
            leaveNewSong(name, tinySong(VLString::format("Left %d", round), {"left by the killed"}, uuid));
            const VLString claim = leaveClaim(".taking-gone-" + std::to_string(round), record);
            test.leave(name, claim);
            for (const pid_t other : openInProcessesAtOnce(2, folder.databaseDir()))
                EXPECT_EQ(exitCodeOf(other), 0);
            EXPECT_EQ(songFilesByUuid()[uuid.toUtf8()], 1);
            EXPECT_EQ(newSongsLeft(), std::vector<std::string>{});
            if (HasFailure())
                return;
        }
    }
}

// A program taking a song in wrote it into Song Files and was killed before it removed the
// song's file from its claim, while this program opened the database: after this one's look at
// Song Files, before it took that claim over. The claim's song is that song, and is not taken
// in again.
TEST_F(NewSongsTest, SongWrittenByAProgramKilledDuringThisOpenIsNotTakenInAgain)
{
    const VLString uuid("e1e1e1e1-0000-4000-8000-000000000001");
    int opened[2], writing[2], goOn[2], written[2];
    for (int* pipe : {opened, writing, goOn, written})
        ASSERT_EQ(::pipe(pipe), 0);
    const auto fdPath = [](int fd) {
        char target[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        return ::readlink(link.c_str(), target, sizeof target - 1) > 0 ? std::string(target) : std::string();
    };
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        char byte = 1;
        SongDatabase database;
        if (database.open(folder.databaseDir()) != VL_STATUS_SUCCESS)
            ::_exit(1);
        (void)!::write(opened[1], &byte, 1);
        (void)!::read(goOn[0], &byte, 1);
        vell::VLAtomicFile::SystemCalls& calls = vell::VLAtomicFile::systemCalls();
        // Waits before its song's bytes reach Song Files ...
        calls.write = [&](int fd, const void* data, size_t size) -> ssize_t {
            static bool waited = false;
            if (!waited && fdPath(fd).find("/Song Files/") != std::string::npos) {
                waited = true;
                (void)!::write(writing[1], &byte, 1);
                (void)!::read(goOn[0], &byte, 1);
            }
            return ::write(fd, data, size);
        };
        // ... and holds still once the song is there, until it is killed.
        calls.fsync = [&](int fd) {
            const int result = ::fsync(fd);
            if (fdPath(fd).ends_with("/Song Files")) {
                (void)!::write(written[1], &byte, 1);
                for (;;)
                    ::pause();
            }
            return result;
        };
        database.takeInNewSong(newSongPath("tmpWritten.song"), IndexWrite::now);
        ::_exit(1);
    }
    for (const int unused : {opened[1], writing[1], written[1], goOn[0]})
        ::close(unused);
    char byte = 0;
    ASSERT_EQ(::read(opened[0], &byte, 1), 1);
    leaveNewSong("tmpWritten.song", tinySong("Written", {"written by the killed one"}, uuid));
    leaveNewSong("tmpOther.song", tinySong("Other", {"another new song"}, "e1e1e1e1-0000-4000-8000-000000000002"));
    (void)!::write(goOn[1], &byte, 1);
    ASSERT_EQ(::read(writing[0], &byte, 1), 1) << "the other program never wrote the song";

    // This program's claim is made after its look at Song Files: the other writes its song then.
    vell::VLAtomicFile::SystemCalls& calls = vell::VLAtomicFile::systemCalls();
    const vell::VLAtomicFile::SystemCalls system = calls;
    bool killed = false;
    calls.write = [&](int fd, const void* data, size_t size) -> ssize_t {
        if (!killed && fdPath(fd).find("/.taking-") != std::string::npos) {
            killed = true;
            (void)!::write(goOn[1], &byte, 1);
            EXPECT_EQ(::read(written[0], &byte, 1), 1) << "the other program never finished its write";
            ::kill(other, SIGKILL);
            exitCodeOf(other);
        }
        return ::write(fd, data, size);
    };
    SongDatabase database;
    const vl_status status = database.open(folder.databaseDir());
    calls = system;
    for (const int used : {opened[0], writing[0], written[0], goOn[1]})
        ::close(used);
    if (!killed) {
        ::kill(other, SIGKILL);
        exitCodeOf(other);
    }
    ASSERT_TRUE(killed);
    ASSERT_EQ(status, VL_STATUS_SUCCESS);
    EXPECT_EQ(songFilesByUuid(), (std::map<std::string, int>{{uuid.toUtf8(), 1}, {"e1e1e1e1-0000-4000-8000-000000000002", 1}}));
    EXPECT_EQ(database.fileCount(), 2);
    EXPECT_EQ(newSongsLeft(), std::vector<std::string>{});
}

} // namespace

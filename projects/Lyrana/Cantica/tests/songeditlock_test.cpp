// The editor's lock beside a song: taken over by one editor of many at once when stale, replaced
// when it holds garbage, and never blocking editing when it cannot be read.
#include <gtest/gtest.h>

#include <Cantica/songeditlock.h>

#include "songdbtesthelpers.h"
#include "../../../../platform/vellrt/tests/atomicfilefaults.h"

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlholder.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using cantica::SongEditLock;
using vell::VLHolder;
using vell::VLString;

namespace {

class SongEditLockTest : public ::testing::Test {
protected:
    VLString song() const { return folder.songFile("Morning.song"); }
    VLString lockPath() const { return SongEditLock::lockPathOf(song()); }
    // A lock left by an editor whose process has ended.
    void leaveStaleLock() const
    {
        const pid_t ended = atomicfaults::endedProcessId();
        ASSERT_GT(ended, 0);
        songtest::writeBytes(lockPath(), "user=ann\nhost=" + VLHolder::thisHost().toUtf8() + "\npid=" +
                                             std::to_string(ended) + "\nstarted=1\nsince=1\n");
    }

    songtest::SongDBFolder folder;
};

// Ten editors open one song whose lock a killed editor left, all at once, in processes of their
// own: exactly one takes the lock over and holds it, the others are told that it has the song
// open, and no turn file stays. Many rounds, since the editors meet in another order each time.
TEST_F(SongEditLockTest, TenEditorsTakingOverOneStaleLockLeaveOneHolder)
{
    constexpr int kEditors = 10;
    constexpr int kRounds = 15;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(leaveStaleLock());
        int go[2], results[2], finish[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(results), 0);
        ASSERT_EQ(::pipe(finish), 0);
        std::vector<pid_t> editors;
        for (int editor = 0; editor < kEditors; ++editor) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(go[1]);
                ::close(results[0]);
                ::close(finish[1]);
                char byte = 0;
                (void)!::read(go[0], &byte, 1); // all start together when the pipe closes
                SongEditLock lock;
                const SongEditLock::Outcome outcome = lock.take(song());
                // Taken: 't'; held by another: 'o' with the holder's pid; else 'n'.
                char message[1 + sizeof(int)] = {};
                message[0] = outcome == SongEditLock::Outcome::taken         ? 't'
                             : outcome == SongEditLock::Outcome::heldByOther ? 'o'
                                                                             : 'n';
                const int holder = lock.holder().pid();
                std::memcpy(message + 1, &holder, sizeof holder);
                (void)!::write(results[1], message, sizeof message);
                (void)!::read(finish[0], &byte, 1); // holds the lock until the test has looked
                lock.release();
                ::_exit(0);
            }
            editors.push_back(child);
        }
        ::close(go[0]);
        ::close(results[1]);
        ::close(finish[0]);
        ::close(go[1]);

        int taken = 0;
        std::set<int> namedHolders;
        for (int editor = 0; editor < kEditors; ++editor) {
            char message[1 + sizeof(int)];
            ASSERT_EQ(::read(results[0], message, sizeof message), static_cast<ssize_t>(sizeof message));
            int pid = 0;
            std::memcpy(&pid, message + 1, sizeof pid);
            taken += message[0] == 't';
            EXPECT_NE(message[0], 'n');
            if (message[0] == 'o')
                namedHolders.insert(pid);
        }
        EXPECT_EQ(taken, 1);
        VLHolder holder;
        EXPECT_TRUE(VLHolder::read(lockPath(), holder));
        EXPECT_NE(std::find(editors.begin(), editors.end(), holder.pid()), editors.end());
        EXPECT_FALSE(holder.isGone(SongEditLock::kStaleOnOtherHostSeconds));
        EXPECT_EQ(namedHolders, std::set<int>{holder.pid()}) << "the others are told who has it";

        ::close(finish[1]);
        ::close(results[0]);
        for (const pid_t editor : editors) {
            int status = 0;
            ASSERT_EQ(::waitpid(editor, &status, 0), editor);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_FALSE(vell::VLFileInfo::exists(lockPath())) << "released by its holder";
        EXPECT_FALSE(vell::VLFileInfo::exists(lockPath() + VLString(".turn")));
        if (HasFailure())
            return;
    }
}

// What take does with a lock file that holds no record: garbage, which no editor wrote, is
// replaced; one that cannot be read as a file (a folder) never keeps the editor from editing,
// and stays.
TEST_F(SongEditLockTest, GarbageLockIsReplacedAndAnUnreadableOneIsLeft)
{
    struct Case {
        const char* name;
        std::function<void(const VLString& lock)> make;
        SongEditLock::Outcome outcome;
        // Whether it keeps others from removing the song (as the song list does) or taking it
        // into the database: as long as the editors leave it in place.
        bool openElsewhere;
    };
    const Case cases[] = {
        {"garbage", [](const VLString& lock) { songtest::writeBytes(lock, "\x01\x02 not a record"); },
         SongEditLock::Outcome::taken, false},
        {"an empty file", [](const VLString& lock) { songtest::writeBytes(lock, ""); }, SongEditLock::Outcome::taken,
         false},
        {"a record too large", [](const VLString& lock) { songtest::writeBytes(lock, std::string(8192, 'x')); },
         SongEditLock::Outcome::taken, false},
        {"a folder", [](const VLString& lock) { ASSERT_EQ(vell::VLFolder::create(lock), VL_STATUS_SUCCESS); },
         SongEditLock::Outcome::notLocked, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        vell::VLFolder::remove(lockPath());
        vell::VLFile::remove(lockPath());
        test.make(lockPath());
        EXPECT_EQ(SongEditLock::isOpenElsewhere(song()), test.openElsewhere);
        EXPECT_EQ(SongEditLock::refusalToRemove(song()).isEmpty(), !test.openElsewhere);
        {
            SongEditLock lock;
            EXPECT_EQ(lock.take(song()), test.outcome);
            VLHolder holder;
            EXPECT_EQ(VLHolder::read(lockPath(), holder) && holder.isThisProcess(),
                      test.outcome == SongEditLock::Outcome::taken);
            EXPECT_EQ(lock.tookOverStale(), test.outcome == SongEditLock::Outcome::taken);
        }
        EXPECT_EQ(vell::VLFileInfo::exists(lockPath()), test.outcome != SongEditLock::Outcome::taken)
            << "released, or left as it was";
    }
}

// An editor killed in its turn (while it replaced a stale lock) leaves the turn file: the next
// editor takes it away and the stale lock over, and leaves neither behind.
TEST_F(SongEditLockTest, ATurnLeftByAKilledEditorIsTakenAway)
{
    ASSERT_NO_FATAL_FAILURE(leaveStaleLock());
    const VLString turn = lockPath() + VLString(".turn");
    vell::VLFile::copy(lockPath(), turn);
    ASSERT_TRUE(vell::VLFileInfo::exists(turn));
    {
        SongEditLock lock;
        EXPECT_EQ(lock.take(song()), SongEditLock::Outcome::taken);
        EXPECT_TRUE(lock.tookOverStale());
        EXPECT_FALSE(vell::VLFileInfo::exists(turn));
    }
    EXPECT_FALSE(vell::VLFileInfo::exists(lockPath()));
    EXPECT_FALSE(vell::VLFileInfo::exists(turn));
}

// A release removes the lock only while it is this editor's own: a lock another editor holds
// now (one that replaced it) stays.
TEST_F(SongEditLockTest, ReleaseRemovesOnlyItsOwnLock)
{
    SongEditLock lock;
    ASSERT_EQ(lock.take(song()), SongEditLock::Outcome::taken);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // Another editor's record in its place, written whole.
        ::_exit(VLHolder::current().write(lockPath()) == VL_STATUS_SUCCESS ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    lock.release();
    VLHolder holder;
    ASSERT_TRUE(VLHolder::read(lockPath(), holder));
    EXPECT_EQ(holder.pid(), other);
}

// A turn file that holds no record (empty, or garbage), which no editor leaves, is taken away
// once it has not changed for a moment: three editors that find it beside a stale lock at once
// leave one of them holding the lock, and a release while it is there removes the lock.
TEST_F(SongEditLockTest, TurnThatHoldsNoRecordBlocksNeitherATakeoverNorARelease)
{
    const VLString turn = lockPath() + VLString(".turn");
    for (const std::string& garbage : {std::string(), std::string("\x01\x02 not a record")}) {
        SCOPED_TRACE(garbage.empty() ? "empty" : "garbage");
        ASSERT_NO_FATAL_FAILURE(leaveStaleLock());
        songtest::writeBytes(turn, garbage);
        int go[2], results[2], finish[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(results), 0);
        ASSERT_EQ(::pipe(finish), 0);
        std::vector<pid_t> editors;
        for (int editor = 0; editor < 3; ++editor) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(go[1]);
                ::close(results[0]);
                ::close(finish[1]);
                char byte = 0;
                (void)!::read(go[0], &byte, 1);
                SongEditLock lock;
                byte = lock.take(song()) == SongEditLock::Outcome::taken ? 't' : 'o';
                (void)!::write(results[1], &byte, 1);
                // Holds the lock until the test has looked, and ends as a killed editor would.
                (void)!::read(finish[0], &byte, 1);
                ::_exit(0);
            }
            editors.push_back(child);
        }
        ::close(go[0]);
        ::close(results[1]);
        ::close(finish[0]);
        ::close(go[1]);
        int taken = 0;
        for (size_t editor = 0; editor < editors.size(); ++editor) {
            char byte = 0;
            ASSERT_EQ(::read(results[0], &byte, 1), 1);
            taken += byte == 't';
        }
        ::close(results[0]);
        ::close(finish[1]);
        for (const pid_t editor : editors)
            ::waitpid(editor, nullptr, 0);
        EXPECT_EQ(taken, 1);
        EXPECT_FALSE(vell::VLFileInfo::exists(turn));

        // This editor holds the lock; the turn file is left again before it releases it.
        {
            SongEditLock lock;
            ASSERT_EQ(lock.take(song()), SongEditLock::Outcome::taken);
            songtest::writeBytes(turn, garbage);
        }
        EXPECT_FALSE(vell::VLFileInfo::exists(lockPath())) << "no lock left behind";
        EXPECT_FALSE(vell::VLFileInfo::exists(turn));
    }
}

// A release removes the lock in its turn: another editor on the way to replacing it (one of
// another computer that judged it stale) waits for that turn, and its lock is never removed by
// the release it waited for. Here the release looks at the lock, then the other editor comes,
// before the release's removal.
TEST_F(SongEditLockTest, ReleaseTakesItsTurnSoAnotherEditorsNewLockStays)
{
    SongEditLock lock;
    ASSERT_EQ(lock.take(song()), SongEditLock::Outcome::taken);
    const VLString turn = lockPath() + VLString(".turn");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(go[1]);
        char byte = 0;
        (void)!::read(go[0], &byte, 1);
        // The other editor's takeover: its record in the lock's place in its own turn.
        for (int attempt = 0; attempt < 5000; ++attempt) {
            if (VLHolder::current().writeExclusive(turn) == VL_STATUS_SUCCESS) {
                const vl_status written = VLHolder::current().write(lockPath());
                vell::VLFile::remove(turn);
                ::_exit(written == VL_STATUS_SUCCESS ? 0 : 1);
            }
            ::usleep(1000);
        }
        ::_exit(2);
    }
    ::close(go[0]);

    vell::VLAtomicFile::SystemCalls& calls = vell::VLAtomicFile::systemCalls();
    const vell::VLAtomicFile::SystemCalls system = calls;
    const std::string lockFile = lockPath().toUtf8();
    bool otherCame = false;
    calls.unlink = [&](const char* path) {
        if (!otherCame && lockFile == path) {
            otherCame = true;
            char byte = 1;
            (void)!::write(go[1], &byte, 1);
            // Time for the other editor to take its turn, when it can: it ends once it has.
            for (int waited = 0; waited < 1000 && ::waitpid(other, nullptr, WNOHANG) == 0; ++waited)
                ::usleep(1000);
        }
        return ::unlink(path);
    };
    lock.release();
    calls = system;
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other) << "the other editor ended before the release";
    EXPECT_TRUE(otherCame);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    VLHolder holder;
    ASSERT_TRUE(VLHolder::read(lockPath(), holder)) << "the other editor's lock is gone";
    EXPECT_EQ(holder.pid(), other);
}

} // namespace

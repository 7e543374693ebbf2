// The lock beside a song open in the editor: taking it, taking over a stale one, reading it.
#include <Cantica/songeditlock.h>

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using vell::VLHolder;
using vell::VLString;

namespace cantica {

namespace {

using Bytes = std::vector<uint8_t>;

// How long a take or a release waits for another editor's turn (see the header comment) to end:
// a turn lasts a few writes.
constexpr std::chrono::milliseconds kTurnWait{1000};
// How long a turn file that holds no record (empty or garbage) is left alone: no editor leaves
// one (a turn is written whole before it gets its name), so it is taken away once it has not
// changed for a moment, well within kTurnWait, however its writer ended.
constexpr std::chrono::milliseconds kGarbageTurnAge{400};

VLString turnPathOf(const VLString& lockPath)
{
    return lockPath + VLString(".turn");
}

// What a lock file holds: its bytes, and whether they are a record at all.
enum class LockFile { missing, record, garbage, unreadable };

LockFile readLock(const VLString& lockPath, Bytes& bytes, VLHolder& holder)
{
    bytes.clear();
    const vl_status read = vell::VLFile::readAll(lockPath, bytes, VLHolder::kMaxRecordBytes);
    if (read == vl_status_getFileErrorStatusForCode(ENOENT))
        return LockFile::missing;
    // Too large for a record, or a regular file that holds none: nothing any editor wrote (a
    // record is written whole before it is given its name).
    if (read == VL_STATUS_TOO_LARGE)
        return LockFile::garbage;
    if (read != VL_STATUS_SUCCESS)
        return LockFile::unreadable; // no permission, or a folder, pipe or device
    return VLHolder::read(lockPath, holder) ? LockFile::record : LockFile::garbage;
}

// Whether the file last changed longer than age ago, or that far ahead of this computer's clock
// (the clock of the computer that serves the folder is wrong): false when it cannot be looked at.
bool unchangedFor(const VLString& path, std::chrono::milliseconds age)
{
    struct stat info {};
    timespec now {};
    if (::stat(path.toUtf8().c_str(), &info) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const int64_t elapsed = (static_cast<int64_t>(now.tv_sec) - info.st_mtim.tv_sec) * 1000 +
                            (static_cast<int64_t>(now.tv_nsec) - info.st_mtim.tv_nsec) / 1000000;
    return elapsed > age.count() || elapsed < -age.count();
}

// Removes a lock file; through the system calls a test can watch (VLAtomicFile::systemCalls).
bool removeLockFile(const VLString& lockPath)
{
    return vell::VLAtomicFile::systemCalls().unlink(lockPath.toUtf8().c_str()) == 0;
}

// Moves the file at path aside and removes it when it still holds bytes; one that took its place
// meanwhile is put back. Only for the turn file: a turn left by an editor that is gone.
bool removeIfStill(const VLString& path, const Bytes& bytes)
{
    static std::atomic<unsigned> counter{0};
    const std::string from = path.toUtf8();
    const std::string aside = from + ".~gone-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (::rename(from.c_str(), aside.c_str()) != 0)
        return false;
    Bytes moved;
    const VLString asidePath = VLString::fromUtf8(aside);
    if (vell::VLFile::readAll(asidePath, moved, VLHolder::kMaxRecordBytes) == VL_STATUS_SUCCESS && moved == bytes) {
        vell::VLFile::remove(asidePath);
        return true;
    }
    if (vell::VLAtomicFile::systemCalls().renameNoReplace(aside.c_str(), from.c_str()) != 0)
        vell::VLFile::remove(asidePath);
    return false;
}

// The turn: a file beside the lock that one editor at a time holds while it replaces or removes
// the lock (see the header comment). Given up when it goes.
class Turn {
public:
    explicit Turn(const VLString& lockPath) : m_path(turnPathOf(lockPath)) {}
    ~Turn()
    {
        if (m_held)
            vell::VLFile::remove(m_path);
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

    enum class Result { taken, busy, failed };
    // Takes the turn. busy while another editor has it (holder says whose, when it can be read);
    // a turn left by an editor that is gone, and one that holds no record and has not changed
    // for kGarbageTurnAge, is taken away first. failed when no turn can be written (a read-only
    // folder).
    Result take(VLHolder& holder)
    {
        // Three times at most: once as it is, once after a turn that was given up meanwhile, once
        // after a turn left behind.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const vl_status written = VLHolder::current().writeExclusive(m_path);
            if (written == VL_STATUS_SUCCESS) {
                m_held = true;
                return Result::taken;
            }
            if (written != vl_status_getFileErrorStatusForCode(EEXIST))
                return Result::failed;
            Bytes bytes;
            const LockFile turn = readLock(m_path, bytes, holder);
            if (turn == LockFile::missing)
                continue;
            const bool leftBehind = turn == LockFile::record ? holder.isGone(SongEditLock::kTurnStaleOnOtherHostSeconds)
                                                             : turn == LockFile::garbage && unchangedFor(m_path, kGarbageTurnAge);
            if (!leftBehind || !removeIfStill(m_path, bytes))
                break;
        }
        return Result::busy;
    }
    // Waits until no turn is there or the time is up; for kGarbageTurnAge at most, after which a
    // turn that holds no record is taken away.
    void waitForOthers(std::chrono::steady_clock::time_point until) const
    {
        until = std::min(until, std::chrono::steady_clock::now() + kGarbageTurnAge);
        while (vell::VLFileInfo::exists(m_path) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    VLString m_path;
    bool m_held = false;
};

} // namespace

SongEditLock::~SongEditLock()
{
    release();
}

VLString SongEditLock::lockPathOf(const VLString& songPath)
{
    return vell::VLFilename::concatPaths(vell::VLFilename::getFolder(songPath),
                                         VLString(".") + vell::VLFilename::getFileName(songPath) + VLString(".editing"));
}

bool SongEditLock::isOpenElsewhere(const VLString& songPath, VLHolder* holder)
{
    const VLString lockPath = lockPathOf(songPath);
    if (!vell::VLFileInfo::exists(lockPath))
        return false;
    Bytes bytes;
    VLHolder found;
    const LockFile lock = readLock(lockPath, bytes, found);
    // Garbage is no editor's (editors replace it), as no lock at all.
    if (lock == LockFile::missing || lock == LockFile::garbage)
        return false;
    // A lock that cannot be read counts as a holder not heard of for as long as the file has not
    // changed: stale after a day like one of another computer.
    if (lock == LockFile::unreadable)
        VLHolder::read(lockPath, found);
    if (holder)
        *holder = found;
    return !found.isThisProcess() && !found.isGone(kStaleOnOtherHostSeconds);
}

VLString SongEditLock::refusalToRemove(const VLString& songPath)
{
    VLHolder holder;
    if (!isOpenElsewhere(songPath, &holder))
        return VLString();
    return VLString("The song is open in the editor of ") + holder.describe() +
           VLString(". Close it there first: the song was not deleted.");
}

SongEditLock::Outcome SongEditLock::take(const VLString& songPath)
{
    release();
    m_holder = VLHolder();
    m_tookOverStale = false;
    m_status = VL_STATUS_SUCCESS;
    const VLString lockPath = lockPathOf(songPath);
    const VLHolder self = VLHolder::current();
    // The lock may go or change between the steps, and another editor may be taking it over:
    // judged again each time, within a short time.
    const auto until = std::chrono::steady_clock::now() + kTurnWait;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        m_status = self.writeExclusive(lockPath);
        if (m_status == VL_STATUS_SUCCESS) {
            m_lockPath = lockPath;
            return Outcome::taken;
        }
        if (m_status != vl_status_getFileErrorStatusForCode(EEXIST))
            return Outcome::notLocked;
        Bytes judged;
        VLHolder found;
        const LockFile lock = readLock(lockPath, judged, found);
        if (lock == LockFile::missing)
            continue; // released meanwhile
        if (lock == LockFile::unreadable) {
            // No permission to read, or not a file: who holds it cannot be told, and editing goes on.
            m_status = VL_STATUS_OPERATION_FAILED;
            return Outcome::notLocked;
        }
        if (lock == LockFile::record && found.isThisProcess()) {
            // Left by this process (the same song opened again): rewritten as this one's.
            m_status = self.write(lockPath);
            if (m_status != VL_STATUS_SUCCESS)
                return Outcome::notLocked;
            m_lockPath = lockPath;
            return Outcome::taken;
        }
        m_holder = found;
        if (lock == LockFile::record && !found.isGone(kStaleOnOtherHostSeconds))
            return Outcome::heldByOther;
        // Stale, or garbage no editor wrote: replaced in this editor's turn, and only while it is
        // still what was judged, so that of several editors that judged it at once one takes it
        // and a live lock is never replaced.
        Turn turn(lockPath);
        VLHolder turnHolder;
        const Turn::Result turnTaken = turn.take(turnHolder);
        if (turnTaken == Turn::Result::failed) {
            m_status = VL_STATUS_OPERATION_FAILED;
            return Outcome::notLocked;
        }
        if (turnTaken == Turn::Result::busy) {
            // Another editor's turn: it is taking the lock over, or looking at it, for a moment.
            if (std::chrono::steady_clock::now() >= until) {
                m_holder = turnHolder;
                return Outcome::heldByOther;
            }
            turn.waitForOthers(until);
            continue;
        }
        Bytes now;
        VLHolder unused;
        if (readLock(lockPath, now, unused) != lock || now != judged)
            continue; // another editor took it over, or it was released: judged again
        m_status = self.write(lockPath);
        if (m_status != VL_STATUS_SUCCESS)
            return Outcome::notLocked;
        m_lockPath = lockPath;
        m_tookOverStale = true;
        return Outcome::taken;
    }
    m_status = vl_status_getFileErrorStatusForCode(EEXIST);
    return Outcome::notLocked;
}

void SongEditLock::release()
{
    if (m_lockPath.isEmpty())
        return;
    const VLString lockPath = m_lockPath;
    m_lockPath = VLString();
    // Only this process's record, removed in this editor's turn: no other editor replaces the
    // lock between the look and the removal. A turn that stays taken (its editor hangs) leaves
    // the lock, stale once this process has ended.
    Turn turn(lockPath);
    VLHolder other;
    const auto until = std::chrono::steady_clock::now() + kTurnWait;
    for (Turn::Result taken = turn.take(other); taken != Turn::Result::taken; taken = turn.take(other)) {
        if (taken == Turn::Result::failed || std::chrono::steady_clock::now() >= until)
            return;
        turn.waitForOthers(until);
    }
    VLHolder found;
    if (VLHolder::read(lockPath, found) && found.isThisProcess())
        removeLockFile(lockPath);
}

bool SongEditLock::removeIfStale(const VLString& songPath)
{
    const VLString lockPath = lockPathOf(songPath);
    Bytes judged;
    VLHolder found;
    const LockFile lock = readLock(lockPath, judged, found);
    if (lock == LockFile::missing)
        return true;
    if (lock == LockFile::unreadable || (lock == LockFile::record && !found.isGone(kStaleOnOtherHostSeconds)))
        return false;
    Turn turn(lockPath);
    VLHolder turnHolder;
    if (turn.take(turnHolder) != Turn::Result::taken)
        return false;
    Bytes now;
    VLHolder unused;
    if (readLock(lockPath, now, unused) != lock || now != judged)
        return false;
    return removeLockFile(lockPath);
}

} // namespace cantica

// The lock beside the auto-saved playlist: taking it, taking over a stale one, the sign of life.
#include <Presenter/app/autosavelock.h>

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>
#include <vellrt/vltime.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using vell::VLHolder;
using vell::VLString;

namespace presenter {

namespace {

using Bytes = std::vector<uint8_t>;

// What a lock file holds: its bytes, and whether they are a record at all.
enum class LockFile { missing, record, garbage, unreadable };

LockFile readLock(const VLString& lockPath, Bytes& bytes, VLHolder& holder)
{
    bytes.clear();
    const vl_status read = vell::VLFile::readAll(lockPath, bytes, VLHolder::kMaxRecordBytes);
    if (read == vl_status_getFileErrorStatusForCode(ENOENT))
        return LockFile::missing;
    // A record is written whole before it gets its name: anything else no Presenter wrote.
    if (read == VL_STATUS_TOO_LARGE)
        return LockFile::garbage;
    if (read != VL_STATUS_SUCCESS)
        return LockFile::unreadable;
    return VLHolder::read(lockPath, holder) ? LockFile::record : LockFile::garbage;
}

// Whether the Presenter of a lock can no longer keep the playlist: its process is gone (this
// computer), or its lock was not touched for too long (another computer, whose clock may also
// be that far ahead).
bool isStale(LockFile lock, const VLHolder& holder, const VLString& lockPath)
{
    if (lock != LockFile::record)
        return true;
    if (holder.host() == VLHolder::thisHost())
        return holder.isGone(AutosaveLock::kStaleOnOtherHostSeconds);
    const int64_t touched = vell::VLFileInfo::getModifiedTime(lockPath);
    const int64_t age = vell::VLTime::now().seconds() - touched;
    return touched < 0 || age > AutosaveLock::kStaleOnOtherHostSeconds || age < -AutosaveLock::kStaleOnOtherHostSeconds;
}

// Moves the lock at path aside and removes it while it still holds the bytes judged stale; one
// that took its place meanwhile is put back. So of two Presenters that judged one stale lock at
// once, one removes it, and a lock made since is never removed.
bool removeIfStill(const VLString& path, const Bytes& bytes)
{
    static std::atomic<unsigned> counter{0};
    const std::string from = path.toUtf8();
    const std::string aside = from + ".~gone-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (::rename(from.c_str(), aside.c_str()) != 0)
        return false;
    Bytes moved;
    const VLString asidePath = VLString::fromUtf8(aside);
    const bool same = vell::VLFile::readAll(asidePath, moved, VLHolder::kMaxRecordBytes) == VL_STATUS_SUCCESS &&
                      moved == bytes;
    if (!same && vell::VLAtomicFile::systemCalls().renameNoReplace(aside.c_str(), from.c_str()) == 0)
        return false;
    vell::VLFile::remove(asidePath);
    return same;
}

} // namespace

AutosaveLock::~AutosaveLock()
{
    release();
}

VLString AutosaveLock::lockPathOf(const VLString& playlistPath)
{
    return vell::VLFilename::concatPaths(vell::VLFilename::getFolder(playlistPath),
                                         VLString(".") + vell::VLFilename::getFileName(playlistPath) +
                                             VLString(".presenter"));
}

AutosaveLock::Outcome AutosaveLock::take(const VLString& playlistPath)
{
    release();
    m_holder = VLHolder();
    m_tookOverStale = false;
    const VLString lockPath = lockPathOf(playlistPath);
    m_status = vell::VLFolder::create(vell::VLFilename::getFolder(lockPath));
    if (m_status != VL_STATUS_SUCCESS)
        return Outcome::notLocked;
    const VLHolder self = VLHolder::current();
    bool removedStale = false;
    // The lock may go or change between the steps: judged again each time.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_status = self.writeExclusive(lockPath);
        if (m_status == VL_STATUS_SUCCESS) {
            m_lockPath = lockPath;
            m_tookOverStale = removedStale;
            return Outcome::taken;
        }
        if (m_status != vl_status_getFileErrorStatusForCode(EEXIST))
            return Outcome::notLocked;
        Bytes judged;
        VLHolder found;
        const LockFile lock = readLock(lockPath, judged, found);
        if (lock == LockFile::missing)
            continue; // given up meanwhile
        if (lock == LockFile::unreadable) {
            m_status = VL_STATUS_OPERATION_FAILED;
            return Outcome::notLocked;
        }
        if (lock == LockFile::record && found.isThisProcess()) {
            m_lockPath = lockPath; // left by this process (a Presenter made again)
            return Outcome::taken;
        }
        m_holder = found;
        if (!isStale(lock, found, lockPath))
            return Outcome::heldByOther;
        removedStale = removeIfStill(lockPath, judged) || removedStale;
    }
    m_status = vl_status_getFileErrorStatusForCode(EEXIST);
    return Outcome::notLocked;
}

bool AutosaveLock::refresh()
{
    if (m_lockPath.isEmpty())
        return false;
    VLHolder found;
    if (!VLHolder::read(m_lockPath, found) || !found.isThisProcess()) {
        m_holder = found;
        m_lockPath = VLString();
        return false;
    }
    ::utimensat(AT_FDCWD, m_lockPath.toUtf8().c_str(), nullptr, 0);
    return true;
}

void AutosaveLock::release()
{
    if (m_lockPath.isEmpty())
        return;
    const VLString lockPath = m_lockPath;
    m_lockPath = VLString();
    VLHolder found;
    if (VLHolder::read(lockPath, found) && found.isThisProcess())
        vell::VLFile::remove(lockPath);
}

} // namespace presenter

// The lock beside a song open in the editor: taking it, taking over a stale one, reading it.
#include <Cantica/songeditlock.h>

#include <vellrt/vlfile.h>

#include <cerrno>

using vell::VLHolder;
using vell::VLString;

namespace cantica {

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
    VLHolder found;
    // A record that cannot be read counts as a holder not heard of for as long as the file has
    // not changed: stale after a day like one of another computer.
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
    // Twice at most: once as it is, once after a stale lock was taken away.
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_status = self.writeExclusive(lockPath);
        if (m_status == VL_STATUS_SUCCESS) {
            m_lockPath = lockPath;
            return Outcome::taken;
        }
        if (m_status != vl_status_getFileErrorStatusForCode(EEXIST))
            return Outcome::notLocked;
        VLHolder found;
        if (!VLHolder::read(lockPath, found)) {
            // Garbage or no permission to read: who holds it cannot be told, and editing goes on.
            m_status = VL_STATUS_OPERATION_FAILED;
            return Outcome::notLocked;
        }
        if (found.isThisProcess()) {
            // Left by this process (the same song opened again): rewritten as this one's.
            m_status = self.write(lockPath);
            if (m_status != VL_STATUS_SUCCESS)
                return Outcome::notLocked;
            m_lockPath = lockPath;
            return Outcome::taken;
        }
        m_holder = found;
        if (!found.isGone(kStaleOnOtherHostSeconds))
            return Outcome::heldByOther;
        // Stale: its holder is gone. Taken away only while it is still that record, so that a
        // lock another editor took over meanwhile stays.
        VLHolder again;
        if (VLHolder::read(lockPath, again) && again.pid() == found.pid() && again.host() == found.host() &&
            again.sinceSeconds() == found.sinceSeconds())
            vell::VLFile::remove(lockPath);
        m_tookOverStale = true;
    }
    m_status = vl_status_getFileErrorStatusForCode(EEXIST);
    return Outcome::notLocked;
}

void SongEditLock::release()
{
    if (m_lockPath.isEmpty())
        return;
    // Only this process's record: a lock another took over (after this one was taken for stale)
    // stays.
    VLHolder found;
    if (VLHolder::read(m_lockPath, found) && found.isThisProcess())
        vell::VLFile::remove(m_lockPath);
    m_lockPath = VLString();
}

} // namespace cantica

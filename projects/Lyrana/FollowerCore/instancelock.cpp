// Instance numbers of a follower program from per-desktop named mutexes.
#include "instancelock.h"

#include <Basalt/vl_mutex.h>
#include <Cantica/canticalog.h>
#include <Trellis/vellapp.h>
#include <vellrt/vllog.h>

namespace followercore {

InstanceLock::InstanceLock(const vell::VLString& exclusionBase)
{
    // Probing runs upward from 1, which is what yields the lowest free number: with 1 and 3 held
    // elsewhere, 1 fails its try-lock and 2 is taken.
    for (int n = 1; n <= kMaxInstances; ++n) {
        vl_mutex_t mutex = vl_mutex_create(VL_MUTEX_NAMED, mutexName(exclusionBase, n).toUtf8().c_str());
        if (!mutex) {
            // Without a usable runtime folder no number can be held: run as this one.
            cantica::canticaLog().log(vell::VLLog::LevelWarning, "instance number %d taken without a lock", n);
            m_number = n;
            return;
        }
        const vl_status status = vl_mutex_tryLock(mutex);
        if (status == VL_STATUS_SUCCESS) {
            // The handle is kept locked here until the destructor; letting go earlier would free
            // the number for another instance.
            m_mutex = mutex;
            m_number = n;
            return;
        }
        // The number belongs to another instance, so this handle is closed before the next name is
        // tried.
        vl_mutex_destroy(mutex);
    }
    // With 1 to 256 all held, the instance runs as 257 and m_mutex stays null, so the destructor
    // has nothing to release.
    m_number = kMaxInstances + 1;
}

InstanceLock::~InstanceLock()
{
    if (m_mutex) {
        vl_mutex_unlock(m_mutex);
        vl_mutex_destroy(m_mutex);
    }
}

vell::VLString InstanceLock::titleFor(const vell::VLString& programTitle, int number)
{
    if (number <= 1)
        return programTitle;
    return programTitle + vell::VLString::format(" %d", number);
}

vell::VLString InstanceLock::mutexName(const vell::VLString& exclusionBase, int number)
{
    return CVellApp::createExclusionName(vell::VLString::format("%s-%d", exclusionBase.toUtf8().c_str(), number),
                                         CVellApp::ExclusionDesktop);
}

} // namespace followercore

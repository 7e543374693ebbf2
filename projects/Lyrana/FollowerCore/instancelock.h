/* InstanceLock: numbers the running instances of one follower program on the desktop. Instance
 * n holds the per-desktop named mutex base + "-" + n for the life of the process; the lowest
 * free n is taken and no instance is ever refused. The title is the program title, followed by
 * " n" from the second instance on; it is also the program name under which the instance keeps
 * its options and window placement ("options/Cuetaker 2").
 * Threads: one thread uses an object. */
#ifndef FOLLOWERCORE_INSTANCELOCK_H
#define FOLLOWERCORE_INSTANCELOCK_H

#include <Basalt/vl_handle.h>
#include <vellrt/vlstring.h>

namespace followercore {

class InstanceLock {
public:
    // Numbers looked at before giving up on the mutexes and running as the next one unlocked.
    static constexpr int kMaxInstances = 256;

    /* Takes the lowest free number at once. */
    explicit InstanceLock(const vell::VLString& exclusionBase);
    /* Frees the number. */
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    int number() const noexcept { return m_number; }
    /* Whether the number is held by a lock (false only when the runtime folder is unusable). */
    bool isLocked() const noexcept { return m_mutex != nullptr; }
    vell::VLString title(const vell::VLString& programTitle) const { return titleFor(programTitle, m_number); }

    static vell::VLString titleFor(const vell::VLString& programTitle, int number);
    /* The desktop-unique mutex name of instance n. */
    static vell::VLString mutexName(const vell::VLString& exclusionBase, int number);

private:
    vl_mutex_t m_mutex = nullptr;
    int m_number = 1;
};

} // namespace followercore

#endif

// Mutexes with an owner and a recursion depth over a pthread mutex, plus a flock'ed lock file
// for named mutexes. The pthread mutex orders the threads of this process (a flock belongs to
// an open file, so two threads using one record would both "hold" it); the lock file orders
// records and processes.
#include "vl_mutex.h"

#include "internal/clock_p.h"
#include "internal/lockfile_p.h"
#include "internal/mutex_p.h"
#include "internal/record_p.h"
#include "internal/thread_id_p.h"

#include <algorithm>
#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

using namespace basalt;

namespace {

// Only Until reads the deadline; callers using the other two modes pass an empty timespec.
enum class WaitMode { Try, Forever, Until };

// The lock file has no timed lock of its own; a timed wait polls it in short steps up to the
// one deadline.
constexpr int64_t kLockFilePollMs = 5;

// Called with the pthread mutex already held, so one thread at a time works on this record's
// descriptor.
vl_status lockFile(MutexRecord* m, WaitMode mode, const timespec& deadline)
{
    for (;;) {
        const int op = mode == WaitMode::Forever ? LOCK_EX : LOCK_EX | LOCK_NB;
        if (flock(m->lockFd, op) == 0)
            return VL_STATUS_SUCCESS;
        // A signal interrupted the call, so it is simply tried again in every mode.
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return vl_status_getSystemErrorStatusForCode(errno);
        if (mode == WaitMode::Try)
            return VL_STATUS_BUSY;
        // The deadline is checked after an attempt, so a limit that has already run out still gets
        // one try at the file.
        const int64_t leftMs = msUntil(deadline);
        if (leftMs <= 0)
            return VL_STATUS_TIMEOUT;
        // With 12 ms left the sleeps are about 5, 5 and 2 ms, so the last one does not run far
        // past the deadline.
        usleep(static_cast<useconds_t>(std::min(leftMs, kLockFilePollMs) * 1000));
    }
}

// Takes the system side of the mutex: BUSY (try), TIMEOUT (until) or an errno on failure.
vl_status acquireSystem(MutexRecord* m, WaitMode mode, const timespec& deadline)
{
    int rc = 0;
    switch (mode) {
    case WaitMode::Try: rc = pthread_mutex_trylock(&m->system); break;
    case WaitMode::Forever: rc = pthread_mutex_lock(&m->system); break;
    // The deadline is on the monotonic clock, whereas pthread_mutex_timedlock would measure it
    // against the realtime clock.
    case WaitMode::Until: rc = pthread_mutex_clocklock(&m->system, CLOCK_MONOTONIC, &deadline); break;
    }
    if (rc == EBUSY)
        return VL_STATUS_BUSY;
    if (rc == ETIMEDOUT)
        return VL_STATUS_TIMEOUT;
    if (rc != 0)
        return vl_status_getSystemErrorStatusForCode(rc);
    if (m->lockFd >= 0) {
        // The same absolute deadline covers both steps, so time spent waiting for the pthread
        // mutex is not granted again for the file.
        const vl_status s = lockFile(m, mode, deadline);
        if (s != VL_STATUS_SUCCESS) {
            // Both parts are held or neither: keeping the pthread mutex here would block this
            // process's other threads on a mutex that has no owner.
            pthread_mutex_unlock(&m->system);
            return s;
        }
    }
    return VL_STATUS_SUCCESS;
}

// The file goes first, while the pthread mutex still keeps other threads out. In the opposite
// order another thread could lock through the same descriptor and then lose its file lock to this
// unlock.
void releaseSystem(MutexRecord* m)
{
    if (m->lockFd >= 0)
        flock(m->lockFd, LOCK_UN);
    pthread_mutex_unlock(&m->system);
}

vl_status lockWith(vl_mutex_t handle, WaitMode mode, const timespec& deadline)
{
    auto* m = recordOf<MutexRecord>(handle, VL_HANDLE_KIND_MUTEX);
    if (!m)
        return report(VL_STATUS_INVALID_HANDLE);
    const uint32_t self = currentThreadId();
    // Relaxed order is enough: only the calling thread stores its own id here, so a match means it
    // holds the mutex, and a stale value from another thread cannot match.
    if (m->owner.load(std::memory_order_relaxed) == self) {
        // Applies in every mode, so a holder's tryLock on a non-recursive mutex gives
        // WOULD_DEADLOCK, not BUSY.
        if (!(m->flags & VL_MUTEX_RECURSIVE))
            return report(VL_STATUS_WOULD_DEADLOCK);
        ++m->depth;
        return report(VL_STATUS_SUCCESS);
    }
    const vl_status s = acquireSystem(m, mode, deadline);
    if (s != VL_STATUS_SUCCESS)
        return report(s);
    m->owner.store(self, std::memory_order_relaxed);
    m->depth = 1;
    return report(VL_STATUS_SUCCESS);
}

} // namespace

extern "C" {

vl_mutex_t vl_mutex_create(int32_t flags, const char* name)
{
    auto* m = newRecord<MutexRecord>(VL_HANDLE_KIND_MUTEX);
    if (!m) {
        report(VL_STATUS_OUT_OF_MEMORY);
        return nullptr;
    }
    m->flags = static_cast<uint32_t>(flags);
    if (m->flags & VL_MUTEX_NAMED) {
        vl_status s = VL_STATUS_SUCCESS;
        m->lockFd = openLockFile(name, s);
        if (m->lockFd < 0) {
            releaseRecord(m);
            report(s);
            return nullptr;
        }
        m->name = name;
    }
    const int rc = pthread_mutex_init(&m->system, nullptr);
    if (rc != 0) {
        if (m->lockFd >= 0)
            close(m->lockFd);
        releaseRecord(m);
        report(vl_status_getSystemErrorStatusForCode(rc));
        return nullptr;
    }
    return m;
}

vl_status vl_mutex_lock(vl_mutex_t mutex)
{
    return lockWith(mutex, WaitMode::Forever, timespec{});
}

vl_status vl_mutex_tryLock(vl_mutex_t mutex)
{
    return lockWith(mutex, WaitMode::Try, timespec{});
}

vl_status vl_mutex_timedLock(vl_mutex_t mutex, uint64_t timeoutMs)
{
    if (timeoutMs == 0) {
        const vl_status s = vl_mutex_tryLock(mutex);
        // Reported again so that the last status agrees with the returned one; other results, such
        // as WOULD_DEADLOCK, pass through unchanged.
        return s == VL_STATUS_BUSY ? report(VL_STATUS_TIMEOUT) : s;
    }
    if (timeoutMs == VL_WAIT_INFINITE)
        return vl_mutex_lock(mutex);
    return lockWith(mutex, WaitMode::Until, deadlineAfterMs(timeoutMs));
}

vl_status vl_mutex_unlock(vl_mutex_t mutex)
{
    auto* m = recordOf<MutexRecord>(mutex, VL_HANDLE_KIND_MUTEX);
    if (!m)
        return report(VL_STATUS_INVALID_HANDLE);
    if (m->depth <= 0 || m->owner.load(std::memory_order_relaxed) != currentThreadId())
        return report(VL_STATUS_NOT_OWNER);
    // Only the outermost unlock reaches the system side: at depth 3 the first two calls just count
    // down to 1.
    if (--m->depth <= 0) {
        m->depth = 0;
        // Cleared before the release, because afterwards the next holder may already have stored
        // its id and a late zero would wipe it out.
        m->owner.store(0, std::memory_order_relaxed);
        releaseSystem(m);
    }
    return report(VL_STATUS_SUCCESS);
}

int vl_mutex_hasLock(vl_mutex_t mutex)
{
    auto* m = recordOf<MutexRecord>(mutex, VL_HANDLE_KIND_MUTEX);
    return m && m->owner.load(std::memory_order_relaxed) == currentThreadId();
}

// A snapshot that may be out of date on return. It looks at this record's owner only, so a named
// mutex held through another record or process does not show.
int vl_mutex_isLocked(vl_mutex_t mutex)
{
    auto* m = recordOf<MutexRecord>(mutex, VL_HANDLE_KIND_MUTEX);
    return m && m->owner.load(std::memory_order_relaxed) != 0;
}

// Sets the depth to 1 so that a single unlock lets go completely, and returns the former depth,
// say 3, for vl_mutex_restoreLock. A caller that does not hold the mutex gets -1.
int32_t vl_mutex_forceUnlock(vl_mutex_t mutex)
{
    auto* m = recordOf<MutexRecord>(mutex, VL_HANDLE_KIND_MUTEX);
    if (!m || m->owner.load(std::memory_order_relaxed) != currentThreadId())
        return -1;
    const int32_t depth = m->depth;
    if (depth > 0) {
        m->depth = 1;
        vl_mutex_unlock(mutex);
    }
    return depth;
}

vl_status vl_mutex_restoreLock(vl_mutex_t mutex, int32_t depth)
{
    // Accepts the -1 of a vl_mutex_forceUnlock that released nothing, so callers can pass its
    // result straight back.
    if (depth <= 0)
        return VL_STATUS_SUCCESS;
    const vl_status s = vl_mutex_lock(mutex);
    if (s != VL_STATUS_SUCCESS)
        return s;
    // The lock has just set the depth to 1; as holder, the caller may now overwrite it.
    static_cast<MutexRecord*>(mutex)->depth = depth;
    return VL_STATUS_SUCCESS;
}

vl_status vl_mutex_destroy(vl_mutex_t mutex)
{
    auto* m = recordOf<MutexRecord>(mutex, VL_HANDLE_KIND_MUTEX);
    if (!m)
        return report(VL_STATUS_INVALID_HANDLE);
    // A mutex destroyed by its holder is let go first; the pthread mutex must not be
    // destroyed while locked.
    if (m->depth > 0 && m->owner.load(std::memory_order_relaxed) == currentThreadId())
        releaseSystem(m);
    // Closed only after the release above, which still needs the descriptor to unlock the file.
    if (m->lockFd >= 0)
        close(m->lockFd);
    pthread_mutex_destroy(&m->system);
    releaseRecord(m);
    return report(VL_STATUS_SUCCESS);
}

} // extern "C"

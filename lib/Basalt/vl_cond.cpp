// Condition variables over a base-layer mutex. Waiters block on a private pthread condition
// (monotonic clock) under a private inner lock; tickets decide who may leave:
//   - every wait takes the next ticket while it still holds the guarding mutex;
//   - a signal hands out one permit valid for every ticket issued so far, and only while
//     there are more waiters than outstanding permits; a waiter with a ticket covered by a
//     permit consumes it and returns 0 (so a signal wakes exactly one of the threads that were
//     waiting when it came, and a signal with no waiter is not remembered);
//   - a broadcast releases every ticket issued so far; close releases everyone for good.
// The guarding mutex may be named or recursive, which a pthread condition cannot wait on, so
// a wait releases it completely and takes it back at the same depth.
#include "vl_cond.h"

#include "vl_mutex.h"

#include "internal/clock_p.h"
#include "internal/record_p.h"

#include <atomic>
#include <cerrno>
#include <pthread.h>

using namespace basalt;

namespace {

struct CondRecord {
    uint32_t header = 0;
    int32_t flags = 0;
    vl_mutex_t mutex = nullptr;
    bool ownsMutex = false;
    std::atomic<bool> closed{false};
    pthread_mutex_t inner;      // guards every field below
    pthread_cond_t changed;     // monotonic clock
    int32_t waiters = 0;        // threads inside a wait, between taking a ticket and leaving
    int32_t permits = 0;        // outstanding signals
    uint64_t lastTicket = 0;
    uint64_t permitTicket = 0;  // permits are valid for tickets up to this one
    uint64_t broadcastTicket = 0; // tickets up to this one are released
    int32_t inside = 0;         // threads inside any operation; destroy waits for 0
};

class InnerLock {
public:
    explicit InnerLock(CondRecord* c) : m_cond(c) { pthread_mutex_lock(&c->inner); }
    ~InnerLock() { pthread_mutex_unlock(&m_cond->inner); }
    InnerLock(const InnerLock&) = delete;
    InnerLock& operator=(const InnerLock&) = delete;

private:
    CondRecord* m_cond;
};

// Counts the calling thread as inside an operation for the lifetime of the guard, so that
// destroy does not release the record under it.
class Inside {
public:
    explicit Inside(CondRecord* c) : m_cond(c)
    {
        InnerLock lock(c);
        ++c->inside;
    }
    ~Inside()
    {
        InnerLock lock(m_cond);
        if (--m_cond->inside == 0)
            pthread_cond_broadcast(&m_cond->changed);
    }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;

private:
    CondRecord* m_cond;
};

// Takes the guarding mutex for one operation when the caller does not hold it.
class AutoLock {
public:
    explicit AutoLock(vl_mutex_t mutex) : m_mutex(mutex)
    {
        if (!vl_mutex_hasLock(mutex)) {
            m_status = vl_mutex_lock(mutex);
            m_taken = m_status == VL_STATUS_SUCCESS;
        }
    }
    ~AutoLock() { release(); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

    vl_status status() const { return m_status; }
    void release()
    {
        if (m_taken)
            vl_mutex_unlock(m_mutex);
        m_taken = false;
    }

private:
    vl_mutex_t m_mutex;
    bool m_taken = false;
    vl_status m_status = VL_STATUS_SUCCESS;
};

CondRecord* condOf(vl_condvar_t handle)
{
    return recordOf<CondRecord>(handle, VL_HANDLE_KIND_CONDVAR);
}

// Blocks (inner lock held) until this ticket is released, the variable is closed or the
// deadline passes. A permit that arrived by the time the limit ran out still counts: a
// timed-out waiter must not leave a permit behind that nobody else may take.
vl_status awaitTicket(CondRecord* c, uint64_t ticket, bool forever, const timespec& deadline)
{
    bool timedOut = false;
    for (;;) {
        if (c->closed.load())
            return VL_STATUS_CLOSED;
        if (c->broadcastTicket >= ticket)
            return VL_STATUS_SUCCESS;
        if (c->permits > 0 && c->permitTicket >= ticket) {
            --c->permits;
            return VL_STATUS_SUCCESS;
        }
        if (timedOut)
            return VL_STATUS_TIMEOUT;
        const int rc = forever ? pthread_cond_wait(&c->changed, &c->inner)
                               : pthread_cond_timedwait(&c->changed, &c->inner, &deadline);
        if (rc == ETIMEDOUT)
            timedOut = true;
        else if (rc != 0 && rc != EINTR)
            return vl_status_getSystemErrorStatusForCode(rc);
    }
}


enum class Release { One, All, Close };

// Signal, broadcast and close: under the guarding mutex (taken for the call when the caller
// does not hold it), hand out one permit, release every ticket issued so far, or close.
vl_status releaseWaiters(vl_condvar_t cond, Release release)
{
    auto* c = condOf(cond);
    if (!c)
        return report(VL_STATUS_INVALID_HANDLE);
    if (release == Release::Close && c->closed.load())
        return report(VL_STATUS_SUCCESS);
    Inside inside(c);
    AutoLock autoLock(c->mutex);
    if (autoLock.status() != VL_STATUS_SUCCESS)
        return report(autoLock.status());
    if (release != Release::Close && c->closed.load()) {
        autoLock.release();
        return report(VL_STATUS_CLOSED);
    }
    {
        InnerLock lock(c);
        switch (release) {
        case Release::One:
            if (c->waiters > c->permits) {
                ++c->permits;
                c->permitTicket = c->lastTicket;
                // Every waiter must look: the one the system would pick may hold a later ticket.
                pthread_cond_broadcast(&c->changed);
            }
            break;
        case Release::All:
            if (c->waiters > 0) {
                c->broadcastTicket = c->lastTicket;
                c->permits = 0;
                pthread_cond_broadcast(&c->changed);
            }
            break;
        case Release::Close:
            c->closed.store(true);
            pthread_cond_broadcast(&c->changed);
            break;
        }
    }
    autoLock.release();
    return report(VL_STATUS_SUCCESS);
}

} // namespace

extern "C" {

vl_condvar_t vl_condvar_create(int32_t flags)
{
    return vl_condvar_create_ex(flags, nullptr);
}

vl_condvar_t vl_condvar_create_ex(int32_t flags, vl_mutex_t mutex)
{
    bool ownsMutex = false;
    if (!mutex) {
        mutex = vl_mutex_create(VL_MUTEX_PRIVATE, nullptr);
        if (!mutex)
            return nullptr;
        ownsMutex = true;
    } else if (!recordOf<void>(mutex, VL_HANDLE_KIND_MUTEX)) {
        report(VL_STATUS_INVALID_HANDLE);
        return nullptr;
    }
    auto* c = newRecord<CondRecord>(VL_HANDLE_KIND_CONDVAR);
    if (!c) {
        if (ownsMutex)
            vl_mutex_destroy(mutex);
        report(VL_STATUS_OUT_OF_MEMORY);
        return nullptr;
    }
    c->flags = flags;
    c->mutex = mutex;
    c->ownsMutex = ownsMutex;
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    int rc = pthread_mutex_init(&c->inner, nullptr);
    if (rc == 0) {
        rc = pthread_cond_init(&c->changed, &attr);
        if (rc != 0)
            pthread_mutex_destroy(&c->inner);
    }
    pthread_condattr_destroy(&attr);
    if (rc != 0) {
        if (ownsMutex)
            vl_mutex_destroy(mutex);
        releaseRecord(c);
        report(vl_status_getSystemErrorStatusForCode(rc));
        return nullptr;
    }
    return c;
}

vl_status vl_condvar_wait(vl_condvar_t cond)
{
    return vl_condvar_timedWait(cond, VL_WAIT_INFINITE);
}

vl_status vl_condvar_timedWait(vl_condvar_t cond, uint64_t timeoutMs)
{
    auto* c = condOf(cond);
    if (!c)
        return report(VL_STATUS_INVALID_HANDLE);
    const bool forever = timeoutMs == VL_WAIT_INFINITE;
    const timespec deadline = forever ? timespec{} : deadlineAfterMs(timeoutMs);
    const vl_status before = vl_status_getLastError();

    Inside inside(c);
    AutoLock autoLock(c->mutex);
    if (autoLock.status() != VL_STATUS_SUCCESS)
        return report(autoLock.status());
    if (c->closed.load()) {
        autoLock.release();
        vl_status_setLastError(before);
        return VL_STATUS_CLOSED;
    }

    uint64_t ticket = 0;
    {
        InnerLock lock(c);
        ticket = ++c->lastTicket;
        ++c->waiters;
    }
    const int32_t depth = vl_mutex_forceUnlock(c->mutex);
    vl_status result = VL_STATUS_SUCCESS;
    {
        InnerLock lock(c);
        result = awaitTicket(c, ticket, forever, deadline);
        if (--c->waiters == 0)
            c->permits = 0;
    }
    const vl_status retaken = vl_mutex_restoreLock(c->mutex, depth);
    autoLock.release();
    if (retaken != VL_STATUS_SUCCESS)
        return report(retaken);
    if (result == VL_STATUS_CLOSED) {
        vl_status_setLastError(before);
        return VL_STATUS_CLOSED;
    }
    return report(result);
}

vl_status vl_condvar_signal(vl_condvar_t cond)
{
    return releaseWaiters(cond, Release::One);
}

vl_status vl_condvar_broadcast(vl_condvar_t cond)
{
    return releaseWaiters(cond, Release::All);
}

vl_status vl_condvar_close(vl_condvar_t cond)
{
    return releaseWaiters(cond, Release::Close);
}

int vl_condvar_isClosed(vl_condvar_t cond)
{
    auto* c = condOf(cond);
    return !c || c->closed.load();
}

int vl_condvar_isValidHandle(vl_condvar_t cond)
{
    return condOf(cond) != nullptr;
}

vl_mutex_t vl_condvar_getMutex(vl_condvar_t cond)
{
    auto* c = condOf(cond);
    return c ? c->mutex : nullptr;
}

vl_status vl_condvar_acquireMutex(vl_condvar_t cond)
{
    auto* c = condOf(cond);
    return c ? vl_mutex_lock(c->mutex) : VL_STATUS_SUCCESS;
}

vl_status vl_condvar_releaseMutex(vl_condvar_t cond)
{
    auto* c = condOf(cond);
    return c ? vl_mutex_unlock(c->mutex) : VL_STATUS_SUCCESS;
}

int vl_condvar_mutexHasLock(vl_condvar_t cond)
{
    auto* c = condOf(cond);
    return c && vl_mutex_hasLock(c->mutex);
}

vl_status vl_condvar_destroy(vl_condvar_t cond)
{
    auto* c = condOf(cond);
    if (!c)
        return report(VL_STATUS_INVALID_HANDLE);
    vl_condvar_close(cond);
    // The woken waiters need the guarding mutex to leave; a caller that holds it lends it to
    // them for the time of the wait and gets it back at the same depth.
    const int32_t heldDepth = vl_mutex_forceUnlock(c->mutex);
    {
        InnerLock lock(c);
        while (c->inside > 0)
            pthread_cond_wait(&c->changed, &c->inner);
    }
    pthread_cond_destroy(&c->changed);
    pthread_mutex_destroy(&c->inner);
    if (c->ownsMutex)
        vl_mutex_destroy(c->mutex);
    else if (heldDepth > 0)
        vl_mutex_restoreLock(c->mutex, heldDepth);
    releaseRecord(c);
    return report(VL_STATUS_SUCCESS);
}

} // extern "C"

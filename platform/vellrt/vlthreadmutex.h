/* A recursive lock to derive from or to hold as a member: classes whose operations call each
 * other while holding their own lock take it again without deadlocking. Unlike
 * VLLockableObject it is no VLObject, so it adds no virtual table to the class that uses it.
 * Any thread may lock; only the holder may unlock. */
#ifndef VELLRT_VLTHREADMUTEX_H
#define VELLRT_VLTHREADMUTEX_H

#include <Basalt/vl_status.h>
#include <vellrt/vlobject.h>

#include <cstdint>

namespace vell {

class VLThreadMutex {
public:
    VLThreadMutex();
    // A copy gets a lock of its own; lock state is never copied.
    VLThreadMutex(const VLThreadMutex&);
    VLThreadMutex& operator=(const VLThreadMutex&) { return *this; }
    ~VLThreadMutex();

    // Waits at most timeoutMs (0 tries once, kWaitForever waits without limit); VL_STATUS_TIMEOUT
    // when the time ran out. The holder may lock again; each lock needs its unlock.
    vl_status lock(int32_t timeoutMs = kWaitForever) const;
    // VL_STATUS_NOT_OWNER when the calling thread does not hold the lock.
    vl_status unlock() const;
    // True when the calling thread holds the lock.
    bool hasLock() const;

private:
    void* m_mutex; // the base layer's recursive mutex
};

} // namespace vell

#endif

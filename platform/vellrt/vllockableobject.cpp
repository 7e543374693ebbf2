// The recursive, time-limited lock of a lockable object, with owner tracking so that an unlock
// by a thread that does not hold the lock is refused instead of corrupting the mutex.
#include "vllockableobject.h"

#include <chrono>
#include <thread>

namespace vell {

VLLockableObject::~VLLockableObject() = default;

vl_status VLLockableObject::lock(int32_t timeoutMs)
{
    bool taken = false;
    if (timeoutMs < 0)
    {
        m_mutex.lock();
        taken = true;
    }
    else if (timeoutMs == 0)
        taken = m_mutex.try_lock();
    else
        taken = m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMs));
    if (!taken)
        return vl_status_setLastError(VL_STATUS_TIMEOUT);
    {
        std::lock_guard guard(m_ownerGuard);
        m_owner = std::this_thread::get_id();
        ++m_depth;
    }
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

vl_status VLLockableObject::lockForReading(int32_t timeoutMs) { return lock(timeoutMs); }
vl_status VLLockableObject::lockForWriting(int32_t timeoutMs) { return lock(timeoutMs); }

vl_status VLLockableObject::unlock()
{
    {
        std::lock_guard guard(m_ownerGuard);
        if (m_depth == 0 || m_owner != std::this_thread::get_id())
            return vl_status_setLastError(VL_STATUS_NOT_OWNER);
        if (--m_depth == 0)
            m_owner = std::thread::id();
    }
    m_mutex.unlock();
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

bool VLLockableObject::hasLock() const
{
    std::lock_guard guard(m_ownerGuard);
    return m_depth > 0 && m_owner == std::this_thread::get_id();
}

} // namespace vell

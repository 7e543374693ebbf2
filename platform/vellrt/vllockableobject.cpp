// The lockable object's lock: a recursive lock that knows its owner, so an unlock by a thread
// that does not hold it is refused instead of corrupting the lock.
#include "vllockableobject.h"

namespace vell {

VLLockableObject::VLLockableObject() = default;

// A copy gets a lock of its own (VLThreadMutex never copies lock state).
VLLockableObject::VLLockableObject(const VLLockableObject& other) : VLObject(other) {}

VLLockableObject& VLLockableObject::operator=(const VLLockableObject& other)
{
    VLObject::operator=(other);
    return *this;
}

VLLockableObject::~VLLockableObject() = default;

vl_status VLLockableObject::lock(int32_t timeoutMs) { return m_lock.lock(timeoutMs); }
vl_status VLLockableObject::lockForReading(int32_t timeoutMs) { return m_lock.lock(timeoutMs); }
vl_status VLLockableObject::lockForWriting(int32_t timeoutMs) { return m_lock.lock(timeoutMs); }

vl_status VLLockableObject::unlock() { return m_lock.unlock(); }

bool VLLockableObject::hasLock() const { return m_lock.hasLock(); }

} // namespace vell

// The lockable object's lock: the base layer's recursive mutex, which knows its owner, so an
// unlock by a thread that does not hold it is refused instead of corrupting the lock.
#include "vllockableobject.h"

#include <vellrt/vlexception.h>

#include <Basalt/vl_mutex.h>

#include <cstdint>

namespace vell {
namespace {

void* makeMutex()
{
    void* mutex = vl_mutex_create(VL_MUTEX_RECURSIVE, nullptr);
    if (!mutex)
        VL_THROW(VLMemoryException, "no mutex for a lockable object");
    return mutex;
}

} // namespace

VLLockableObject::VLLockableObject() : m_mutex(makeMutex()) {}

VLLockableObject::VLLockableObject(const VLLockableObject& other)
    : VLObject(other), m_mutex(makeMutex())
{
}

VLLockableObject& VLLockableObject::operator=(const VLLockableObject& other)
{
    VLObject::operator=(other);
    return *this;
}

VLLockableObject::~VLLockableObject() { vl_mutex_destroy(m_mutex); }

vl_status VLLockableObject::lock(int32_t timeoutMs)
{
    // The base layer takes all bits set as "no limit" and 0 as a single try.
    uint64_t limit = timeoutMs < 0 ? UINT64_MAX : static_cast<uint64_t>(timeoutMs);
    return vl_mutex_timedLock(m_mutex, limit);
}

vl_status VLLockableObject::lockForReading(int32_t timeoutMs) { return lock(timeoutMs); }
vl_status VLLockableObject::lockForWriting(int32_t timeoutMs) { return lock(timeoutMs); }

vl_status VLLockableObject::unlock() { return vl_mutex_unlock(m_mutex); }

bool VLLockableObject::hasLock() const { return vl_mutex_hasLock(m_mutex) != 0; }

} // namespace vell

// The recursive lock on the base layer's mutex, which knows its owner and depth.
#include "vlthreadmutex.h"

#include <vellrt/vlexception.h>

#include <Basalt/vl_mutex.h>

namespace vell {
namespace {

void* makeRecursiveMutex()
{
    void* mutex = vl_mutex_create(VL_MUTEX_RECURSIVE, nullptr);
    if (!mutex)
        VL_THROW(VLMemoryException, "no mutex for a thread mutex");
    return mutex;
}

} // namespace

VLThreadMutex::VLThreadMutex() : m_mutex(makeRecursiveMutex()) {}

VLThreadMutex::VLThreadMutex(const VLThreadMutex&) : m_mutex(makeRecursiveMutex()) {}

VLThreadMutex::~VLThreadMutex() { vl_mutex_destroy(m_mutex); }

vl_status VLThreadMutex::lock(int32_t timeoutMs) const
{
    // The base layer takes all bits set as "no limit" and 0 as a single try.
    const uint64_t limitMs = timeoutMs < 0 ? UINT64_MAX : static_cast<uint64_t>(timeoutMs);
    return vl_mutex_timedLock(m_mutex, limitMs);
}

vl_status VLThreadMutex::unlock() const { return vl_mutex_unlock(m_mutex); }

bool VLThreadMutex::hasLock() const { return vl_mutex_hasLock(m_mutex) != 0; }

} // namespace vell

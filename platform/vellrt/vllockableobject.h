/* An object with its own recursive lock, the base of every object shared between threads.
 * Public operations of subclasses take this lock; any thread may call lock and unlock. */
#ifndef VELLRT_VLLOCKABLEOBJECT_H
#define VELLRT_VLLOCKABLEOBJECT_H

#include <vellrt/vlobject.h>
#include <vellrt/vlthreadmutex.h>

namespace vell {

class VLLockableObject : public VLObject {
public:
    VLLockableObject();
    // A copy gets a lock of its own: lock state is never copied.
    VLLockableObject(const VLLockableObject& other);
    VLLockableObject& operator=(const VLLockableObject& other);
    ~VLLockableObject() override;

    // Recursive: the owning thread may lock again; every lock needs one unlock.
    // timeoutMs 0 tries once, kWaitForever waits without limit; VL_STATUS_TIMEOUT otherwise.
    vl_status lock(int32_t timeoutMs = kWaitForever) override;
    vl_status lockForReading(int32_t timeoutMs = kWaitForever) override;
    vl_status lockForWriting(int32_t timeoutMs = kWaitForever) override;
    // VL_STATUS_NOT_OWNER when the calling thread does not hold the lock.
    vl_status unlock() override;

    // True when the calling thread holds the lock.
    bool hasLock() const;
    // Kept for callers written against the older interface, where a lock had to be switched
    // on; every object here is always lockable.
    void synchronize() {}

private:
    VLThreadMutex m_lock;
};

/* Holds an object's lock for a scope. */
class VLObjectLock {
public:
    explicit VLObjectLock(VLObject& object) : m_object(object) { m_object.lock(kWaitForever); }
    ~VLObjectLock() { m_object.unlock(); }
    VLObjectLock(const VLObjectLock&) = delete;
    VLObjectLock& operator=(const VLObjectLock&) = delete;

private:
    VLObject& m_object;
};

} // namespace vell

#endif

/* What the message and notification clients share: a lock for reading a lockable object's
 * fields from a const getter. */
#ifndef HEARTH_MSGSERVER_P_H
#define HEARTH_MSGSERVER_P_H

#include <vellrt/vllockableobject.h>

namespace util::detail {

// Takes a lockable object's lock from a const member: the fields that a getter reads change
// under that lock while another thread connects or exchanges.
class ReadLock {
public:
    explicit ReadLock(const vell::VLLockableObject& object)
        : m_lock(const_cast<vell::VLLockableObject&>(object))
    {
    }

private:
    vell::VLObjectLock m_lock;
};

} // namespace util::detail

#endif

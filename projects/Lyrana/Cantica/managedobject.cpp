// The managed-object manager: reference counts and the list of live objects under one lock.
#include <Cantica/managedobject.h>

namespace cantica {

ManagedObject* ManagedObjectManager::add(ManagedObject* object)
{
    if (object == nullptr)
        return nullptr;
    vell::VLObjectLock hold(*this);
    object->incRefCount();
    if (object->refCount() == 1) {
        object->m_next = nullptr;
        object->m_previous = m_last;
        if (m_last != nullptr)
            m_last->m_next = object;
        else
            m_first = object;
        m_last = object;
        ++m_count;
    }
    return object;
}

void ManagedObjectManager::remove(ManagedObject* object)
{
    if (object == nullptr)
        return;
    vell::VLObjectLock hold(*this);
    // Only an object with a reference is listed; one that was never added is not, and its
    // removal must leave the list and the count as they are.
    const bool listed = object->refCount() >= 1;
    object->decRefCount();
    if (object->refCount() >= 1)
        return;
    if (listed) {
        if (object->m_previous != nullptr)
            object->m_previous->m_next = object->m_next;
        else
            m_first = object->m_next;
        if (object->m_next != nullptr)
            object->m_next->m_previous = object->m_previous;
        else
            m_last = object->m_previous;
        object->m_next = object->m_previous = nullptr;
        --m_count;
    }
    delete object;
}

int ManagedObjectManager::count()
{
    vell::VLObjectLock hold(*this);
    return m_count;
}

std::vector<const ManagedObject*> ManagedObjectManager::objects()
{
    vell::VLObjectLock hold(*this);
    std::vector<const ManagedObject*> listed;
    listed.reserve(static_cast<std::size_t>(m_count));
    for (const ManagedObject* object = m_first; object != nullptr; object = object->m_next)
        listed.push_back(object);
    return listed;
}

} // namespace cantica

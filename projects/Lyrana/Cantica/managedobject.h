// Managed objects: objects that several holders on several threads share (the Presenter's
// display objects and selection items) with one reference count each, kept in one list of live
// objects under the lock of the global manager theObjMgr.
#ifndef CANTICA_MANAGEDOBJECT_H
#define CANTICA_MANAGEDOBJECT_H

#include <vellrt/vllockableobject.h>

#include <vector>

namespace cantica {

class ManagedObjectManager;

// Holders never delete a managed object themselves: each takes a reference with theObjMgr.add
// when it takes the object and gives it back with theObjMgr.remove when it lets go; the remove
// that takes the count below 1 deletes the object. The list links and the count belong to the
// object's place in the manager, not to its value, so a copy starts unlisted with count 0.
class ManagedObject {
public:
    ManagedObject() noexcept = default;
    ManagedObject(const ManagedObject&) noexcept {}
    ManagedObject& operator=(const ManagedObject&) noexcept { return *this; }
    // Runs under the manager's lock (see ManagedObjectManager::remove).
    virtual ~ManagedObject() = default;

protected:
    // No lock is taken: call these only under the manager's lock or before the object is
    // shared.
    void incRefCount() noexcept { ++m_refCount; }
    void decRefCount() noexcept { --m_refCount; }
    int refCount() const noexcept { return m_refCount; }

private:
    friend class ManagedObjectManager;
    ManagedObject* m_next = nullptr;     // added after this one; null for the last
    ManagedObject* m_previous = nullptr; // added before this one; null for the first
    int m_refCount = 0;
};

// The list of live managed objects, oldest first, and every reference count changed through
// it, all under the manager's own (recursive) lock. An object is listed exactly while its count
// is 1 or more.
//
// Threads: add and remove may be called from any thread. The deleting remove runs the object's
// destructor while holding the lock, so a destructor must never call add or remove on another
// thread and wait for it.
class ManagedObjectManager : public vell::VLLockableObject {
public:
    ManagedObjectManager() = default;
    // Objects still listed are not deleted: their holders may outlive the manager.
    ~ManagedObjectManager() override = default;
    // One manager per process; a copy would share links with the original.
    ManagedObjectManager(const ManagedObjectManager&) = delete;
    ManagedObjectManager& operator=(const ManagedObjectManager&) = delete;

    // One more reference; the first links the object at the end of the list. Returns object
    // (null is returned at once).
    ManagedObject* add(ManagedObject* object);
    template <class T>
    T* add(T* object)
    {
        add(static_cast<ManagedObject*>(object));
        return object;
    }
    // One reference less; the one that takes the count below 1 unlinks and deletes the object.
    // An object that was never added is deleted at once and leaves the list and its count
    // alone. Null is ignored.
    void remove(ManagedObject* object);

    // Objects in the list.
    int count();
    // The listed objects, oldest first (a copy taken under the lock).
    std::vector<const ManagedObject*> objects();

private:
    ManagedObject* m_first = nullptr;
    ManagedObject* m_last = nullptr;
    int m_count = 0;
};

// The process's manager, built when the song library loads.
extern ManagedObjectManager theObjMgr;

} // namespace cantica

#endif

// The live-window registry: window ids, their peers, and posting under the registry's lock.
#include "windowregistry.h"
#include "windowregistry_p.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include "threadcheck.h"

namespace desktop {
namespace {

struct Entry {
    QObject* peer;
    QThread* thread; // the peer's thread, kept so that checks never touch the peer
};

class Registry {
public:
    WindowId add(QObject* peer)
    {
        const auto id = WindowId(m_nextId.fetch_add(1, std::memory_order_relaxed));
        std::lock_guard lock(m_mutex);
        m_windows.emplace(id, Entry{peer, peer->thread()});
        return id;
    }

    void remove(WindowId id)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_windows.find(id);
        if (found == m_windows.end())
            return;
        VL_ASSERT_THREAD(found->second.thread == QThread::currentThread(), "the window's thread");
        m_windows.erase(found);
    }

    bool contains(WindowId id) const
    {
        std::lock_guard lock(m_mutex);
        return m_windows.count(id) != 0;
    }

    QObject* peer(WindowId id) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_windows.find(id);
        if (found == m_windows.end())
            return nullptr;
        VL_ASSERT_THREAD(found->second.thread == QThread::currentThread(), "the window's thread");
        return found->second.thread == QThread::currentThread() ? found->second.peer : nullptr;
    }

    bool post(WindowId id, std::unique_ptr<QEvent> event)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_windows.find(id);
        if (found == m_windows.end())
            return false; // the event and what it carries are freed on return
        // Holding the lock keeps the window's thread from unregistering, and so from deleting
        // the peer, until the event is queued; Qt deletes queued events with their receiver.
        QCoreApplication::postEvent(found->second.peer, event.release());
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<WindowId, Entry> m_windows;
    std::atomic<std::uint64_t> m_nextId{1};
};

Registry& registry()
{
    // Never destroyed: workers may still post while the process exits.
    static Registry* const instance = new Registry;
    return *instance;
}

} // namespace

WindowId registerWindow(QObject* peer)
{
    if (!peer)
        return WindowId::none;
    DESKTOP_ASSERT_OBJECT_THREAD(peer);
    const WindowId id = registry().add(peer);
    // A peer deleted without unregistering (a child widget deleted with its parent) still
    // leaves the registry before its QObject part is gone.
    QObject::connect(peer, &QObject::destroyed, [id] { unregisterWindow(id); });
    return id;
}

void unregisterWindow(WindowId id)
{
    if (id != WindowId::none)
        registry().remove(id);
}

bool isWindow(WindowId id)
{
    return id != WindowId::none && registry().contains(id);
}

QObject* windowPeer(WindowId id)
{
    return id == WindowId::none ? nullptr : registry().peer(id);
}

namespace detail {

bool postEventToWindow(WindowId id, std::unique_ptr<QEvent> event)
{
    return id != WindowId::none && event && registry().post(id, std::move(event));
}

} // namespace detail
} // namespace desktop

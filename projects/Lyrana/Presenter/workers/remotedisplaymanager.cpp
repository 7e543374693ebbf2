// The display lists, the idle thread that deletes removed displays, and the fan-out to every
// active display.
#include <Presenter/workers/remotedisplaymanager.h>

#include <algorithm>
#include <utility>

namespace presenter {

// Keeps displays in two lists: add puts one in the active list, and remove shifts it to the
// removed list, where it stays referenced until reapRemoved finds that its thread has ended. One
// mutex guards both lists, while joins and deletions work on local vectors after the lock is
// released. run repeats the reaping pass, and stopAll empties both lists together and joins what
// they held.
RemoteDisplayManager::RemoteDisplayManager(IPresenter& app, util::VLAppConfig& store) : m_app(app), m_store(store) {}

RemoteDisplayManager::~RemoteDisplayManager()
{
    // The idle thread goes first because its pass uses m_mutex and m_removed, which are destroyed
    // after this body.
    stop(true);
    stopAll();
}

void RemoteDisplayManager::setDisplayTimeouts(int32_t connectMs, int32_t replyMs)
{
    std::lock_guard guard(m_mutex);
    m_connectMs = connectMs;
    m_replyMs = replyMs;
}

RemoteDisplayRef RemoteDisplayManager::add(const Connection& address, bool closeOnExit, PeerCheck peerCheck)
{
    std::lock_guard guard(m_mutex);
    // Search and append share one lock, so two simultaneous calls for the same address end up with
    // one display. When it already exists, closeOnExit and peerCheck of the later call are
    // ignored.
    for (const RemoteDisplayRef& display : m_active)
        if (display->address() == address)
            return display;
    auto display = std::make_shared<RemoteDisplay>(m_app, m_store, address, closeOnExit, std::move(peerCheck));
    // The reply limit switches both values on: after setDisplayTimeouts(500, 0) the 500 is not
    // applied either.
    if (m_replyMs > 0)
        display->setTimeouts(m_connectMs, m_replyMs);
    m_active.push_back(display);
    display->start();
    return display;
}

bool RemoteDisplayManager::remove(const Connection& address)
{
    RemoteDisplayRef removed;
    {
        std::lock_guard guard(m_mutex);
        auto found = std::find_if(m_active.begin(), m_active.end(),
                                  [&](const RemoteDisplayRef& display) { return display->address() == address; });
        if (found == m_active.end())
            return false;
        // This reference keeps the display alive through withdraw, which runs unlocked, when
        // reapRemoved may already have dropped the one in m_removed.
        removed = *found;
        m_active.erase(found);
        m_removed.push_back(removed);
    }
    removed->withdraw(); // never waits: the idle thread joins it
    return true;
}

size_t RemoteDisplayManager::queue(DisplayObject& object, RemoteDisplay* display)
{
    // A given display is not looked up in the active list and no lock is taken, so the caller must
    // keep it alive.
    if (display)
        return display->queue(object) ? 1 : 0;
    std::lock_guard guard(m_mutex);
    size_t queued = 0;
    for (const RemoteDisplayRef& active : m_active)
        queued += active->queue(object) ? 1 : 0;
    return queued;
}

void RemoteDisplayManager::applyDisplayCode(int code)
{
    std::lock_guard guard(m_mutex);
    for (const RemoteDisplayRef& active : m_active)
        active->applyDisplayCode(code);
}

std::vector<RemoteDisplayRef> RemoteDisplayManager::activeDisplays() const
{
    std::lock_guard guard(m_mutex);
    return m_active;
}

size_t RemoteDisplayManager::removedCount() const
{
    std::lock_guard guard(m_mutex);
    return m_removed.size();
}

void RemoteDisplayManager::reapRemoved()
{
    std::vector<RemoteDisplayRef> ended;
    {
        std::lock_guard guard(m_mutex);
        // Running displays move to the front in their old order: running A, ended B, running C
        // becomes A, C, B, and only B is taken out.
        auto firstEnded = std::stable_partition(m_removed.begin(), m_removed.end(),
                                                [](const RemoteDisplayRef& display) { return !display->stopped(); });
        ended.assign(std::make_move_iterator(firstEnded), std::make_move_iterator(m_removed.end()));
        m_removed.erase(firstEnded, m_removed.end());
    }
    ended.clear(); // joined and deleted outside the lock (unless a caller still holds one)
}

void RemoteDisplayManager::stopAll()
{
    std::vector<RemoteDisplayRef> all;
    {
        std::lock_guard guard(m_mutex);
        all = std::move(m_active);
        all.insert(all.end(), m_removed.begin(), m_removed.end());
        // A moved-from vector has no guaranteed content, so clear makes it empty for certain.
        m_active.clear();
        m_removed.clear();
    }
    // Every display is asked first, so that they all end side by side, then each is joined.
    for (const RemoteDisplayRef& display : all)
        display->stop(false);
    for (const RemoteDisplayRef& display : all)
        display->stop(true);
}

int32_t RemoteDisplayManager::run()
{
    // Displays still in the removed list when this loop ends are left to stopAll.
    while (sleepUnlessStopped(kIdleMs))
        reapRemoved();
    return 0;
}

} // namespace presenter

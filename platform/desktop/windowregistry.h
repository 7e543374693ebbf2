/* The live-window registry: window ids stand in for window handles. A window registers its Qt
 * peer (the QObject that receives its events) and gets an id that is never reused in the
 * process; other threads keep only the id. Posting looks the id up under the registry's lock
 * and queues the event while holding it, and a window is unregistered (on its own thread)
 * before its peer dies, so a message to a window that has gone is refused instead of reaching
 * freed memory. Messages still queued when the peer dies are deleted with their data.
 *
 * Threads: registration, unregistration and windowPeer() on the window's thread (the peer's
 * thread); isWindow() and posting (appmessage.h) from any thread. */
#ifndef DESKTOP_WINDOWREGISTRY_H
#define DESKTOP_WINDOWREGISTRY_H

#include <cstdint>

class QObject;

namespace desktop {

/* A window's id; none (0) is no window. Ids count up from 1 and are never reused. */
enum class WindowId : std::uint64_t { none = 0 };

/* Registers a live peer and returns its id. The window is also unregistered when the peer is
 * destroyed, as a safety net; windows unregister first (WindowRegistration). none for a null
 * peer. The peer's thread. */
WindowId registerWindow(QObject* peer);

/* Removes a window: posts to it fail from now on. Unknown ids and none are ignored. The
 * window's thread. */
void unregisterWindow(WindowId id);

/* True while the window is registered. The answer may be outdated when a worker acts on it;
 * posting decides under the lock. Any thread. */
bool isWindow(WindowId id);

/* The peer of a live window, or null when the id is not registered. The window's thread: the
 * pointer stays valid only while that thread does not destroy the window. */
QObject* windowPeer(WindowId id);

/* Holds one registration: registers the peer at construction and unregisters at destruction.
 * Make it a member of the peer (or of the object that deletes the peer, destroyed before it)
 * so that the window leaves the registry before its peer is torn down. Move-only. The peer's
 * thread. */
class WindowRegistration {
public:
    WindowRegistration() noexcept = default;
    explicit WindowRegistration(QObject* peer) : m_id(registerWindow(peer)) {}
    ~WindowRegistration() { reset(); }

    WindowRegistration(WindowRegistration&& other) noexcept : m_id(other.m_id)
    {
        other.m_id = WindowId::none;
    }
    WindowRegistration& operator=(WindowRegistration&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_id = other.m_id;
            other.m_id = WindowId::none;
        }
        return *this;
    }
    WindowRegistration(const WindowRegistration&) = delete;
    WindowRegistration& operator=(const WindowRegistration&) = delete;

    WindowId id() const noexcept { return m_id; }
    /* Unregisters now (the window is being destroyed); the id stays none afterwards. */
    void reset() noexcept
    {
        if (m_id != WindowId::none)
            unregisterWindow(m_id);
        m_id = WindowId::none;
    }

private:
    WindowId m_id = WindowId::none;
};

} // namespace desktop

#endif

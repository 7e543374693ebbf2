/* What the message server's listener, the notification listener and the two clients share:
 * the accept loop (listen, accept with a time limit, hand each connection over, reap ended
 * connection threads, and on the way out stop every connection thread and wait for all of
 * them), the list of connection threads, and a lock for reading a lockable object's fields. */
#ifndef HEARTH_MSGSERVER_P_H
#define HEARTH_MSGSERVER_P_H

#include <Basalt/vl_status.h>
#include <vellrt/vllockableobject.h>
#include <vellrt/vlsocket.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vell {
class VLLog;
class VLThread;
}

namespace util::detail {

// What the loop asks of its listener; each runs on the listener's thread.
struct AcceptHooks {
    std::function<void(vell::VLTcpSocket*)> addClient; // takes ownership of the socket
    std::function<void()> checkClients;
    std::function<void()> stopClients;
    std::function<bool()> hasClients;
};

class AcceptLoop {
public:
    static constexpr int32_t kAcceptTimeoutMs = 1000;
    static constexpr int32_t kStopStepMs = 100;
    // Pause before listening again after the listening socket failed, so that a lasting
    // fault does not spin.
    static constexpr int32_t kRelistenDelayMs = 1000;

    // name starts every log line ("VLMsgClientListener").
    AcceptLoop(const char* name, int32_t port) : m_name(name), m_port(port) {}

    // The listener's run(): 0 after a stop, 1 when the socket cannot be opened, 3 when the
    // port cannot be listened on at start.
    int32_t run(vell::VLThread& thread, vell::VLLog* log, const AcceptHooks& hooks);

    // Any thread. Wakes a waiting accept (the loop then sees that it may not go on).
    void wake();
    // Any thread. The bound port once listening; 0 when the loop ended first or the time ran out.
    uint16_t waitForListeningPort(int32_t timeoutMs);
    int32_t port() const { return m_port; }

private:
    void setListening(uint16_t port, bool ended);
    bool relisten(vell::VLThread& thread, vell::VLLog* log);

    const std::string m_name;
    const int32_t m_port;
    // The loop's socket; m_mutex guards opening and closing it against wake() from outside.
    vell::VLTcpSocket m_listening;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint16_t m_boundPort = 0; // guarded by m_mutex
    bool m_ended = false;     // guarded by m_mutex
};

// A listener's connection threads, owned, under a lock of their own. The listener's thread
// adds and reaps; any thread counts, stops or walks them. The lock is never held across a join.
template <typename Thread>
class ThreadList {
public:
    // Registers the thread, then starts it.
    void add(std::unique_ptr<Thread> thread)
    {
        Thread* started = thread.get();
        {
            std::lock_guard guard(m_mutex);
            m_threads.push_back(std::move(thread));
        }
        started->start();
    }

    // Removes every thread that has ended and deletes it outside the lock, so that a walk
    // (a notification being queued) never waits for a join.
    void reap()
    {
        std::vector<std::unique_ptr<Thread>> ended;
        {
            std::lock_guard guard(m_mutex);
            for (auto it = m_threads.begin(); it != m_threads.end();)
            {
                if ((*it)->stopped())
                {
                    ended.push_back(std::move(*it));
                    it = m_threads.erase(it);
                }
                else
                    ++it;
            }
        }
    }

    // Calls visit(thread) for every thread, in list order, under the lock: visit must not
    // wait on the network.
    template <typename Visit>
    void forEach(Visit visit)
    {
        std::lock_guard guard(m_mutex);
        for (auto& thread : m_threads)
            visit(*thread);
    }

    void stopAll()
    {
        forEach([](Thread& thread) { thread.stop(false); });
    }

    size_t size() const
    {
        std::lock_guard guard(m_mutex);
        return m_threads.size();
    }

    // The accept loop's hooks for a listener that keeps its threads here; addClient makes,
    // registers and starts the thread for an accepted socket.
    AcceptHooks acceptHooks(std::function<void(vell::VLTcpSocket*)> addClient)
    {
        AcceptHooks hooks;
        hooks.addClient = std::move(addClient);
        hooks.checkClients = [this] { reap(); };
        hooks.stopClients = [this] { stopAll(); };
        hooks.hasClients = [this] { return size() != 0; };
        return hooks;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Thread>> m_threads; // guarded by m_mutex
};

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

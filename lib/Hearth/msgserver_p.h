/* The accept loop that the message server's listener and the notification listener share:
 * listen, accept with a time limit, hand each connection over, reap ended connection threads,
 * and on the way out stop every connection thread and wait for all of them. */
#ifndef HEARTH_MSGSERVER_P_H
#define HEARTH_MSGSERVER_P_H

#include <Basalt/vl_status.h>
#include <vellrt/vlsocket.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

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

} // namespace util::detail

#endif

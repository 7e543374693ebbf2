/* The server side of the request/reply protocol (msgids.h): VLMsgClientListener accepts TCP
 * connections and runs one VLMsgClientThread per connection; a subclass of each supplies the
 * factory and the handler that answers every received message.
 *
 * Lifetime: a subclass whose thread calls into its own members (processMessage, createClient)
 * must call stop(true) in its own destructor, as every VLThread subclass does. */
#ifndef HEARTH_MSGSERVER_H
#define HEARTH_MSGSERVER_H

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vell {
class VLLog;
class VLTcpSocket;
}

namespace util {

namespace detail {
class AcceptLoop;
template <typename Thread>
class ThreadList;
}

/* One connection: receives messages until the peer goes away or the thread is stopped, and
 * hands each to processMessage on this thread. A malformed frame or a vanished peer ends only
 * this connection; an exception thrown by the handler is logged and closes the connection. */
class VLMsgClientThread : public vell::VLThread {
public:
    // owns: the thread deletes the socket when done with it. Socket and log may be null (a
    // listener attaches the accepted socket and its log before it starts the thread).
    VLMsgClientThread(vell::VLTcpSocket* socket, bool owns, vell::VLLog* log);
    // A copy is a new, unstarted thread on the same connection (shared, counted), log and
    // status. Assigning to a running thread changes nothing.
    VLMsgClientThread(const VLMsgClientThread& other);
    VLMsgClientThread& operator=(const VLMsgClientThread& other);
    ~VLMsgClientThread() override;

    // Wakes a blocked receive by shutting the connection down, then the thread's own stop.
    // Any thread.
    vl_status stop(bool wait = false) override;
    // The service loop; returns 0.
    int32_t run() override;

    // Called on this thread before and after the loop; false from onStartup skips the loop.
    virtual bool onStartup();
    virtual bool onShutdown();
    // Handles one received message (the loop reuses the object); answers with sendMsg or
    // sendStatus. Runs on this thread.
    virtual void processMessage(vell::VLMsg& message) = 0;

    // Attaches a connection; before start() only. Attaching the socket that is already
    // attached only upgrades it to owned, so a factory may pass the socket in as well.
    void attach(vell::VLTcpSocket* socket, bool owns);
    // Before start() only; not owned; null logs nothing.
    void setLog(vell::VLLog* log) { m_log = log; }
    vell::VLLog* log() const { return m_log; }
    // Status of the last send or receive. Any thread.
    vl_status status() const { return m_lastStatus.load(); }

protected:
    /* One send or receive on the connection (this thread). A failure is logged and shuts the
     * connection down, which ends the loop at its next receive. */
    bool sendMsg(const vell::VLMsg& message);
    bool receiveMsg(vell::VLMsg& message, int32_t timeoutMs = vell::kWaitForever);
    // Sends a new message: id, field 1 the status, field 2 the text.
    bool sendStatus(uint32_t id, int32_t status, const vell::VLString& text);

    vell::VLMsgSocket& messageSocket() { return m_socket; }

private:
    void logLine(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    vell::VLMsgSocket m_socket;
    bool m_ownsSocket = false;
    vell::VLLog* m_log = nullptr;
    std::atomic<vl_status> m_lastStatus{VL_STATUS_SUCCESS};
};

/* Accepts connections on a port (every local address, backlog 5) and runs a client thread for
 * each. An accept failure other than a time-out is logged and the port is listened on again
 * after a pause: a server never ends for good because of a network fault. Stopping ends
 * every client thread, and run() returns only after all of them have ended and been deleted. */
class VLMsgClientListener : public vell::VLThread {
public:
    // port 0 listens on any free port (see waitForListeningPort). log may be null; not owned.
    VLMsgClientListener(int32_t port, vell::VLLog* log);
    // A copy is a new, unstarted listener on the same port and log, without clients: the
    // client threads belong to the listener that accepted them. Assigning to a running
    // listener changes nothing.
    VLMsgClientListener(const VLMsgClientListener& other);
    VLMsgClientListener& operator=(const VLMsgClientListener& other);
    ~VLMsgClientListener() override;

    // Asks the loop to end and wakes its accept at once. Any thread.
    vl_status stop(bool wait = false) override;
    // The accept loop: 0 after a stop, 1 when the socket cannot be opened, 3 when the port
    // cannot be listened on.
    int32_t run() override;

    // The factory: a new thread for the accepted socket, or null to refuse the connection
    // (the listener then closes it). Runs on the listener's thread.
    virtual VLMsgClientThread* createClient(vell::VLTcpSocket* socket) = 0;

    int32_t port() const;
    vell::VLLog* log() const { return m_log; }
    // The port actually listened on, once listening; 0 when run() ended first or timeoutMs
    // passed. Any thread.
    uint16_t waitForListeningPort(int32_t timeoutMs);
    // Live connection threads. Any thread.
    size_t clientCount() const;

protected:
    // Listener thread only: creates, registers and starts a client thread (owns socket).
    void addClient(vell::VLTcpSocket* socket);
    // Listener thread only: deletes every client thread that has ended.
    void checkClients();
    // Asks every client thread to stop. Any thread.
    void stopClients();
    // Shuts the listening socket down as a failing network would. Any thread.
    void shutdownListeningSocket();

private:
    std::unique_ptr<detail::AcceptLoop> m_loop;
    vell::VLLog* m_log = nullptr;
    std::unique_ptr<detail::ThreadList<VLMsgClientThread>> m_clients;
};

} // namespace util

#endif

/* The server side of the request/reply protocol (msgids.h): VLMsgClientListener accepts TCP
 * connections and runs one VLMsgClientThread per connection; a subclass of each supplies the
 * factory and the handler that answers every received message. Both are thin users of the
 * server core (tcpserver.h), which gives them the connection cap, the idle and frame
 * deadlines, the send time limit and hang-up detection.
 *
 * Lifetime: a subclass whose thread calls into its own members (processMessage, createClient)
 * must call stop(true) in its own destructor, as every VLThread subclass does. Copies are not
 * made: a thread or listener owns a connection or a port, which cannot be in two places. */
#ifndef HEARTH_MSGSERVER_H
#define HEARTH_MSGSERVER_H

#include <Hearth/tcpconnection.h>
#include <Hearth/tcpserver.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vell {
class VLLog;
class VLTcpSocket;
}

namespace util {

/* One connection: receives messages until the peer goes away, stays idle past the idle limit
 * or the thread is stopped, and hands each to processMessage on this thread. A malformed
 * frame or a vanished peer ends only this connection; an exception thrown by the handler is
 * logged and closes the connection. */
class VLMsgClientThread : public TcpConnection {
public:
    // owns: the thread deletes the socket when done with it. Socket and log may be null (a
    // listener attaches the accepted socket and its log before it starts the thread).
    VLMsgClientThread(vell::VLTcpSocket* socket, bool owns, vell::VLLog* log);
    ~VLMsgClientThread() override;

    // Called on this thread before and after the loop; false from onStartup skips the loop.
    virtual bool onStartup();
    virtual bool onShutdown();
    // Handles one received message (the loop reuses the object); answers with sendMsg or
    // sendStatus. Runs on this thread.
    virtual void processMessage(vell::VLMsg& message) = 0;

    // Attaches a connection; before start() only. Attaching the socket that is already
    // attached only upgrades it to owned, so a factory may pass the socket in as well.
    void attach(vell::VLTcpSocket* socket, bool owns) { attachSocket(socket, owns); }
    // Status of the last send or receive. Any thread.
    vl_status status() const { return m_lastStatus.load(); }

protected:
    /* One send or receive on the connection (this thread). A failure is logged and ends the
     * connection once the handler returns. */
    bool sendMsg(const vell::VLMsg& message);
    bool receiveMsg(vell::VLMsg& message, int32_t timeoutMs = vell::kWaitForever);
    // Sends a new message: id, field 1 the status, field 2 the text.
    bool sendStatus(uint32_t id, int32_t status, const vell::VLString& text);

private:
    bool onOpen() final;
    void onMessage(vell::VLMsg& message) final;
    void onClose() final;

    std::atomic<vl_status> m_lastStatus{VL_STATUS_SUCCESS};
};

/* Accepts connections on a port (every local address, the system's backlog, at most
 * kDefaultMaxConnections at once) and runs a client thread for each. An accept failure other
 * than a time-out is logged and the port is listened on again after a pause. Stopping ends
 * every client thread, and run() returns only after all of them have ended and been deleted. */
class VLMsgClientListener : public TcpServer {
public:
    static constexpr size_t kDefaultMaxConnections = 128;

    // port 0 listens on any free port (see waitForListeningPort). log may be null; not owned.
    VLMsgClientListener(int32_t port, vell::VLLog* log);
    ~VLMsgClientListener() override;

    // The factory: a new thread for the accepted socket, or null to refuse the connection
    // (the listener then closes it). Runs on the listener's thread.
    virtual VLMsgClientThread* createClient(vell::VLTcpSocket* socket) = 0;

    int32_t port() const { return options().port; }
    // Live connection threads. Any thread.
    size_t clientCount() const { return connectionCount(); }

protected:
    TcpConnection* createConnection(vell::VLTcpSocket* socket) final;
    // Deletes every client thread that has ended. Any thread.
    void checkClients() { reapConnections(); }
    // Asks every client thread to stop. Any thread.
    void stopClients() { stopConnections(); }
};

} // namespace util

#endif

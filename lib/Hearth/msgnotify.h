/* The notification service: VLMsgNotifyListener accepts subscribers and runs one
 * VLMsgNotifyThread with its own bounded queue per subscriber; notifyClients queues a
 * notification, encoded once, for each. VLMsgNotifyClient is the subscriber: a thread that connects,
 * subscribes, reconnects when the connection is lost and hands every notification to
 * processNotification.
 *
 * Exchange on a notification connection (ids and fields in msgids.h):
 *   subscriber -> server  0x2000010B  field 44 filter, unsigned 32-bit (required)
 *   server -> subscriber  0x1000010B  field 1 status 0
 *   server -> subscriber  0x3xxxxxxx  notifications, any number, in the order queued
 * The server keeps the filter with the subscriber and sends every notification whatever it
 * says. A first message of any other form ends the connection without an answer. */
#ifndef HEARTH_MSGNOTIFY_H
#define HEARTH_MSGNOTIFY_H

#include <Hearth/tcpconnection.h>
#include <Hearth/tcpserver.h>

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

/* One subscriber on the server, a connection of the server core (tcpconnection.h): waits for
 * the subscribe message (the idle limit until then is the subscribe time limit), answers it,
 * then sends its queue in order. Anything the subscriber sends afterwards is read and
 * ignored; a subscriber that hangs up is noticed at once. The queue is bounded: a subscriber
 * that stops reading fills it, and is then dropped (logged, connection closed) instead of
 * holding up the server or the others. */
class VLMsgNotifyThread : public TcpConnection {
public:
    // Notifications that may wait for one subscriber before it counts as not reading.
    static constexpr size_t kDefaultQueueCapacity = 1000;
    // How long a new connection may stay silent before its subscription must have come, so
    // that a peer that connects and says nothing does not hold a thread for ever.
    static constexpr int32_t kDefaultSubscribeTimeoutMs = 30000;
    // The subscription is small: a peer that announces more is not subscribing.
    static constexpr uint32_t kMaxSubscribeFrameBytes = 64 * 1024;

    // owns: the thread deletes the socket when done with it. log may be null; not owned.
    VLMsgNotifyThread(vell::VLTcpSocket* socket, bool owns, vell::VLLog* log,
                      size_t queueCapacity = kDefaultQueueCapacity,
                      int32_t subscribeTimeoutMs = kDefaultSubscribeTimeoutMs);
    ~VLMsgNotifyThread() override;

    /* Queues a copy of message. False when the thread has ended or the queue is full; a full
     * queue drops the subscriber (stop). Never waits on the network. Any thread. */
    bool addNotification(const vell::VLMsg& message) { return postMessage(message); }

    // The subscriber's filter; 0 until subscribed. Any thread.
    uint32_t filter() const { return m_filter.load(); }
    // Notifications queued before the subscription are sent after its answer.
    size_t queuedCount() const { return TcpConnection::queuedCount(); }

private:
    bool onOpen() override;
    void onMessage(vell::VLMsg& message) override;
    void onClose() override;

    std::atomic<uint32_t> m_filter{0};
    bool m_answered = false; // the connection's thread only
};

/* Accepts subscribers on a port (every local address, the system's backlog, at most
 * kDefaultMaxSubscribers at once) on the server core, including listening again after an
 * accept failure. notifyClients encodes a notification once and queues the shared frame for
 * every subscriber. Stopping ends every subscriber thread, and run() returns only after all
 * of them have ended and been deleted. */
class VLMsgNotifyListener : public TcpServer {
public:
    static constexpr size_t kDefaultMaxSubscribers = 128;

    // port 0 listens on any free port (see waitForListeningPort). log may be null; not owned,
    // and handed to every subscriber thread.
    VLMsgNotifyListener(int32_t port, vell::VLLog* log);
    ~VLMsgNotifyListener() override;

    /* Queues the notification for every subscriber (also one whose subscription is still on
     * its way: it is sent after the answer), in list order. Only queues: a slow or stalled
     * subscriber delays no other and never the caller. Any thread. */
    void notifyClients(const vell::VLMsg& message) { broadcast(message); }

    // Queue capacity of subscriber threads created from now on.
    void setQueueCapacity(size_t capacity) { m_queueCapacity.store(capacity); }
    // Time a new connection has to subscribe, for subscriber threads created from now on.
    void setSubscribeTimeoutMs(int32_t timeoutMs) { m_subscribeTimeoutMs.store(timeoutMs); }
    int32_t port() const { return options().port; }
    // Live subscriber threads. Any thread.
    size_t clientCount() const { return connectionCount(); }

protected:
    TcpConnection* createConnection(vell::VLTcpSocket* socket) override;

private:
    std::atomic<size_t> m_queueCapacity{VLMsgNotifyThread::kDefaultQueueCapacity};
    std::atomic<int32_t> m_subscribeTimeoutMs{VLMsgNotifyThread::kDefaultSubscribeTimeoutMs};
};

/* The subscriber. Either run as a thread (setConnectionParameters, then start: it connects,
 * subscribes, reconnects about every 100 ms while the server is away, and calls
 * processNotification on its own thread), or driven by hand with connect and
 * waitForNotification. Every operation may be called from any thread; no lock is held while
 * waiting on the network. A subclass that overrides processNotification calls stop() in its
 * own destructor, so that the thread never calls into a half-destroyed object. */
class VLMsgNotifyClient : public vell::VLThread {
public:
    static constexpr int32_t kDefaultConnectTimeoutMs = 10000;
    static constexpr int32_t kDefaultReplyTimeoutMs = 10000;
    static constexpr int32_t kReconnectDelayMs = 100;

    VLMsgNotifyClient();
    // Copies host, port, filter, status and time limits; the copy starts disconnected, since
    // one connection cannot feed two readers.
    VLMsgNotifyClient(const VLMsgNotifyClient& other);
    VLMsgNotifyClient& operator=(const VLMsgNotifyClient& other);
    // Stops the thread and closes the connection.
    ~VLMsgNotifyClient() override;

    // Where the thread connects to; connects nothing now.
    void setConnectionParameters(const vell::VLString& host, int32_t port, uint32_t filter);
    /* Connects to host:port (1..65535) and subscribes with filter. VL_STATUS_OPERATION_FAILED
     * while connected, VL_STATUS_BAD_REPLY for an answer of another id or without field 1,
     * else the answer's status. On failure the connection is closed. */
    bool connect(const vell::VLString& host, int32_t port, uint32_t filter);
    // Closes the connection; the status is left as it was.
    bool disconnect();
    bool isSocketConnected() const;
    bool isConnected() const { return isSocketConnected(); }
    /* Receives the next notification into message. VL_STATUS_BAD_REPLY for a message of
     * another class (dropped; message unchanged, connection kept), VL_STATUS_TIMEOUT when none
     * came in time (connection kept), VL_STATUS_OPERATION_FAILED when not connected; any other
     * failure closes the connection. */
    bool waitForNotification(vell::VLMsg& message, int32_t timeoutMs = vell::kWaitForever);
    /* Sends message as it is and receives the answer into it; the answer's id must equal id
     * (else VL_STATUS_BAD_REPLY). A failed or mismatched exchange closes the connection, so a
     * late answer can never be taken for the next one. */
    bool sendAndReceive(vell::VLMsg& message, uint32_t id);
    // "host:port" while connected, else empty.
    vell::VLString getServerName() const;

    // Ends the loop, closes the connection and, whatever wait says, waits until the thread has
    // ended (unless called from the thread itself). Any thread.
    vl_status stop(bool wait = false) override;
    int32_t run() override;
    // Called on the thread for every notification; does nothing here.
    virtual void processNotification(vell::VLMsg& message);

    vl_status status() const;
    vell::VLString host() const;
    int32_t port() const;
    uint32_t filter() const;
    void setConnectTimeoutMs(int32_t timeoutMs);
    void setReplyTimeoutMs(int32_t timeoutMs);

private:
    bool setStatus(vl_status status);
    // Drops the connection when it is still the one given (another may have replaced it).
    void closeIfCurrent(const vell::VLMsgSocket& socket);

    vell::VLMsgSocket m_socket; // guarded by the object's lock; readers take a counted copy
    vl_status m_status = VL_STATUS_SUCCESS;
    vell::VLString m_host;
    int32_t m_port = 0;
    uint32_t m_filter = 0;
    int32_t m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    int32_t m_replyTimeoutMs = kDefaultReplyTimeoutMs;
};

} // namespace util

#endif

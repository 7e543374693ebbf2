/* The notification service: VLMsgNotifyListener accepts subscribers and runs one
 * VLMsgNotifyThread with its own bounded queue per subscriber; notifyClients queues a copy of a
 * notification for each. VLMsgNotifyClient is the subscriber: a thread that connects,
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

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlqueue.h>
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

/* One subscriber on the server: waits for the subscribe message, answers it, then sends its
 * queue in order. The queue is bounded: a subscriber that stops reading fills it, and is then
 * dropped (logged, connection closed) instead of holding up the server or the others. */
class VLMsgNotifyThread : public vell::VLThread {
public:
    // Notifications that may wait for one subscriber before it counts as not reading.
    static constexpr size_t kDefaultQueueCapacity = 1000;
    // How long a new connection may stay silent before its subscription must have come, so
    // that a peer that connects and says nothing does not hold a thread for ever.
    static constexpr int32_t kDefaultSubscribeTimeoutMs = 30000;

    // owns: the thread deletes the socket when done with it. log may be null; not owned.
    VLMsgNotifyThread(vell::VLTcpSocket* socket, bool owns, vell::VLLog* log,
                      size_t queueCapacity = kDefaultQueueCapacity,
                      int32_t subscribeTimeoutMs = kDefaultSubscribeTimeoutMs);
    // A copy is a new, unstarted thread on the same connection (shared, counted), with the
    // log, the filter and an empty queue of the same capacity. Assigning to a running thread
    // changes nothing.
    VLMsgNotifyThread(const VLMsgNotifyThread& other);
    VLMsgNotifyThread& operator=(const VLMsgNotifyThread& other);
    ~VLMsgNotifyThread() override;

    /* Queues a copy of message. False when the thread has ended or the queue is full; a full
     * queue drops the subscriber (stop). Never waits on the network. Any thread. */
    virtual bool addNotification(const vell::VLMsg& message);
    // Closes the queue and shuts the connection down (waking a blocked send or receive), then
    // the thread's own stop. Any thread.
    vl_status stop(bool wait = false) override;
    int32_t run() override;

    // The subscriber's filter; 0 until subscribed. Any thread.
    uint32_t filter() const { return m_filter.load(); }
    bool isSubscribed() const { return m_subscribed.load(); }
    size_t queuedCount() const { return m_queue.size(); }

protected:
    // Sends on the connection (this thread); a failure is logged and ends the subscription.
    bool sendMsg(const vell::VLMsg& message);

private:
    bool subscribe();
    void logLine(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    vell::VLMsgSocket m_socket;
    vell::VLQueue<std::unique_ptr<vell::VLMsg>> m_queue;
    vell::VLLog* m_log = nullptr;
    std::atomic<uint32_t> m_filter{0};
    std::atomic<bool> m_subscribed{false};
    int32_t m_subscribeTimeoutMs = kDefaultSubscribeTimeoutMs;
};

/* Accepts subscribers on a port (every local address, backlog 5), as VLMsgClientListener
 * does, including listening again after an accept failure. Stopping ends every subscriber
 * thread, and run() returns only after all of them have ended and been deleted. */
class VLMsgNotifyListener : public vell::VLThread {
public:
    // port 0 listens on any free port (see waitForListeningPort). log may be null; not owned,
    // and handed to every subscriber thread.
    VLMsgNotifyListener(int32_t port, vell::VLLog* log);
    // A copy is a new, unstarted listener on the same port and log, without subscribers.
    // Assigning to a running listener changes nothing.
    VLMsgNotifyListener(const VLMsgNotifyListener& other);
    VLMsgNotifyListener& operator=(const VLMsgNotifyListener& other);
    ~VLMsgNotifyListener() override;

    // Asks the loop to end and wakes its accept at once. Any thread.
    vl_status stop(bool wait = false) override;
    // The accept loop: 0 after a stop, 1 when the socket cannot be opened, 3 when the port
    // cannot be listened on.
    int32_t run() override;

    /* Queues a copy of message for every subscriber, in list order. Only queues: a slow or
     * stalled subscriber delays no other and never the caller. Any thread. */
    void notifyClients(const vell::VLMsg& message);

    // Queue capacity of subscriber threads created from now on.
    void setQueueCapacity(size_t capacity) { m_queueCapacity.store(capacity); }
    // Time a new connection has to subscribe, for subscriber threads created from now on.
    void setSubscribeTimeoutMs(int32_t timeoutMs) { m_subscribeTimeoutMs.store(timeoutMs); }
    int32_t port() const;
    vell::VLLog* log() const { return m_log; }
    // The port actually listened on, once listening; 0 when run() ended first or timeoutMs
    // passed. Any thread.
    uint16_t waitForListeningPort(int32_t timeoutMs);
    // Live subscriber threads. Any thread.
    size_t clientCount() const;

protected:
    // Listener thread only: creates and starts a subscriber thread (owns socket).
    void addClient(vell::VLTcpSocket* socket);
    // Listener thread only: deletes every subscriber thread that has ended.
    void checkClients();
    // Asks every subscriber thread to stop. Any thread.
    void stopClients();
    // Shuts the listening socket down as a failing network would. Any thread.
    void shutdownListeningSocket();

private:
    std::unique_ptr<detail::AcceptLoop> m_loop;
    vell::VLLog* m_log = nullptr;
    std::atomic<size_t> m_queueCapacity{VLMsgNotifyThread::kDefaultQueueCapacity};
    std::atomic<int32_t> m_subscribeTimeoutMs{VLMsgNotifyThread::kDefaultSubscribeTimeoutMs};
    std::unique_ptr<detail::ThreadList<VLMsgNotifyThread>> m_clients;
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

/* TcpConnection: one connection of a TCP service built on TcpServer (tcpserver.h), served by
 * its own thread. A service derives from it and overrides the handlers:
 *   onOpen()            first, on the connection's thread (send a greeting or an initial list);
 *                       false ends the connection
 *   onMessage(message)  for every whole frame received (frame in); answer with send() (frame
 *                       out) on this thread
 *   onClose()           last, on the connection's thread
 *   onSendIdle()        when nothing was sent for sendIdleMs (a heartbeat), on the
 *                       connection's thread
 * Other threads hand frames over with post() (a frame encoded once, shared by every queue it
 * goes to) or postMessage(); the connection's thread sends them in order (or, with
 * posterWrites, the posting thread writes what the socket takes at once). One writer at a time
 * holds the socket, so frames never interleave.
 *
 * What every connection gets from the core, so no service has to think of it again:
 *   - hang-up detection: the thread polls the socket while it waits for work, so a peer that
 *     goes away is noticed at once, not at the next send;
 *   - an idle limit between frames (idleTimeoutMs) and a deadline for a whole frame once its
 *     first byte came (frameTimeoutMs): idle or trickling peers cannot hold a connection;
 *   - a frame cap for what is received (maxFrameBytes) apart from what is sent (sends are
 *     capped only by the codec), and memory that grows only with the bytes received;
 *   - a send time limit (sendTimeoutMs): a peer that stops reading ends its own connection;
 *   - a bounded queue (queueCapacity frames, queueBytesCapacity bytes): a peer that falls that
 *     far behind is dropped (logged) instead of growing the server's memory, and the memory
 *     of a large queue is handed back to the system once its connection is gone;
 *   - a bad frame, a handler that throws, a vanished peer end only this connection.
 *
 * Threads: the handlers, send(), receive(), close() and setIdleTimeoutMs() on the connection's
 * own thread; post(), postMessage(), stop() and the getters from any thread. A subclass calls
 * stop(true) in its own destructor, as every VLThread subclass does. */
#ifndef HEARTH_TCPCONNECTION_H
#define HEARTH_TCPCONNECTION_H

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgcodec.h>
#include <vellrt/vlsocket.h>
#include <vellrt/vlthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vell {
class VLLog;
}

namespace util {

namespace detail {
class FrameReader;
}

// One encoded message frame (vellrt/vlmsgcodec.h), shared read-only by every queue it is in.
struct TcpFrame {
    uint32_t id = 0;
    std::vector<uint8_t> bytes;
};
using TcpFramePtr = std::shared_ptr<const TcpFrame>;

// Encodes message once for posting; null when it does not encode within maxFrameBytes.
TcpFramePtr encodeTcpFrame(const vell::VLMsg& message,
                           uint32_t maxFrameBytes = vell::VLMsgCodec::kMaxFrameBytes);

// A connection whose ends are peer and local comes from this host: a loopback address, or
// the peer using one of this host's own addresses (then it is the local end).
bool isLocalPeer(const vell::VLIPAddress& peer, const vell::VLIPAddress& local);

struct TcpConnectionLimits {
    // Largest frame accepted from the peer; a larger header ends the connection.
    uint32_t maxFrameBytes = vell::VLMsgCodec::kMaxFrameBytes;
    // Longest silence between frames; kWaitForever for streams where peers only listen.
    int32_t idleTimeoutMs = 5 * 60 * 1000;
    // Time for a whole frame once its first byte came.
    int32_t frameTimeoutMs = 10000;
    // Time for one frame to be taken by the peer.
    int32_t sendTimeoutMs = 5000;
    // Frames that may wait for this peer; one more drops it. Likewise their bytes (0: no bound
    // by bytes): frames are shared between queues, but a peer that stops reading must not keep
    // every frame since then alive.
    size_t queueCapacity = 1000;
    size_t queueBytesCapacity = 0;
    // False for a stream the peer only listens to: what it sends is read and thrown away
    // (never parsed), so only its hang-up counts.
    bool readsMessages = true;
    // After this long without a frame sent, onSendIdle() runs (a stream's heartbeat);
    // kWaitForever: never.
    int32_t sendIdleMs = vell::kWaitForever;
    // TCP keep-alive (VLTcpSocket::setKeepAlive) for a stream that may be silent for long,
    // so a peer whose host vanished is noticed; kWaitForever: off.
    int32_t keepAliveIdleMs = vell::kWaitForever;
    int32_t keepAliveIntervalMs = 2000;
    int keepAliveProbes = 3;
    // A post writes its frame at once on the posting thread when nothing is queued or being
    // written and the socket takes the bytes without waiting; the connection's thread sends
    // only what the socket did not take. A fan-out then reaches every peer without waking
    // one thread per peer, which under load costs milliseconds each.
    bool posterWrites = false;
};

class TcpConnection : public vell::VLThread {
public:
    // Holds the accepted socket (deleted with the connection when owns) and sets its send time
    // limit. socket may be null until attachSocket(); log may be null, not owned.
    TcpConnection(vell::VLTcpSocket* socket, bool owns, const TcpConnectionLimits& limits,
                  vell::VLLog* log);
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;
    ~TcpConnection() override;

    /* Queues a frame for sending. False when the connection has ended or its queue is full;
     * a full queue drops the peer (logged, connection closed). Never waits on the network.
     * Any thread. */
    bool post(const TcpFramePtr& frame);
    bool postMessage(const vell::VLMsg& message);
    // Closes the queue and shuts the connection down (waking the thread), then the thread's
    // own stop. Any thread.
    vl_status stop(bool wait = false) override;
    int32_t run() override;

    // Broadcasts of the server go only to subscribed connections. Any thread.
    void setSubscribed(bool subscribed) { m_subscribed.store(subscribed); }
    bool isSubscribed() const { return m_subscribed.load(); }
    size_t queuedCount() const;
    size_t queuedBytes() const;
    // The most bytes this connection held at once in its queue, in its buffer for frames
    // received, or noted with noteBufferedBytes(): the server hands freed memory back after
    // such a peak. Any thread.
    size_t peakBufferedBytes() const { return m_peakBufferedBytes.load(); }
    vell::VLIPAddress peerAddress() const { return m_peerAddress; }
    // The peer is on this host: a loopback address, or one of this host's own addresses.
    bool isLocalPeer() const;
    // The peer has hung up, whether or not the connection's thread has noticed yet.
    bool peerHasClosed() const;
    const TcpConnectionLimits& limits() const { return m_limits; }
    vell::VLLog* log() const { return m_log; }

    // Before start() only. Attaching the socket already held only upgrades it to owned.
    void attachSocket(vell::VLTcpSocket* socket, bool owns);
    // Before start() only: limits, log and the name that starts the core's log lines.
    void setLimits(const TcpConnectionLimits& limits);
    void setLog(vell::VLLog* log) { m_log = log; }
    void setLogName(std::string name) { m_logName = std::move(name); }

protected:
    virtual bool onOpen() { return true; }
    virtual void onMessage(vell::VLMsg& message) { (void)message; }
    virtual void onClose() {}
    virtual void onSendIdle() {}

    // Connection thread only. Sends now; a failure is logged and ends the connection.
    bool send(const vell::VLMsg& message);
    bool sendFrame(const TcpFrame& frame);
    /* Connection thread only: waits up to timeoutMs for the next whole frame, for a handler
     * that needs a second message in one exchange. VL_STATUS_TIMEOUT when none began in
     * time (the connection stays); any other failure ends the connection. */
    vl_status receive(vell::VLMsg& message, int32_t timeoutMs);
    // Connection thread only: the connection ends once the current handler returns.
    void close() { m_closing = true; }
    // Connection thread only; from now on (a subscription lifts it, for instance).
    void setIdleTimeoutMs(int32_t timeoutMs) { m_limits.idleTimeoutMs = timeoutMs; }
    // Before start() or on the connection thread: while held, posted frames wait in the
    // queue (a subscription's answer goes first).
    void holdQueue(bool held);
    vell::VLTcpSocket& socket() { return *m_socket; }
    // Connection thread: a handler's own large buffer (a long reply), counted in the peak.
    void noteBufferedBytes(size_t bytes);

private:
    enum class Input { Nothing, Frame, Ended };
    bool sendQueued();
    // Writes the frame from offset on, waiting as the send time limit allows; a failure is
    // logged and ends the connection. The caller holds the writer's place.
    bool writeFrame(const TcpFrame& frame, size_t offset);
    // Sends the rest of a frame a poster began, so that nothing else lands inside it. The
    // caller holds the writer's place.
    bool finishStartedFrame();
    // The one writer's place on the socket: the connection's thread waits for it, a poster
    // only takes it when it is free.
    void takeWriter();
    void releaseWriter();
    // Whether a poster may write now (the connection runs and its queue is not held).
    void allowPosterWrites(bool allowed);
    Input readInput(vell::VLMsg& message, vl_status& status);
    vl_status waitForEvent(int32_t timeoutMs, bool& woken);
    void drainWake();
    void applySocketLimits();
    void logError(const char* what, vl_status status);

    std::shared_ptr<vell::VLTcpSocket> m_socket;
    bool m_ownsSocket = false;
    std::string m_logName = "TcpConnection";
    TcpConnectionLimits m_limits;
    vell::VLLog* m_log;
    vell::VLIPAddress m_peerAddress;
    vell::VLIPAddress m_localAddress; // both read once: a system call each
    std::unique_ptr<detail::FrameReader> m_reader;
    int m_wakeFd = -1; // eventfd: a post or a stop wakes the thread's poll

    mutable std::mutex m_queueMutex;
    std::deque<TcpFramePtr> m_queue; // guarded by m_queueMutex
    size_t m_queuedBytes = 0;        // of the frames in m_queue; guarded by m_queueMutex
    std::atomic<size_t> m_peakBufferedBytes{0};
    bool m_queueClosed = false;      // guarded by m_queueMutex
    bool m_writerBusy = false;       // guarded by m_queueMutex
    bool m_posterMayWrite = false;   // guarded by m_queueMutex
    size_t m_frontSent = 0;          // bytes of the queue's first frame a poster wrote; guarded
    std::condition_variable m_writerFree;
    std::atomic<bool> m_posterSent{false}; // a poster wrote since the thread last looked

    std::atomic<bool> m_subscribed{false};
    bool m_closing = false;   // the connection's thread only
    bool m_queueHeld = false; // the connection's thread only
    bool m_serving = false;   // the connection's thread only: opened, and not ended yet
    std::chrono::steady_clock::time_point m_lastSend; // the connection's thread only
};

} // namespace util

#endif

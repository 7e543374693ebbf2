/* LeaderListener: the follower side of the leader sync protocol. One worker thread keeps one TCP
 * connection to the recorded leader, hands every leader message synchronously to the notify
 * window (0x8001, lParam the address of the vell::VLMsg, valid during the call) and tells it when
 * the connection comes up or goes down (0x8002, wParam 1 or 0). While a leader is recorded and
 * the connection is down it tries again every 2 seconds.
 *
 * Threads: the public operations may be called from any thread (the owner's window thread in
 * practice); run() is the listener's own. The object's lock guards the socket handle, the leader,
 * the connected flag and the notify window; it is never held across a connect, a receive or a
 * hand-over to the window, so the window thread never waits for the network. shutdown() wakes a
 * connect, a receive and the retry sleep, then joins the thread: the object can be destroyed as
 * soon as it returns. */
#ifndef STANZAVIEW_LEADERLISTENER_H
#define STANZAVIEW_LEADERLISTENER_H

#include <TesselBase/connection.h>

#include <desktop/synchandover.h>
#include <desktop/windowregistry.h>
#include <desktop/wintypes.h>

#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>
#include <vellrt/vlthread.h>

#include <atomic>
#include <cstdint>
#include <functional>

class LeaderListener : public vell::VLThread {
public:
    static constexpr UINT kMsgLeaderMessage = 0x8001;
    static constexpr UINT kMsgConnectionState = 0x8002;
    // The status of a connect asked for while already connected.
    static constexpr vl_status kStatusAlreadyConnected = static_cast<vl_status>(0xC1001011u);
    // A leader silent this long (heartbeats included) is dropped.
    static constexpr int32_t kReceiveTimeoutMs = 5000;
    static constexpr int32_t kRetryMs = 2000;
    // The retry wait is cut into steps no longer than this, so a stop is seen at once.
    static constexpr int32_t kSleepStepMs = 100;
    static constexpr int32_t kConnectTimeoutMs = 3000;
    static constexpr int32_t kSendTimeoutMs = 5000;

    /* Not started; the owner calls start(). handover lives on the notify window's thread and
     * outlives the listener's thread. notifyWnd may be none: messages are then received and
     * dropped. */
    LeaderListener(desktop::SyncHandover& handover, desktop::WindowId notifyWnd);
    ~LeaderListener() override;
    LeaderListener(const LeaderListener&) = delete;
    LeaderListener& operator=(const LeaderListener&) = delete;

    void setNotifyWnd(desktop::WindowId window);
    /* Records leader unless a connection stands (a connected listener keeps its leader). The
     * thread makes the connection. Returns true. */
    bool connect(const Connection& leader);
    // Records the leader without connecting.
    void setConnection(const Connection& leader);
    Connection connection() const;
    // The connected flag as last recorded.
    bool isConnected() const { return m_connected.load(); }
    /* Forgets the leader when forget is true; ends a standing connection (the thread then sees
     * its receive fail and, with a leader still recorded, reconnects: after the retry wait to
     * the same leader, at once to another one recorded meanwhile). Returns true. */
    bool disconnect(bool forget);
    // Forgets the leader, wakes the thread wherever it waits and joins it.
    void shutdown();
    // The status of the last connect attempt (0 success).
    vl_status lastStatus() const { return m_status.load(); }

    /* A line for each step of the thread (starting, trying, connected, failed, sleeping, receive
     * failed, no window, disconnected, stopping), for the traffic monitor. Set before start();
     * called on the listener's thread with no lock held. */
    using TraceFunction = std::function<void(const vell::VLString&)>;
    void setTrace(TraceFunction trace) { m_trace = std::move(trace); }

    /* Of a run of selects already waiting on the socket, hand over only the last
     * (leadersync::supersedes): a follower shows the leader's latest selection however fast
     * they come. Off by default: the traffic monitor lists every message. Set before start(). */
    void setCoalesceSelects(bool on) { m_coalesceSelects.store(on); }

    // For tests: the receive limit, the retry wait and the connect limit.
    void setReceiveTimeoutMs(int32_t ms) { m_receiveTimeoutMs.store(ms); }
    void setRetryMs(int32_t ms) { m_retryMs.store(ms); }
    void setConnectTimeoutMs(int32_t ms) { m_connectTimeoutMs.store(ms); }

    vl_status stop(bool wait = false) override;
    int32_t run() override;

private:
    void doConnect();
    /* After message came: reads the messages already waiting while each makes the one before
     * pointless, leaving the last in message. True with the first message that does not in
     * following. */
    bool skipSupersededSelects(vell::VLMsgSocket& socket, vell::VLMsg& message, vell::VLMsg& following);
    bool doDisconnect(bool forget);
    // False when there is no window to tell.
    bool notify(UINT msg, WPARAM wParam, LPARAM lParam);
    void sleepBeforeRetry();
    void trace(const char* text) const;
    // text with the leader's host name, address and port in place of "%s (%s) on port %d".
    void traceLeader(const char* text, const Connection& leader) const;

    desktop::SyncHandover& m_handover;
    TraceFunction m_trace; // set before the thread starts
    // Guarded by the object lock:
    vell::VLMsgSocket m_socket;
    vell::VLTcpSocket* m_connecting = nullptr; // a connect in progress, woken by stop()
    Connection m_leader;
    Connection m_connectedTo; // the leader of the open connection
    desktop::WindowId m_notifyWnd;
    std::atomic<vl_status> m_status{VL_STATUS_SUCCESS};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_coalesceSelects{false};
    std::atomic<int32_t> m_receiveTimeoutMs{kReceiveTimeoutMs};
    std::atomic<int32_t> m_retryMs{kRetryMs};
    std::atomic<int32_t> m_connectTimeoutMs{kConnectTimeoutMs};
};

#endif

/* LeaderListener: the follower side of the leader sync protocol. One worker thread keeps one TCP
 * connection to the recorded leader, hands every leader message synchronously to its receiver
 * and tells it when the connection comes up or goes down. The connection counts as up with the
 * leader's first message (its full sync, or a heartbeat), not with the TCP connect: a leader
 * that has no place for this follower accepts and closes at once, and a follower told "up"
 * and "down" in turn would look connected. A leader that says why (a "no place" message,
 * leaderprotocol.h) is reported to the receiver as refused instead; one that closes without a
 * word is simply tried again. While a leader is recorded and the connection is down it tries
 * again every 2 seconds. The receiver decides where messages go (a
 * follower's window: LeaderSyncUi's LeaderListener), so this side of the protocol stays free of
 * the toolkit.
 *
 * Threads: the public operations may be called from any thread (the owner's window thread in
 * practice); run() is the listener's own. The object's lock guards the socket handle and the
 * leader; it is never held across a connect, a receive or a hand-over to the receiver, so the
 * owner's thread never waits for the network. shutdown() wakes a connect, a receive and the
 * retry sleep, then joins the thread: the object can be destroyed as soon as it returns. */
#ifndef LEADERSYNC_LEADERLISTENER_H
#define LEADERSYNC_LEADERLISTENER_H

#include <TesselBase/connection.h>

#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>
#include <vellrt/vlthread.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace leadersync {

enum class LeaderConnection : bool { down, up };

// Whether a disconnect keeps the recorded leader (to reconnect to it) or forgets it.
enum class RecordedLeader : bool { keep, forget };

/* What a leader listener hands over, on the listener's thread and with no lock held. Each call
 * returns once the receiver is done with it; a receiver that waits for another thread gives up
 * when keepWaiting() turns false (the listener is stopping). */
class LeaderReceiver {
public:
    using KeepWaiting = std::function<bool()>;

    // message is valid during the call. False when nobody took it (the listener traces that).
    virtual bool leaderMessage(const vell::VLMsg& message, const KeepWaiting& keepWaiting) = 0;
    virtual void connectionChanged(LeaderConnection state, const KeepWaiting& keepWaiting) = 0;
    // The leader has no place for this follower (reason: NoPlaceReason) and closes; it is
    // tried again after the retry wait.
    virtual void leaderRefused(int32_t reason, const KeepWaiting& keepWaiting)
    {
        (void)reason;
        (void)keepWaiting;
    }

protected:
    ~LeaderReceiver() = default;
};

class LeaderListener : public vell::VLThread {
public:
    // The status of a connect asked for while already connected.
    static constexpr vl_status kStatusAlreadyConnected = static_cast<vl_status>(0xC1001011u);
    // A leader silent this long (heartbeats included) is dropped.
    static constexpr int32_t kReceiveTimeoutMs = 5000;
    static constexpr int32_t kRetryMs = 2000;
    // The retry wait is cut into steps no longer than this, so a stop is seen at once.
    static constexpr int32_t kSleepStepMs = 100;
    static constexpr int32_t kConnectTimeoutMs = 3000;
    static constexpr int32_t kSendTimeoutMs = 5000;

    /* Not started; the owner calls start(). receiver outlives the listener's thread. */
    explicit LeaderListener(LeaderReceiver& receiver);
    ~LeaderListener() override;
    LeaderListener(const LeaderListener&) = delete;
    LeaderListener& operator=(const LeaderListener&) = delete;

    /* Records leader unless a connection stands (a connected listener keeps its leader). The
     * thread makes the connection. Returns true. */
    bool connect(const Connection& leader);
    // Records the leader without connecting.
    void setConnection(const Connection& leader);
    Connection connection() const;
    // The connected flag as last recorded: up since the leader's first message.
    bool isConnected() const { return m_connected.load(); }
    // Why the recorded leader last had no place for this follower (NoPlaceReason); 0 while
    // connected, before any refusal, and once another leader is recorded.
    int32_t refusal() const { return m_refusal.load(); }
    /* Forgets the recorded leader when asked; ends a standing connection (the thread then sees
     * its receive fail and, with a leader still recorded, reconnects: after the retry wait to
     * the same leader, at once to another one recorded meanwhile). Returns true. */
    bool disconnect(RecordedLeader recorded);
    // Forgets the leader, wakes the thread wherever it waits and joins it.
    void shutdown();
    // The status of the last connect attempt (0 success).
    vl_status lastStatus() const { return m_status.load(); }

    /* A line for each step of the thread (starting, trying, connected, failed, sleeping, receive
     * failed, not taken, disconnected, stopping), for the traffic monitor. Set before start();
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
    bool doDisconnect(RecordedLeader recorded);
    /* The first message of a connection: the leader's refusal (reported, the connection then
     * ends), or the first message of a follower it serves (the connection is up). False for a
     * refusal. */
    bool firstMessage(const vell::VLMsg& message);
    // Tells the receiver, which may wait for its own thread until this thread is stopped.
    bool handOver(const vell::VLMsg& message);
    void tellConnection(LeaderConnection state);
    void sleepBeforeRetry();
    void trace(const char* text) const;
    // text with the leader's host name, address and port in place of "%s (%s) on port %d".
    void traceLeader(const char* text, const Connection& leader) const;

    LeaderReceiver& m_receiver;
    TraceFunction m_trace; // set before the thread starts
    // Guarded by the object lock:
    vell::VLMsgSocket m_socket;
    vell::VLTcpSocket* m_connecting = nullptr; // a connect in progress, woken by stop()
    Connection m_leader;
    Connection m_connectedTo; // the leader of the open connection
    std::atomic<vl_status> m_status{VL_STATUS_SUCCESS};
    std::atomic<bool> m_connected{false};
    std::atomic<int32_t> m_refusal{0};
    std::atomic<bool> m_coalesceSelects{false};
    std::atomic<int32_t> m_receiveTimeoutMs{kReceiveTimeoutMs};
    std::atomic<int32_t> m_retryMs{kRetryMs};
    std::atomic<int32_t> m_connectTimeoutMs{kConnectTimeoutMs};
};

} // namespace leadersync

#endif

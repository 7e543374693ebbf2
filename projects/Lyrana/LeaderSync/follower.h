/* Follower: one connected follower, a connection of the server core (Hearth/tcpconnection.h)
 * with its own thread. The server makes it when a peer connects; it then waits until the
 * owner's thread admits it with a snapshot of the leader's state (FollowerManager), sends the
 * full sync from that snapshot, and from then on sends every broadcast queued for it in order
 * and a heartbeat (action 11) whenever nothing was sent for a second.
 *
 * Followers never write: a peer that sends anything (a message, junk, a trickle) is dropped.
 * A peer that stops reading is dropped when a send passes its time limit or its queue fills;
 * it reconnects and is synced afresh. The server owns followers and deletes them once their
 * thread has ended, outside any lock, so nothing needs a use count.
 *
 * Threads: send(), admit(), isWaitingForSync(), isAdmitted(), isConnected(), stop() and
 * shutdown() from any thread; synchronize() and the handlers on the follower's own thread. */
#ifndef LEADERSYNC_FOLLOWER_H
#define LEADERSYNC_FOLLOWER_H

#include <LeaderSync/syncsnapshot.h>

#include <Hearth/tcpconnection.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlsocket.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vell {
class VLLog;
}

namespace leadersync {

class Follower : public util::TcpConnection {
public:
    /* Takes ownership of socket. limits.sendIdleMs is the heartbeat interval. A follower not
     * admitted within joinTimeoutMs closes (its owner never answered). ended runs on the
     * follower's thread when an admitted follower's connection ends. log may be null. */
    Follower(vell::VLTcpSocket* socket, const util::TcpConnectionLimits& limits, vell::VLLog* log,
             int32_t joinTimeoutMs, std::function<void()> ended);
    ~Follower() override;

    // Queues a copy of message for this follower (encoded here); never waits on the network.
    // False when the follower has ended or was dropped for a full queue.
    bool send(const vell::VLMsg& message);
    bool isConnected();
    // Follower's thread: sends the full sync of snapshot straight on the socket; 0 or the
    // status of the first send that failed (nothing more is sent then).
    vl_status synchronize(const SyncSnapshot& snapshot);
    // Closes the queue and the connection and waits for the thread to end.
    void shutdown() { stop(true); }
    vl_status stop(bool wait = false) override;

    /* Owner's thread, under the manager's lock: hands over the snapshot; from now on the
     * follower receives broadcasts (after its sync). False when it no longer waits. */
    bool admit(const SyncSnapshotPtr& snapshot);
    bool isWaitingForSync() const;
    bool isAdmitted() const;

protected:
    bool onOpen() override;
    void onMessage(vell::VLMsg& message) override;
    void onClose() override;
    void onSendIdle() override;

private:
    const int32_t m_joinTimeoutMs;
    std::function<void()> m_ended;
    mutable std::mutex m_joinMutex;
    std::condition_variable m_joinChanged;
    SyncSnapshotPtr m_snapshot; // guarded by m_joinMutex
    bool m_waiting = true;      // guarded by m_joinMutex
    bool m_admitted = false;    // guarded by m_joinMutex
    bool m_stopping = false;    // guarded by m_joinMutex
};

} // namespace leadersync

#endif

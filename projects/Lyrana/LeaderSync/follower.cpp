// Follower: the full sync, the heartbeat and the rules for a peer that writes.
#include "follower.h"

#include "leaderprotocol.h"

#include <vellrt/vllog.h>
#include <vellrt/vlmsgcodec.h>

#include <chrono>

namespace leadersync {

Follower::Follower(vell::VLTcpSocket* socket, const util::TcpConnectionLimits& limits,
                   vell::VLLog* log, int32_t joinTimeoutMs, std::function<void()> ended)
    : TcpConnection(socket, true, limits, log), m_joinTimeoutMs(joinTimeoutMs),
      m_ended(std::move(ended))
{
    setLogName("FollowerManager");
}

// Waits for the thread here, while the overridden handlers and the join members still exist; the
// base destructor would come too late for that.
Follower::~Follower()
{
    stop(true);
}

bool Follower::send(const vell::VLMsg& message)
{
    return post(util::encodeTcpFrame(message, kMaxFrameBytes));
}

bool Follower::isConnected()
{
    return !stopped() && socket().isConnected();
}

vl_status Follower::stop(bool wait)
{
    {
        // The flag is set under the mutex so that onOpen() cannot miss the wake-up between its
        // check and its sleep. The lock is released before the base stop, which may wait for that
        // very thread.
        std::lock_guard guard(m_joinMutex);
        m_stopping = true;
    }
    m_joinChanged.notify_all();
    return TcpConnection::stop(wait);
}

bool Follower::admit(const SyncSnapshotPtr& snapshot)
{
    {
        std::lock_guard guard(m_joinMutex);
        // Clearing m_waiting makes admission a one-time event. A null snapshot is refused, since
        // onOpen() takes null to mean not admitted.
        if (!m_waiting || m_stopping || !snapshot)
            return false;
        m_snapshot = snapshot;
        m_waiting = false;
        m_admitted = true;
        // Under the manager's lock: no broadcast can fall between the snapshot and this.
        setSubscribed(true);
    }
    m_joinChanged.notify_all();
    return true;
}

bool Follower::isWaitingForSync() const
{
    std::lock_guard guard(m_joinMutex);
    return m_waiting && !m_stopping;
}

bool Follower::isAdmitted() const
{
    std::lock_guard guard(m_joinMutex);
    return m_admitted;
}

vl_status Follower::synchronize(const SyncSnapshot& snapshot)
{
    vl_status status = VL_STATUS_SUCCESS;
    // One buffer serves the whole sync, refilled for each message.
    std::vector<uint8_t> frame;
    forEachSyncMessage(snapshot, [&](const vell::VLMsg& message) {
        status = vell::VLMsgCodec::encode(message, frame, kMaxFrameBytes);
        if (status == VL_STATUS_SUCCESS)
            status = socket().send(frame.data(), frame.size());
        // False ends the enumeration, so status keeps the first failure.
        return status == VL_STATUS_SUCCESS;
    });
    if (status != VL_STATUS_SUCCESS && log())
        log()->info("FollowerManager: full sync to %s failed (0x%x) - closing",
                    peerAddress().toString().toUtf8().c_str(), status);
    return status;
}

// Blocks the follower's thread until it is admitted, stopped or timed out.
bool Follower::onOpen()
{
    SyncSnapshotPtr snapshot;
    {
        std::unique_lock lock(m_joinMutex);
        m_joinChanged.wait_for(lock, std::chrono::milliseconds(m_joinTimeoutMs),
                               [this] { return m_admitted || m_stopping; });
        m_waiting = false; // too late for an admission from now on
        // Taken under the same lock that closes the door: an admission just before the timeout is
        // still honoured, a later one is refused. The sync then runs without the lock.
        snapshot = m_snapshot;
    }
    if (!snapshot) {
        // A stop also leaves the snapshot null; runnable() keeps it from being logged as a
        // timeout.
        if (log() && runnable())
            log()->warning("FollowerManager: follower %s was not admitted in time - closing",
                           peerAddress().toString().toUtf8().c_str());
        return false;
    }
    return synchronize(*snapshot) == VL_STATUS_SUCCESS;
}

void Follower::onMessage(vell::VLMsg& message)
{
    if (log())
        log()->info("FollowerManager: follower %s sent message 0x%08x - followers never write, "
                    "closing", peerAddress().toString().toUtf8().c_str(), message.id());
    close();
}

void Follower::onClose()
{
    // Only admitted followers were added to the manager's count, so only they may be taken off it.
    if (isAdmitted() && m_ended)
        m_ended();
}

void Follower::onSendIdle()
{
    // Encoded at first use and shared by all followers; the language makes this initialization
    // thread-proof.
    static const util::TcpFramePtr heartbeat = util::encodeTcpFrame(buildActionOnly(ACTION_HEARTBEAT));
    sendFrame(*heartbeat);
}

} // namespace leadersync

// The leader listener's thread: connect, receive, hand each message to the receiver, retry.
#include <LeaderSync/leaderlistener.h>

#include <LeaderSync/leaderprotocol.h>

#include <Hearth/tcpclient.h>

#include <memory>

namespace leadersync {

LeaderListener::LeaderListener(LeaderReceiver& receiver) : m_receiver(receiver)
{
}

LeaderListener::~LeaderListener()
{
    shutdown();
}

bool LeaderListener::connect(const Connection& leader)
{
    vell::VLObjectLock guard(*this);
    if (!m_socket.isConnected() && !(m_leader == leader)) {
        m_leader = leader;
        m_refusal.store(0); // another leader's refusal says nothing of this one
    }
    return true;
}

void LeaderListener::setConnection(const Connection& leader)
{
    vell::VLObjectLock guard(*this);
    if (!(m_leader == leader))
        m_refusal.store(0);
    m_leader = leader;
}

Connection LeaderListener::connection() const
{
    vell::VLObjectLock guard(const_cast<LeaderListener&>(*this));
    return m_leader;
}

bool LeaderListener::disconnect(RecordedLeader recorded)
{
    vell::VLObjectLock guard(*this);
    if (recorded == RecordedLeader::forget) {
        m_leader.clear();
        m_refusal.store(0);
    }
    // Closing the descriptor would not wake the thread's receive on Linux; shutting the
    // socket down does, and the thread then drops the connection and tells the window.
    if (m_socket.socket())
        m_socket.shutdown();
    return true;
}

void LeaderListener::shutdown()
{
    disconnect(RecordedLeader::forget);
    stop(true);
}

vl_status LeaderListener::stop(bool wait)
{
    // The flag first, so that a thread about to connect or receive sees it after the wake-up.
    vell::VLThread::stop(false);
    {
        vell::VLObjectLock guard(*this);
        if (m_connecting)
            m_connecting->shutdown();
        if (m_socket.socket())
            m_socket.shutdown();
    }
    return vell::VLThread::stop(wait);
}

int32_t LeaderListener::run()
{
    trace("starting");
    // A message read while looking past a select, handed over next.
    vell::VLMsg following;
    bool haveFollowing = false;
    while (runnable()) {
        vell::VLMsgSocket socket;
        {
            vell::VLObjectLock guard(*this);
            socket = m_socket;
        }
        if (!socket.isConnected()) {
            haveFollowing = false; // it belonged to the connection that ended
            doConnect();
            vell::VLObjectLock guard(*this);
            socket = m_socket;
        }
        if (!socket.isConnected()) {
            trace("no connection - sleeping");
            sleepBeforeRetry();
            continue;
        }
        vell::VLMsg message;
        if (haveFollowing) {
            message = std::move(following);
            haveFollowing = false;
        } else if (socket.receive(message, m_receiveTimeoutMs.load()) != VL_STATUS_SUCCESS) {
            trace("socket receive failed");
            doDisconnect(RecordedLeader::keep);
            // The same leader is tried again after the retry wait, as after a failed connect: a
            // leader that closes at once (full, or not allowing this host) is never hammered in
            // a loop. A leader chosen meanwhile is tried at once.
            bool sameLeader = false;
            {
                vell::VLObjectLock guard(*this);
                sameLeader = m_leader == m_connectedTo;
            }
            if (sameLeader)
                sleepBeforeRetry();
            continue;
        }
        // The next receive finds a refusing leader's connection closed.
        if (!m_connected.load() && !firstMessage(message))
            continue;
        if (m_coalesceSelects.load())
            haveFollowing = skipSupersededSelects(socket, message, following);
        if (!handOver(message))
            trace("got message but no notify window active");
    }
    doDisconnect(RecordedLeader::forget);
    trace("stopping");
    return 0;
}

bool LeaderListener::skipSupersededSelects(vell::VLMsgSocket& socket, vell::VLMsg& message, vell::VLMsg& following)
{
    // Only frames already there are read (no wait for one to begin); a failed read leaves the
    // stream shut down, and the next receive reports it.
    if (!leadersync::isSelection(message))
        return false;
    vell::VLMsg next;
    while (socket.receive(next, 0) == VL_STATUS_SUCCESS) {
        if (!leadersync::supersedes(next, message)) {
            following = std::move(next);
            return true;
        }
        message = std::move(next);
    }
    return false;
}

void LeaderListener::doConnect()
{
    Connection leader;
    auto tcp = std::make_unique<vell::VLTcpSocket>();
    {
        vell::VLObjectLock guard(*this);
        if (m_socket.isConnected()) {
            m_status.store(kStatusAlreadyConnected);
            return;
        }
        leader = m_leader;
        if (leader.isEmpty())
            return;
        if (tcp->open() != VL_STATUS_SUCCESS) {
            trace("Failed - closing socket");
            return;
        }
        m_connecting = tcp.get();
    }
    traceLeader("Trying to connect to %s (%s) on port %d", leader);
    // The suite's one client path: port range, connect time limit, TCP_NODELAY, send time
    // limit, and the frame cap (a whole song file fits; a larger announced length is a broken
    // stream).
    util::TcpClientOptions options;
    options.connectTimeoutMs = m_connectTimeoutMs.load();
    options.sendTimeoutMs = kSendTimeoutMs;
    options.maxFrameBytes = leadersync::kMaxFrameBytes;
    vl_status status = VL_STATUS_CLOSED;
    if (runnable()) // checked after m_connecting is visible to stop()
        status = util::connectTcp(*tcp, leader.address(), leader.port(), options);
    bool connected = false;
    {
        vell::VLObjectLock guard(*this);
        m_connecting = nullptr;
        // A leader forgotten or replaced during the connect is not followed.
        if (status == VL_STATUS_SUCCESS && (!runnable() || m_leader.isEmpty() || !(m_leader == leader)))
            status = VL_STATUS_CLOSED;
        if (status == VL_STATUS_SUCCESS) {
            util::attachMessageSocket(std::move(tcp), options, m_socket);
            m_connectedTo = leader;
            connected = true;
        }
    }
    m_status.store(status);
    if (connected) {
        trace("Success - setting TCP No Delay");
        traceLeader("Successfully connected to %s (%s) on port %d", leader);
    } else {
        trace("Failed - closing socket");
        // A leader that refused this follower and is gone now has no place to refuse: the
        // window goes back to waiting for it.
        if (m_refusal.exchange(0) != 0)
            tellConnection(LeaderConnection::down);
    }
}

bool LeaderListener::doDisconnect(RecordedLeader recorded)
{
    bool released = false;
    bool wasUp = false;
    Connection leader;
    {
        vell::VLObjectLock guard(*this);
        // The leader of the connection, which a choice by hand may have replaced meanwhile.
        leader = m_connectedTo;
        if (m_socket.socket()) {
            wasUp = m_connected.exchange(false);
            m_socket.shutdown();
            m_socket.detach();
            released = true;
        }
        if (recorded == RecordedLeader::forget) {
            m_leader.clear();
            m_refusal.store(0);
        }
    }
    if (released)
        traceLeader("Disconnected from %s (%s) on port %d", leader);
    // A connection the leader never spoke on was never reported up.
    if (wasUp)
        tellConnection(LeaderConnection::down);
    return m_status.load() == VL_STATUS_SUCCESS;
}

bool LeaderListener::firstMessage(const vell::VLMsg& message)
{
    const LeaderMessageReader reader(message);
    int32_t reason = 0;
    if (reader.isLeaderMessage() && reader.action() == ACTION_NO_PLACE) {
        reader.value(reason);
        reason = reason == NO_PLACE_HOST_SHARE ? reason : int32_t(NO_PLACE_FULL);
        m_refusal.store(reason);
        Connection leader;
        {
            vell::VLObjectLock guard(*this);
            leader = m_connectedTo;
        }
        traceLeader("No place for this follower at %s (%s) on port %d", leader);
        m_receiver.leaderRefused(reason, [this] { return runnable(); });
        return false;
    }
    m_refusal.store(0);
    m_connected.store(true);
    tellConnection(LeaderConnection::up);
    return true;
}

bool LeaderListener::handOver(const vell::VLMsg& message)
{
    // The receiver handles the message before the next one is read; a stop ends its wait.
    return m_receiver.leaderMessage(message, [this] { return runnable(); });
}

void LeaderListener::tellConnection(LeaderConnection state)
{
    m_receiver.connectionChanged(state, [this] { return runnable(); });
}

void LeaderListener::trace(const char* text) const
{
    if (m_trace)
        m_trace(vell::VLString(text));
}

void LeaderListener::traceLeader(const char* text, const Connection& leader) const
{
    if (m_trace)
        m_trace(vell::VLString::format(text, leader.hostname().toUtf8().c_str(), leader.address().toUtf8().c_str(),
                                       leader.port()));
}

void LeaderListener::sleepBeforeRetry()
{
    for (int32_t slept = 0; slept < m_retryMs.load(); slept += kSleepStepMs) {
        if (!sleepUnlessStopped(kSleepStepMs))
            return;
    }
}

} // namespace leadersync

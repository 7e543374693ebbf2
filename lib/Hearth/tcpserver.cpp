// TcpServer: the accept loop, the connection list and the fan-out of the server core.
#include <Hearth/tcpserver.h>

#include <vellrt/vllog.h>

#include <algorithm>
#include <chrono>

#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>

namespace util {

namespace {
constexpr int32_t kStopStepMs = 100;
// Pause before listening again after the listening socket failed, so a lasting fault does not
// spin.
constexpr int32_t kRelistenDelayMs = 1000;
// Connections taken from the backlog in one pass before ended ones are reaped again.
constexpr size_t kAcceptBatch = 64;
// A connection that held this many bytes at once has the freed memory handed back when it goes.
constexpr size_t kTrimAfterBytes = 1024 * 1024;
}

TcpServer::TcpServer(TcpServerOptions options, vell::VLLog* log, Factory factory)
    : m_options(std::move(options)), m_log(log), m_factory(std::move(factory))
{
}

TcpServer::~TcpServer()
{
    stop(true);
    stopConnections();
    std::vector<std::unique_ptr<TcpConnection>> left;
    {
        std::lock_guard guard(m_connectionsMutex);
        left.swap(m_connections);
    }
    // Each connection's destructor joins its thread, outside the lock.
}

TcpConnection* TcpServer::createConnection(vell::VLTcpSocket* socket)
{
    return m_factory ? m_factory(socket) : nullptr;
}

bool TcpServer::admitsPeer(const vell::VLIPAddress&, const vell::VLIPAddress&)
{
    return true;
}

vl_status TcpServer::stop(bool wait)
{
    const vl_status status = vell::VLThread::stop(false);
    shutdownListeningSocket();
    return wait ? vell::VLThread::stop(true) : status;
}

void TcpServer::shutdownListeningSocket()
{
    std::lock_guard guard(m_listenMutex);
    if (m_listening.isOpen())
        m_listening.shutdown();
}

void TcpServer::setListening(uint16_t port, bool ended)
{
    {
        std::lock_guard guard(m_listenMutex);
        m_boundPort = port;
        m_ended = ended;
    }
    m_listenChanged.notify_all();
}

uint16_t TcpServer::boundPort() const
{
    std::lock_guard guard(m_listenMutex);
    return m_boundPort;
}

uint16_t TcpServer::waitForListeningPort(int32_t timeoutMs)
{
    std::unique_lock guard(m_listenMutex);
    auto ready = [this] { return m_boundPort != 0 || m_ended; };
    if (timeoutMs < 0)
        m_listenChanged.wait(guard, ready);
    else
        m_listenChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready);
    return m_boundPort;
}

size_t TcpServer::connectionCount() const
{
    std::lock_guard guard(m_connectionsMutex);
    return m_connections.size();
}

void TcpServer::forEachConnection(const std::function<void(TcpConnection&)>& visit)
{
    std::lock_guard guard(m_connectionsMutex);
    for (auto& connection : m_connections)
        visit(*connection);
}

size_t TcpServer::broadcastFrame(const TcpFramePtr& frame)
{
    if (!frame)
        return 0;
    size_t queued = 0;
    // Posting only queues, so the list may stay locked meanwhile.
    forEachConnection([&](TcpConnection& connection) {
        if (connection.isSubscribed() && connection.post(frame))
            ++queued;
    });
    return queued;
}

size_t TcpServer::broadcast(const vell::VLMsg& message)
{
    TcpFramePtr frame = encodeTcpFrame(message);
    if (!frame)
    {
        if (m_log)
            m_log->error("%s: message 0x%08x cannot be encoded - not sent", m_options.name.c_str(),
                         message.id());
        return 0;
    }
    return broadcastFrame(frame);
}

void TcpServer::reapConnections()
{
    std::vector<std::unique_ptr<TcpConnection>> ended;
    bool large = false;
    {
        std::lock_guard guard(m_connectionsMutex);
        for (auto it = m_connections.begin(); it != m_connections.end();)
        {
            if ((*it)->stopped())
            {
                large = large || (*it)->peakBufferedBytes() >= kTrimAfterBytes;
                ended.push_back(std::move(*it));
                it = m_connections.erase(it);
            }
            else
                ++it;
        }
    }
    // Joined and deleted here, outside the lock, so a broadcast never waits for a join.
    ended.clear();
    // The allocator keeps freed memory for reuse; after a peak (a stalled peer's queue, a
    // long reply) that would keep the process at its largest size for good.
    if (large)
        ::malloc_trim(0);
}

void TcpServer::stopConnections()
{
    forEachConnection([](TcpConnection& connection) { connection.stop(false); });
}

size_t TcpServer::connectionsHoldingAPlace()
{
    // Under the list's lock. A peer that has hung up holds no place, even before its thread
    // noticed: a burst of connect-and-close (a port scan) must not refuse the next real client.
    // Such a connection is stopped here and reaped as usual.
    size_t holding = 0;
    for (auto& connection : m_connections)
    {
        if (connection->stopped() || !connection->runnable())
            continue; // ended, or ending
        if (connection->peerHasClosed())
            connection->stop(false);
        else
            ++holding;
    }
    return holding;
}

bool TcpServer::hasPlaceFor(const vell::VLIPAddress& peer, const vell::VLIPAddress& local, TcpRefusal& refusal)
{
    const bool perHostRules = m_options.maxConnectionsPerRemoteHost > 0 || m_options.connectionsKeptForLocalHost > 0;
    refusal = TcpRefusal::Full;
    if (!perHostRules)
    {
        // The common case needs no walk over the list until the server is full.
        return m_connections.size() < m_options.maxConnections
               || connectionsHoldingAPlace() < m_options.maxConnections;
    }
    const bool localPeer = isLocalPeer(peer, local);
    if (!localPeer && m_options.maxConnectionsPerRemoteHost > 0)
    {
        // The host's own connections first, without a look at anyone else's: a host that
        // keeps connecting past its share costs a walk over the list and no system call
        // beyond its own share.
        size_t sameHost = 0;
        for (auto& connection : m_connections)
        {
            if (connection->stopped() || !connection->runnable() || connection->peerAddress() != peer)
                continue;
            if (connection->peerHasClosed())
                connection->stop(false);
            else
                ++sameHost;
        }
        if (sameHost >= m_options.maxConnectionsPerRemoteHost)
        {
            refusal = TcpRefusal::HostShare;
            return false;
        }
    }
    if (m_connections.size() >= m_options.maxConnections
        && connectionsHoldingAPlace() >= m_options.maxConnections)
        return false;
    if (localPeer)
        return true;
    size_t remote = 0;
    for (const auto& connection : m_connections)
    {
        if (connection->stopped() || !connection->runnable() || connection->isLocalPeer())
            continue;
        ++remote;
    }
    const size_t kept = std::min(m_options.connectionsKeptForLocalHost, m_options.maxConnections);
    refusal = TcpRefusal::RemotePlaces;
    return remote < m_options.maxConnections - kept;
}

namespace {

const char* describe(TcpRefusal refusal)
{
    switch (refusal)
    {
    case TcpRefusal::HostShare: return "a remote host holds its whole share";
    case TcpRefusal::RemotePlaces: return "remote hosts hold every place not kept for this host";
    case TcpRefusal::Full: break;
    }
    return "every place is taken";
}

} // namespace

void TcpServer::refuse(vell::VLTcpSocket& socket, const vell::VLIPAddress& peer, TcpRefusal refusal)
{
    ++m_refused;
    if (m_options.refusalFrame)
    {
        // A socket just accepted has an empty send buffer, so a short frame goes whole; the
        // peer is never waited for, and what the socket does not take is left out.
        if (const TcpFramePtr frame = m_options.refusalFrame(refusal))
        {
            [[maybe_unused]] const ssize_t sent = ::send(socket.descriptor(), frame->bytes.data(), frame->bytes.size(),
                                                         MSG_DONTWAIT | MSG_NOSIGNAL);
        }
    }
    // A host that keeps connecting past its share would otherwise write a line per attempt:
    // one line per host and interval, with the count left out, and the address accept() gave
    // (a peer that reset the connection has none by the time anyone asks the socket).
    uint64_t skipped = 0;
    if (!m_log || !m_refusalLogs.allow(peer.toUInt32(), skipped))
        return; // counted in refusedCount()
    m_log->warning("%s: %s - further clients are refused until one ends (refused %s; %llu more from it "
                   "not logged since the last line)",
                   m_options.name.c_str(), describe(refusal), peer.toString().toUtf8().c_str(),
                   static_cast<unsigned long long>(skipped));
}

namespace {

// The peer reset or fully closed the connection while it waited in the backlog. A half-close
// (the peer's request sent, its sending side shut) is not: that peer still waits for a reply.
bool goneBeforeAccepted(const vell::VLTcpSocket& socket)
{
    pollfd fd{socket.descriptor(), 0, 0};
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR)) != 0;
}

} // namespace

void TcpServer::accepted(std::unique_ptr<vell::VLTcpSocket> socket, const vell::VLIPAddress& peer)
{
    const char* name = m_options.name.c_str();
    // A host that connects and resets in a loop leaves thousands of such connections in the
    // backlog: each costs one poll here, not a thread.
    if (goneBeforeAccepted(*socket))
        return;
    // A loopback peer is this host whatever the local end; only others need the local address.
    const bool loopback = (peer.toUInt32() >> 24) == 127;
    const vell::VLIPAddress local = loopback ? peer : socket->localAddress();
    // A peer the service never serves is none of the places' business: it gets the service's
    // refusal whether or not a place is free.
    if (!admitsPeer(peer, local))
        return; // the socket closes as it goes
    std::lock_guard guard(m_connectionsMutex);
    // Decided before anything else is spent on the peer: a host that connects and resets
    // hundreds of times a second must not slow the accepts of everyone else.
    TcpRefusal refusal = TcpRefusal::Full;
    if (!hasPlaceFor(peer, local, refusal))
    {
        refuse(*socket, peer, refusal);
        return; // the socket closes as it goes
    }
    if (m_log)
        m_log->debug("%s accepted connection from client %s", name, peer.toString().toUtf8().c_str());
    socket->setNoDelay(true);
    vell::VLTcpSocket* raw = socket.get();
    std::unique_ptr<TcpConnection> connection(createConnection(raw));
    if (!connection)
        return; // refused by the service: the socket closes as it goes
    socket.release(); // the connection owns it now
    // Started before it joins the list: one not started yet reads as ended, so a reap or a
    // count on another thread would delete it or give its place away meanwhile.
    if (connection->start() != VL_STATUS_SUCCESS)
    {
        if (m_log)
            m_log->error("%s: no thread for the client %s - closing it", name, peer.toString().toUtf8().c_str());
        return;
    }
    m_connections.push_back(std::move(connection));
}

bool TcpServer::listenFirst(int32_t& result)
{
    const char* name = m_options.name.c_str();
    std::lock_guard guard(m_listenMutex);
    if (m_listening.open() != VL_STATUS_SUCCESS)
    {
        if (m_log)
            m_log->error(m_options.retryFirstListen ? "%s failed to open TCP socket - waiting"
                                                    : "%s failed to open TCP socket",
                         name);
        result = 1;
        return false;
    }
    // A port from a setting may be anything; one outside TCP's range is not listened on (it
    // would otherwise wrap to another port).
    const int32_t port = m_options.port;
    const vl_status status =
        port < 0 || port > 65535
            ? VL_STATUS_INVALID_ARGUMENT
            : m_listening.listen(m_options.host, static_cast<uint16_t>(port),
                                 vell::VLTcpSocket::kDefaultBacklog);
    if (status != VL_STATUS_SUCCESS)
    {
        m_listening.close();
        if (m_log)
            m_log->error(m_options.retryFirstListen
                             ? "%s failed to listen on TCP socket - waiting to retry"
                             : "%s failed to listen on TCP socket",
                         name);
        result = 3;
        return false;
    }
    m_port = m_listening.localPort();
    if (m_log)
        m_log->info("%s listening on port %u", name, static_cast<unsigned>(m_port));
    return true;
}

bool TcpServer::relisten()
{
    {
        std::lock_guard guard(m_listenMutex);
        m_listening.close();
        m_boundPort = 0;
    }
    if (!sleepUnlessStopped(kRelistenDelayMs))
        return false;
    std::lock_guard guard(m_listenMutex);
    // The port first bound, so clients find the server where it was, even when it was asked
    // for any free port.
    const vl_status status =
        m_listening.listen(m_options.host, m_port, vell::VLTcpSocket::kDefaultBacklog);
    if (status != VL_STATUS_SUCCESS)
    {
        // The accept on the closed socket fails at once and brings the loop back here.
        m_listening.close();
        if (m_log)
            m_log->error("%s failed to listen on TCP socket - error 0x%x, trying again",
                         m_options.name.c_str(), status);
        return false;
    }
    m_boundPort = m_port;
    if (m_log)
        m_log->info("%s listening again on port %u", m_options.name.c_str(),
                    static_cast<unsigned>(m_port));
    return true;
}

int32_t TcpServer::run()
{
    const char* name = m_options.name.c_str();
    setListening(0, false);
    if (m_log)
        m_log->info("%s started", name);

    int32_t result = 0;
    while (!listenFirst(result))
    {
        if (!m_options.retryFirstListen || !sleepUnlessStopped(kRelistenDelayMs))
        {
            setListening(0, true);
            return m_options.retryFirstListen ? 0 : result;
        }
    }
    setListening(m_port, false);

    // Said once each time the server starts waiting, not after every accept time-out, so a
    // trace shows what happened rather than the passing seconds.
    bool waitingSaid = false;
    while (runnable())
    {
        if (m_log && !waitingSaid)
            m_log->trace("%s waiting for connection", name);
        waitingSaid = true;
        auto socket = std::make_unique<vell::VLTcpSocket>();
        vell::VLIPAddress peer;
        const vl_status status = m_listening.accept(*socket, m_options.acceptTimeoutMs, &peer);
        // Ended peers first, so that their places count as free for this one.
        reapConnections();
        if (status != VL_STATUS_TIMEOUT)
            waitingSaid = false;
        if (status == VL_STATUS_SUCCESS)
        {
            accepted(std::move(socket), peer);
            // The rest of the backlog in the same pass, without a wait each: a host that
            // connects and resets in a loop must not keep a new peer waiting behind thousands.
            for (size_t more = 1; more < kAcceptBatch && runnable(); ++more)
            {
                auto next = std::make_unique<vell::VLTcpSocket>();
                if (m_listening.accept(*next, 0, &peer) != VL_STATUS_SUCCESS)
                    break;
                accepted(std::move(next), peer);
            }
        }
        if (status != VL_STATUS_SUCCESS && status != VL_STATUS_TIMEOUT && runnable())
        {
            if (m_log)
                m_log->info("%s failed to accept connection", name);
            relisten();
        }
    }

    {
        std::lock_guard guard(m_listenMutex);
        m_listening.close();
    }
    if (m_log)
        m_log->trace("%s - stopping clients", name);
    stopConnections();
    for (;;)
    {
        reapConnections();
        if (connectionCount() == 0)
            break;
        vell::VLThread::sleep(kStopStepMs);
    }
    if (m_log)
        m_log->trace("%s - stopping", name);
    setListening(0, true);
    return 0;
}

} // namespace util

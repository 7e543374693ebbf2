// PeerListener: the shared accept loop of the request and notification listeners.
#include "peerlistener.h"

#include <vellrt/vllog.h>

#include <sys/socket.h>
#include <sys/time.h>

namespace tessel {

namespace {
// Accepts TCP clients in a loop and keeps one thread for each. run opens the listening socket when
// needed, waits a limited time for a client, lets accepted register and start its thread, then
// reaps the threads that have ended. Once a stop is requested, shutDown closes the socket and
// keeps reaping until the list is empty. m_peersMutex guards the list and m_boundPort is atomic,
// because other threads read both while the loop runs.
constexpr int32_t kRetryDelayMs = 1000;
constexpr int32_t kReapStepMs = 100;
constexpr int kOptionNoDelay = 12;

// A peer that stops reading must not hold its thread in send() for ever.
void setSendTimeLimit(vell::VLTcpSocket& socket, int32_t timeoutMs)
{
    // Split because tv_usec has to stay below one million: 2500 ms becomes 2 s and 500000 us. A
    // limit of 0 would mean no limit at all.
    timeval limit {};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = static_cast<suseconds_t>(timeoutMs % 1000) * 1000;
    ::setsockopt(socket.descriptor(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}
} // namespace

PeerListener::PeerListener(std::string name, uint16_t port, const ServerSettings& settings,
                           vell::VLLog* log)
    : m_name(std::move(name)), m_port(port), m_settings(settings), m_log(log)
{
}

PeerListener::~PeerListener()
{
    stop(true);
    // Has to come before the guard below: stopThreads locks the same mutex, which is not
    // recursive.
    stopThreads();
    std::lock_guard guard(m_peersMutex);
    m_peers.clear(); // each peer's destructor joins it
}

// Must not be called with m_peersMutex held. Threads that have ended but are not yet reaped still
// count.
size_t PeerListener::peerCount()
{
    std::lock_guard guard(m_peersMutex);
    return m_peers.size();
}

void PeerListener::reapThreads()
{
    std::vector<std::unique_ptr<vell::VLThread>> ended;
    {
        std::lock_guard guard(m_peersMutex);
        for (auto it = m_peers.begin(); it != m_peers.end();) {
            if ((*it)->stopped()) {
                ended.push_back(std::move(*it));
                // The moved-from entry is null and has to leave the list under the same lock,
                // since stopThreads dereferences every entry.
                it = m_peers.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joined and deleted outside the lock, so a broadcast never waits for a join.
    ended.clear();
}

// Only asks: the entries stay in the list until reapThreads finds them stopped.
void PeerListener::stopThreads()
{
    std::lock_guard guard(m_peersMutex);
    for (auto& peer : m_peers)
        peer->stop(false);
}

bool PeerListener::openSocket()
{
    if (m_socket.open() != VL_STATUS_SUCCESS) {
        if (m_log)
            m_log->error("%s failed to open TCP socket - waiting", m_name.c_str());
        return false;
    }
    if (m_socket.listen("", m_port, vell::VLTcpSocket::kDefaultBacklog) != VL_STATUS_SUCCESS) {
        if (m_log)
            m_log->error("%s failed to listen on TCP socket - waiting to retry", m_name.c_str());
        // Closed so that run sees a socket that is not open and tries again from the start.
        m_socket.close();
        return false;
    }
    m_boundPort.store(m_socket.localPort());
    if (m_port == 0)
        m_port = m_boundPort.load();
    if (m_log)
        m_log->info("%s listening on port %u", m_name.c_str(), static_cast<unsigned>(m_boundPort.load()));
    return true;
}

void PeerListener::accepted(vell::VLTcpSocket* client)
{
    if (m_log)
        m_log->info("%s accepted connection from client", m_name.c_str());
    if (peerCount() >= m_settings.maxWatchers) {
        // One warning for each full spell: ten refusals in a row log one line, and the next
        // accepted client arms the warning again.
        if (!m_fullLogged && m_log)
            m_log->warning("%s: %zu connections - further clients are refused", m_name.c_str(),
                           m_settings.maxWatchers);
        m_fullLogged = true;
        delete client;
        return;
    }
    m_fullLogged = false;
    client->setOption(kOptionNoDelay, 1);
    setSendTimeLimit(*client, m_settings.sendTimeoutMs);
    vell::VLThread* peer = createPeerThread(client);
    {
        // Listed before it starts, so stopThreads already reaches the thread when it first runs.
        std::lock_guard guard(m_peersMutex);
        m_peers.emplace_back(peer);
        peerRegistered(peer);
    }
    peer->start();
}

int32_t PeerListener::run()
{
    if (m_log)
        m_log->info("%s started", m_name.c_str());
    while (runnable()) {
        if (!m_socket.isOpen() && !openSocket()) {
            sleepUnlessStopped(kRetryDelayMs);
            continue;
        }
        if (m_log)
            m_log->trace("%s waiting for connection", m_name.c_str());
        // A new socket for each attempt, because a successful one passes to the peer thread; after
        // a timeout or failure it is deleted here.
        auto* client = new vell::VLTcpSocket;
        // The time limit bounds how long a stop request or an ended thread goes unnoticed while no
        // client connects.
        const vl_status status = m_socket.accept(*client, m_settings.pollIntervalMs);
        if (status == VL_STATUS_SUCCESS)
            accepted(client);
        else
            delete client;
        reapThreads();
        if (status != VL_STATUS_SUCCESS && status != VL_STATUS_TIMEOUT) {
            if (m_log)
                m_log->info("%s failed to accept connection", m_name.c_str());
            m_socket.close(); // listened on again on the next pass
            m_boundPort.store(0);
            sleepUnlessStopped(kRetryDelayMs);
        }
    }
    shutDown();
    return 0;
}

void PeerListener::shutDown()
{
    if (m_log)
        m_log->trace("%s - closing socket", m_name.c_str());
    // Closed before the wait below, so no new client can connect while the present ones end.
    if (m_socket.isOpen())
        m_socket.close();
    m_boundPort.store(0);
    if (m_log)
        m_log->trace("%s - stopping clients", m_name.c_str());
    stopThreads();
    if (m_log)
        m_log->trace("%s - waiting for clients to stop", m_name.c_str());
    // Has no overall time limit: it looks every 100 ms and returns only when the last peer has
    // been reaped.
    for (;;) {
        reapThreads();
        if (peerCount() == 0)
            break;
        vell::VLThread::sleep(kReapStepMs);
    }
    if (m_log)
        m_log->trace("%s - stopping", m_name.c_str());
}

} // namespace tessel

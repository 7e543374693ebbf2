// The command server on the server core: the allow-list before the places, one Client per
// connection, the hand-over of each request to the window thread, the advert and close on
// disconnect.
#include "clientmanager.h"

#include <Hearth/advertiser.h>
#include <Hearth/tcpserver.h>
#include <desktop/synchandover.h>

#include <vellrt/vllog.h>
#include <vellrt/vlthreadslice.h>
#include <vellrt/vluuid.h>

#include <chrono>

#include <unistd.h>

namespace projector {

using vell::VLString;

namespace {

// The advert's host: this machine's name, "localhost" when it has none.
VLString advertHost(const VLString& configured)
{
    if (!configured.isEmpty())
        return configured;
    char name[256] = {};
    const bool named = ::gethostname(name, sizeof name - 1) == 0 && name[0] != '\0';
    return named ? VLString(name) : VLString("localhost");
}

} // namespace

ServerOptions serverOptionsFor(const CommandLineOptions& commandLine, int32_t port, const VLString& allowedClients,
                               const util::VLAppInfo& program)
{
    ServerOptions options;
    const bool loopbackOnly = !commandLine.advertise && !commandLine.listenGiven;
    options.access = beamcore::ProjectorAccess::fromSettings(loopbackOnly, allowedClients);
    options.listenHost = commandLine.listenGiven ? commandLine.listenHost : options.access.listenHost();
    options.port = port;
    options.advertise = commandLine.advertise;
    options.closeOnDisconnect = commandLine.closeOnDisconnect;
    options.program = program;
    return options;
}

// One connection: every message is handed to the window thread and answered once. The
// window thread writes the reply itself as soon as it has built it, so the peer is woken by
// that write instead of by this thread after it has been woken in turn: under load every
// wake-up can wait a scheduler slice. What the socket does not take at once is sent by this
// thread when the handler has returned.
class ClientManager::Client : public util::TcpConnection {
public:
    Client(ClientManager& manager, vell::VLTcpSocket* socket, vell::VLLog* log)
        : TcpConnection(socket, true, limits(manager.m_options), log), m_manager(manager)
    {
        setLogName("Projector client");
    }
    ~Client() override { stop(true); }

protected:
    bool onOpen() override
    {
        // A request wakes this thread first: see vellrt/vlthreadslice.h.
        vell::requestTimeSlice();
        return true;
    }
    void onMessage(vell::VLMsg& message) override
    {
        // Without a reply the peer would read the next one as this one's: close instead.
        if (!m_manager.handOver(message, *this, [this] { return runnable(); }))
            close();
    }
    void onClose() override { m_manager.clientEnded(); }

private:
    static util::TcpConnectionLimits limits(const ServerOptions& options)
    {
        util::TcpConnectionLimits limits;
        limits.keepAliveIdleMs = options.keepAliveIdleMs;
        limits.posterWrites = true;
        return limits;
    }

    ClientManager& m_manager;
};

// The server core with the manager as its connection factory and its allow-list.
class ClientManager::Server : public util::TcpServer {
public:
    Server(ClientManager& manager, util::TcpServerOptions options, vell::VLLog* log)
        : TcpServer(std::move(options), log), m_manager(manager)
    {
    }
    ~Server() override { stop(true); }

protected:
    util::TcpConnection* createConnection(vell::VLTcpSocket* socket) override { return m_manager.addClient(socket); }
    bool admitsPeer(const vell::VLIPAddress& peer, const vell::VLIPAddress& local) override
    {
        return m_manager.admitsPeer(peer, local);
    }

private:
    ClientManager& m_manager;
};

ClientManager::ClientManager(ServerOptions options, desktop::SyncHandover& handover, RequestHandler handler,
                             vell::VLLog* log)
    : m_options(std::move(options)), m_handover(handover), m_handler(std::move(handler)), m_log(log),
      m_refusalLogs(std::chrono::milliseconds(m_options.refusalLogIntervalMs))
{
}

ClientManager::~ClientManager() { stopListening(); }

bool ClientManager::start()
{
    if (m_server)
        return port() != 0;
    m_stopping.store(false);
    util::TcpServerOptions serverOptions;
    serverOptions.name = "ClientManager";
    serverOptions.host = m_options.listenHost;
    serverOptions.port = m_options.port;
    serverOptions.maxConnections = m_options.maxClients;
    serverOptions.maxConnectionsPerRemoteHost = m_options.maxClientsPerRemoteHost;
    serverOptions.connectionsKeptForLocalHost = m_options.clientsKeptForLocalHost;
    serverOptions.acceptTimeoutMs = m_options.acceptTimeoutMs;
    m_server = std::make_unique<Server>(*this, serverOptions, m_log);
    m_server->start();
    // Listening takes one system call on the server thread: the wait is short.
    const uint16_t listening = m_server->waitForListeningPort(vell::kWaitForever);
    if (listening == 0) {
        if (m_log)
            m_log->error("ClientManager: cannot listen on port %d", int(m_options.port));
        m_server->stop(true);
        m_server.reset();
        return false;
    }
    if (m_options.advertise) {
        util::VLAdvert advert;
        advert.uuid(vell::VLUUID::fromString(util::VLAdvert::kProjectorServiceId));
        advert.title(m_options.program.name());
        advert.info(m_options.program);
        advert.connection(VLString("tcp:") + advertHost(m_options.hostName) + VLString(":") + VLString::number(int(listening)));
        advert.status(0);
        {
            std::lock_guard guard(m_advertMutex);
            m_advert = advert;
        }
        m_advertiser = std::make_unique<util::VLAdvertiser>(m_options.advertPort, m_options.advertIntervalMs);
        m_advertiser->setLog(m_log);
        m_advertiser->setTargets(m_options.advertTargets);
        m_advertiser->add(advert);
        m_advertiser->start();
    }
    return true;
}

void ClientManager::stopListening()
{
    m_stopping.store(true);
    if (m_advertiser) {
        m_advertiser->stop(true);
        m_advertiser.reset();
    }
    if (m_server) {
        // The server's loop stops every client and returns once all have ended.
        m_server->stop(true);
        m_server.reset();
    }
}

uint16_t ClientManager::port() const { return m_server ? m_server->boundPort() : 0; }

util::VLAdvert ClientManager::advert() const
{
    std::lock_guard guard(m_advertMutex);
    return m_advert;
}

bool ClientManager::admitsPeer(const vell::VLIPAddress& peer, const vell::VLIPAddress& local)
{
    if (m_options.access.isPeerAllowed(peer, local))
        return true;
    refusePeer(peer);
    return false;
}

util::TcpConnection* ClientManager::addClient(vell::VLTcpSocket* socket)
{
    socket->setOption(vell::VLSocket::kOptionNoDelay, 1);
    m_clients.fetch_add(1);
    m_clientSeen.store(true);
    return new Client(*this, socket, m_log);
}

void ClientManager::refusePeer(vell::VLIPAddress peer)
{
    m_refused.fetch_add(1);
    uint64_t skipped = 0;
    if (!m_log || !m_refusalLogs.allow(peer.toUInt32(), skipped))
        return; // counted in refusedCount()
    m_log->warning("ClientManager: %s is not in the allowed clients - refused (%llu more from it not logged "
                   "since the last line)",
                   peer.toString().toUtf8().c_str(), static_cast<unsigned long long>(skipped));
}

void ClientManager::clientEnded()
{
    const size_t left = m_clients.fetch_sub(1) - 1;
    if (left == 0 && m_options.closeOnDisconnect && !m_stopping.load() && m_noClientsLeft)
        m_noClientsLeft();
}

bool ClientManager::handOver(const vell::VLMsg& message, util::TcpConnection& client,
                             const std::function<bool()>& keepWaiting)
{
    bool replied = false;
    const vl_status status = m_handover.call(
        [&] {
            // Encoded and posted here, on the window thread: see Client.
            replied = client.post(util::encodeTcpFrame(m_handler(message, client.isLocalPeer())));
            return LRESULT(0);
        },
        nullptr, keepWaiting);
    return status == VL_STATUS_SUCCESS && replied;
}

} // namespace projector

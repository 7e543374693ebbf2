/* ClientManager: the Projector's command server. It listens on the projector's port on the
 * suite's server core (Hearth/tcpserver.h: connection cap with a share per remote host and
 * places kept for this host, idle and frame limits, send time limit, bad frames and vanished
 * peers end only their own connection), advertises the projector for discovery while it
 * listens, and runs one Client per connection.
 *
 * Who may connect: the listening address (loopback only for a Projector that another program
 * started, see ServerOptions), then the allow-list (beamcore::ProjectorAccess; the local host
 * always passes) when a peer is accepted, before the places are counted: other peers are
 * closed at once and logged as not allowed, however full the Projector is. Every accepted
 * socket gets TCP_NODELAY (the suite's socket option 12) and TCP keep-alive, so a client whose
 * host vanished gives its place back (ServerOptions::keepAliveIdleMs).
 *
 * A Client answers every received message with exactly one reply. It hands the message to the
 * window thread with the SyncHandover and waits; the handler runs there, applies the request
 * and builds the whole reply, display status included, so a reply never shows another
 * connection's request half applied, and the window thread writes the reply to the socket
 * at once (the connection's thread sends only what the socket did not take). When the
 * hand-over is refused or cancelled (the window is going) or the reply cannot be sent, the
 * connection is closed, so a peer never reads a reply out of step with its requests.
 *
 * Close on disconnect: once a client has connected, the manager calls noClientsLeft (on the
 * connection thread whose client was the last) each time the last client is gone; the owner
 * decides after a short grace, asking hasClients(), whether to close.
 *
 * Threads: the constructor, start(), stopListening() and the destructor on the owner's
 * (window) thread; the getters from any thread. The handler runs on the SyncHandover's thread;
 * noClientsLeft on a connection thread (it must only post). */
#ifndef PROJECTOR_CLIENTMANAGER_H
#define PROJECTOR_CLIENTMANAGER_H

#include <Projector/commandline.h>

#include <Beamcore/projectoraccess.h>
#include <Hearth/advert.h>
#include <Hearth/appinfo.h>
#include <Hearth/logtext.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vell {
class VLLog;
class VLTcpSocket;
}
namespace util {
class VLAdvertiser;
class TcpConnection;
class TcpServer;
}
namespace desktop {
class SyncHandover;
}

namespace projector {

struct ServerOptions {
    // The address to listen on: "127.0.0.1" for this host only, empty for every address.
    vell::VLString listenHost;
    // 0: any free port (tests).
    int32_t port = 12000;
    // Peers allowed beside loopback.
    beamcore::ProjectorAccess access = beamcore::ProjectorAccess::fromSettings(false, vell::VLString());
    // Clients served at once. One remote host may hold at most maxClientsPerRemoteHost of
    // them (a remote Presenter and whatever else drives the screen from that machine need a
    // few), and remote hosts together leave clientsKeptForLocalHost for clients on this host
    // (the Presenter that started the Projector or reconnects to it, Reelcast): no machine on
    // the network can shut the operator out.
    size_t maxClients = 64;
    size_t maxClientsPerRemoteHost = 16;
    size_t clientsKeptForLocalHost = 16;
    int32_t acceptTimeoutMs = 1000;
    /* A client that waits between requests sends nothing, so one whose computer vanished
     * (unplugged, switched off) would hold its place until the idle limit, five minutes, while
     * another host of the network may be refused. TCP keep-alive, with the same limit on
     * unanswered replies (VLTcpSocket::setKeepAlive), lets it go within half a minute, as the
     * leader does its followers: this long, then three probes 2 s apart. Tests give less. */
    int32_t keepAliveIdleMs = 10000;
    // A host closed by the allow-list is named in the log once per this interval.
    int32_t refusalLogIntervalMs = 10000;
    // The advert: sent while listening unless advertise is false.
    bool advertise = true;
    uint16_t advertPort = 9999;
    int32_t advertIntervalMs = 5000;
    // Empty: the machine's subnets; tests give "127.0.0.1".
    vell::VLStringArray advertTargets;
    // The program identity: the advert's title and identity values.
    util::VLAppInfo program;
    // The connection string's host; empty: this machine's host name.
    vell::VLString hostName;
    bool closeOnDisconnect = false;
};

/* The server's options from the command line and the settings: a Projector started with
 * --no-advertise (as programs start their own) listens on 127.0.0.1 only and serves loopback
 * peers only; otherwise every address, limited by the allow-list text (the setting
 * "AllowedClients"); --listen chooses the address whatever else was given. */
ServerOptions serverOptionsFor(const CommandLineOptions& commandLine, int32_t port, const vell::VLString& allowedClients,
                               const util::VLAppInfo& program);

class ClientManager {
public:
    // Runs on the window thread: the reply to one received message.
    using RequestHandler = std::function<vell::VLMsg(const vell::VLMsg& message, bool fromLocalHost)>;

    // handover and log must outlive the manager; log may be null.
    ClientManager(ServerOptions options, desktop::SyncHandover& handover, RequestHandler handler,
                  vell::VLLog* log = nullptr);
    ClientManager(const ClientManager&) = delete;
    ClientManager& operator=(const ClientManager&) = delete;
    // stopListening, then every client is closed and joined.
    ~ClientManager();

    // Set before start(): called when the last client has gone (close on disconnect only).
    void setNoClientsLeft(std::function<void()> callback) { m_noClientsLeft = std::move(callback); }

    // Listens, then advertises the port in use. False when the port cannot be listened on
    // (nothing is advertised then).
    bool start();
    // Stops the advert and the server; every client is closed and joined.
    void stopListening();

    // The listening port, 0 while not listening.
    uint16_t port() const;
    size_t clientCount() const { return m_clients.load(); }
    bool hasClients() const { return clientCount() > 0; }
    // A client has connected since the start.
    bool clientSeen() const { return m_clientSeen.load(); }
    // Peers closed by the allow-list since the start.
    uint64_t refusedCount() const { return m_refused.load(); }
    util::VLAdvert advert() const;
    const ServerOptions& options() const { return m_options; }

private:
    class Client;
    friend class Client;
    class Server;

    // The allow-list, asked before the places: a host it refuses is closed without a word
    // (and logged as not allowed) however full the Projector is. Server thread.
    bool admitsPeer(const vell::VLIPAddress& peer, const vell::VLIPAddress& local);
    util::TcpConnection* addClient(vell::VLTcpSocket* socket);
    void refusePeer(vell::VLIPAddress peer);
    void clientEnded();
    // Runs the handler on the window thread, which posts the reply to client; false when the
    // hand-over was refused or cancelled or the reply could not be posted.
    bool handOver(const vell::VLMsg& message, util::TcpConnection& client, const std::function<bool()>& keepWaiting);

    const ServerOptions m_options;
    desktop::SyncHandover& m_handover;
    const RequestHandler m_handler;
    vell::VLLog* const m_log;
    std::function<void()> m_noClientsLeft;

    std::atomic<size_t> m_clients{0};
    std::atomic<bool> m_clientSeen{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<uint64_t> m_refused{0};
    // Allow-list refusals: one line per host and interval, so a host that keeps trying never
    // hides another (server thread only).
    util::PerHostLogLimiter m_refusalLogs;

    mutable std::mutex m_advertMutex;
    util::VLAdvert m_advert; // guarded by m_advertMutex
    std::unique_ptr<util::VLAdvertiser> m_advertiser;
    std::unique_ptr<util::TcpServer> m_server;
};

} // namespace projector

#endif

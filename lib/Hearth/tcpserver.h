/* TcpServer: the server core that every TCP service of the suite is built on (the message
 * server, the notification service, the discovery service's request and notification
 * listeners, and the programs' command and follower servers).
 *
 * It listens (with the system's backlog) on one port, accepts with a time limit, and runs one
 * TcpConnection (tcpconnection.h) per accepted peer, made by the service's factory. A service
 * supplies:
 *   - the factory: createConnection(socket) overridden, or a Factory function given to the
 *     constructor; it returns a new TcpConnection subclass that owns the socket, or null to
 *     refuse the peer (the socket is closed). It runs on the server's thread with the
 *     connection list locked, so it must not wait on the network, and a broadcast() is
 *     either wholly before the new connection joins or reaches it;
 *   - optionally, which peers it serves at all (admitsPeer overridden, an allow-list): asked
 *     before the places, so a peer it never serves is closed without a word, however full the
 *     server is, and is neither told of nor logged as a want of places;
 *   - the handlers of its connection class (onOpen, onMessage, onClose).
 * Fan-out: broadcast(message) encodes the message once and posts the shared bytes to every
 * subscribed connection (TcpConnection::setSubscribed); each peer's queue is bounded, and a
 * peer that stops reading is dropped without holding up the others or the caller.
 *
 * Hardening the core gives every service: a connection cap (peers past maxConnections are
 * closed at once, before any other work is spent on them, with one log line per refused host
 * and interval that names the address accept() reported; a peer that has hung up holds no
 * place, even before its thread noticed), optional shares of that cap per remote host and
 * kept for this host (a peer refused for want of a place may be told why in one frame before
 * its socket closes), the backlog taken in batches and a peer that reset its connection
 * before it was taken dropped without a thread, so a host that connects and resets in a loop
 * does not keep others waiting, the connection limits
 * of TcpConnectionLimits (idle and frame deadlines, send time limit, frame cap, queue bound,
 * hang-up detection), ended connections reaped after every accept attempt and deleted outside
 * any lock, and a failed accept or listening socket that is logged and listened on again
 * (same port) after a pause: a server never ends for good because of a network fault.
 * Stopping stops every connection, and run() returns only after all have ended and been
 * deleted.
 *
 * Log lines (info unless said) start with the server's name: "<name> started",
 * "<name> waiting for connection" (trace, once each time it starts waiting, not after every
 * accept time-out), "<name> accepted connection from client <address>" (debug),
 * "<name>: <why> - further clients are refused until one ends (refused <address>; ...)"
 * (warning, once per host and interval),
 * "<name> failed to open TCP socket" and "<name> failed to listen on TCP socket" (error),
 * "<name> failed to accept connection", "<name> listening again on port <n>".
 *
 * Threads: run() on the server's own thread; broadcast(), forEachConnection(), stop() and the
 * getters from any thread. A subclass that overrides createConnection calls stop(true) in its
 * own destructor. */
#ifndef HEARTH_TCPSERVER_H
#define HEARTH_TCPSERVER_H

#include <Hearth/logtext.h>
#include <Hearth/tcpconnection.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlsocket.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlthread.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vell {
class VLLog;
}

namespace util {

// Why a peer found no place: its host holds its whole share, remote hosts hold every place not
// kept for this host, or every place is taken.
enum class TcpRefusal { HostShare, RemotePlaces, Full };

struct TcpServerOptions {
    // Starts every log line ("VLMsgClientListener").
    std::string name = "TcpServer";
    // Address to listen on: empty for every local address, "127.0.0.1" for this host only.
    vell::VLString host;
    // 0 listens on any free port (see waitForListeningPort); outside 0..65535 never listens.
    int32_t port = 0;
    // Peers served at once; more are closed as they come.
    size_t maxConnections = 128;
    // One remote host may hold at most this many of them (0: no per-host limit), and remote
    // hosts together leave this many for peers on this host (isLocalPeer), so no machine on
    // the network can take every place.
    size_t maxConnectionsPerRemoteHost = 0;
    size_t connectionsKeptForLocalHost = 0;
    // The frame a peer refused for want of a place is sent before its socket closes, so a
    // client can tell a full server from a broken one (null: closed without a word). Only
    // what the fresh socket takes at once is written: the server never waits for the peer.
    std::function<TcpFramePtr(TcpRefusal)> refusalFrame;
    // Longest accept wait: bounds how late a stop is seen when nothing wakes the server.
    int32_t acceptTimeoutMs = 1000;
    // A port that cannot be opened or listened on at start: false ends run() (1 or 3), true
    // tries again every second for as long as the server runs.
    bool retryFirstListen = false;
    // Limits handed to connections (a factory may pass its own).
    TcpConnectionLimits connection;
};

class TcpServer : public vell::VLThread {
public:
    using Factory = std::function<TcpConnection*(vell::VLTcpSocket* socket)>;

    // log may be null; not owned.
    TcpServer(TcpServerOptions options, vell::VLLog* log, Factory factory = {});
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;
    ~TcpServer() override;

    // Asks the loop to end and wakes its accept at once. Any thread.
    vl_status stop(bool wait = false) override;
    // The accept loop: 0 after a stop, 1 when the socket cannot be opened, 3 when the port
    // cannot be listened on (unless retryFirstListen).
    int32_t run() override;

    // Encodes message once and posts it to every subscribed connection; the number it was
    // queued for. Never waits on the network. Any thread.
    size_t broadcast(const vell::VLMsg& message);
    size_t broadcastFrame(const TcpFramePtr& frame);
    // Calls visit(connection) for every live connection under the list's lock; visit must
    // not wait on the network. Any thread.
    void forEachConnection(const std::function<void(TcpConnection&)>& visit);

    size_t connectionCount() const;
    // Peers closed because the server was full, since the start.
    uint64_t refusedCount() const { return m_refused.load(); }
    // The bound port, 0 while not listening.
    uint16_t boundPort() const;
    // The bound port once listening; 0 when run() ended first or timeoutMs passed.
    uint16_t waitForListeningPort(int32_t timeoutMs);
    const TcpServerOptions& options() const { return m_options; }
    vell::VLLog* log() const { return m_log; }

    // Deletes every connection that has ended (outside the list's lock). Any thread.
    void reapConnections();
    // Asks every connection to stop. Any thread.
    void stopConnections();
    // Shuts the listening socket down as a failing network would. Any thread.
    void shutdownListeningSocket();

protected:
    virtual TcpConnection* createConnection(vell::VLTcpSocket* socket);
    /* Whether the service serves a peer at peer (local end local) at all; false closes the
     * socket at once (the service logs why). Runs on the server's thread before the places are
     * counted, without the list's lock; it must not wait on the network. Every peer by
     * default. */
    virtual bool admitsPeer(const vell::VLIPAddress& peer, const vell::VLIPAddress& local);

private:
    bool listenFirst(int32_t& result);
    bool relisten();
    // peer is the address accept() gave.
    void accepted(std::unique_ptr<vell::VLTcpSocket> socket, const vell::VLIPAddress& peer);
    void refuse(vell::VLTcpSocket& socket, const vell::VLIPAddress& peer, TcpRefusal refusal);
    size_t connectionsHoldingAPlace();
    // Whether a peer at peer (local end local) may have a place now; refusal says why not.
    // Under the list's lock.
    bool hasPlaceFor(const vell::VLIPAddress& peer, const vell::VLIPAddress& local, TcpRefusal& refusal);
    void setListening(uint16_t port, bool ended);

    TcpServerOptions m_options;
    vell::VLLog* m_log;
    Factory m_factory;
    // The listening socket; m_listenMutex guards opening and closing it against stop().
    vell::VLTcpSocket m_listening;
    mutable std::mutex m_listenMutex;
    std::condition_variable m_listenChanged;
    uint16_t m_boundPort = 0; // guarded by m_listenMutex
    uint16_t m_port = 0;      // the port first bound, kept for listening again (server thread)
    bool m_ended = false;     // guarded by m_listenMutex

    mutable std::mutex m_connectionsMutex;
    std::vector<std::unique_ptr<TcpConnection>> m_connections; // guarded by m_connectionsMutex
    std::atomic<uint64_t> m_refused{0};
    // Refusals logged per host, one line per interval each; the server's thread only.
    PerHostLogLimiter m_refusalLogs;
};

} // namespace util

#endif

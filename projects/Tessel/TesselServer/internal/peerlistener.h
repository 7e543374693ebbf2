/* PeerListener: the accept loop that the request and notification listeners share. It listens
 * on every local address, accepts with a time limit, gives each connection TCP_NODELAY and a
 * send time limit, hands it to a thread of the subclass, reaps ended threads after every
 * accept attempt and refuses connections past the peer limit. A failed listen or accept is
 * logged and retried after a second: a listener never ends while the service runs.
 *
 * Threads: run() on the listener's own thread; peerCount() and the subclass's walks over the
 * peer list from any thread (the list's lock is held, never across network I/O). */
#ifndef TESSELSERVER_INTERNAL_PEERLISTENER_H
#define TESSELSERVER_INTERNAL_PEERLISTENER_H

#include <TesselServer/serversettings.h>

#include <vellrt/vlsocket.h>
#include <vellrt/vlthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vell {
class VLLog;
}

namespace tessel {

class PeerListener : public vell::VLThread {
public:
    ~PeerListener() override;

    int32_t run() override;
    // Removes and deletes every peer thread that has ended.
    void reapThreads();
    // Asks every peer thread to stop (their stop() wakes their waits).
    void stopThreads();
    size_t peerCount();
    // The bound TCP port, 0 while not listening.
    uint16_t boundPort() const { return m_boundPort.load(); }

protected:
    // name prefixes the log lines ("ClientListener").
    PeerListener(std::string name, uint16_t port, const ServerSettings& settings, vell::VLLog* log);
    // A started-later thread that owns the accepted socket.
    virtual vell::VLThread* createPeerThread(vell::VLTcpSocket* socket) = 0;
    // Called with the peer list locked, right after peer joined it and before it starts:
    // nothing walking the list runs in between.
    virtual void peerRegistered(vell::VLThread* peer) { (void)peer; }

    const ServerSettings& settings() const { return m_settings; }
    vell::VLLog* log() const { return m_log; }

    std::mutex m_peersMutex;                             // guards m_peers
    std::vector<std::unique_ptr<vell::VLThread>> m_peers;

private:
    bool openSocket();
    void accepted(vell::VLTcpSocket* client);
    void shutDown();

    const std::string m_name;
    // The configured port; once port 0 has been bound, the port the system chose, so that
    // listening again after a failure keeps the address watchers already know.
    uint16_t m_port;
    ServerSettings m_settings;
    vell::VLLog* m_log;
    vell::VLTcpSocket m_socket; // the listener's thread only
    std::atomic<uint16_t> m_boundPort{0};
    bool m_fullLogged = false;  // the listener's thread only
};

} // namespace tessel

#endif

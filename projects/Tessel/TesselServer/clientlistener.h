/* The request service (TCP, default port 9998; messages in tesselprotocol.h): ClientListener
 * accepts clients, ClientThread answers one client's requests in order until it goes away or
 * sends a bad frame. A stop request is honoured only from this host.
 *
 * Threads: each ClientThread on its own thread; the stop function is called on it. */
#ifndef TESSELSERVER_CLIENTLISTENER_H
#define TESSELSERVER_CLIENTLISTENER_H

#include <TesselServer/internal/peerlistener.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlthread.h>

#include <functional>

namespace tessel {

class AdvertListener;

// What the request threads need of the service.
struct RequestContext {
    vell::VLString displayName;          // the information reply's field 3
    AdvertListener* adverts = nullptr;   // the list reply's table
    std::function<void()> stopService;   // ends the service's run loop
};

/* True when a connection whose ends are peer and local comes from this host: a loopback
 * address, or the peer using one of this host's own addresses (then it is the local end). */
bool isLocalPeer(const vell::VLIPAddress& peer, const vell::VLIPAddress& local);

class ClientThread : public vell::VLThread {
public:
    ClientThread(vell::VLTcpSocket* socket, bool owns, const RequestContext& context,
                 vell::VLLog* log);
    ~ClientThread() override;

    // Shuts the connection down so a blocked receive or send ends, then stops.
    vl_status stop(bool wait = false) override;
    int32_t run() override;

    bool sendServerInfo(const vell::VLMsg& request);
    bool stopServer(const vell::VLMsg& request);
    bool sendAdvertList(const vell::VLMsg& request);
    bool sendStatus(uint32_t id, vl_status status, const vell::VLString& text);

private:
    bool send(const vell::VLMsg& reply);

    vell::VLMsgSocket m_socket;
    RequestContext m_context;
    vell::VLLog* m_log;
};

class ClientListener : public PeerListener {
public:
    ClientListener(const ServerSettings& settings, vell::VLLog* log, RequestContext context);
    ~ClientListener() override;

protected:
    vell::VLThread* createPeerThread(vell::VLTcpSocket* socket) override;

private:
    RequestContext m_context;
};

} // namespace tessel

#endif

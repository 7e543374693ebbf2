/* The request service (TCP, default port 9998; messages in TesselBase/tesselprotocol.h), on the
 * server core (Hearth/tcpserver.h): ClientListener accepts clients, ClientThread answers one
 * client's requests in order until it goes away, stays idle too long, trickles a frame past
 * the frame time limit or sends a bad frame. Requests are capped at kMaxRequestFrameBytes;
 * replies have their own, larger cap that fits the list of a full advert table. A stop
 * request is honoured only from this host.
 *
 * Threads: each ClientThread on its own thread; the stop function is called on it. */
#ifndef TESSELSERVER_CLIENTLISTENER_H
#define TESSELSERVER_CLIENTLISTENER_H

#include <TesselServer/serversettings.h>

#include <Hearth/tcpconnection.h>
#include <Hearth/tcpserver.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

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

class ClientThread : public util::TcpConnection {
public:
    ClientThread(vell::VLTcpSocket* socket, const util::TcpConnectionLimits& limits,
                 const RequestContext& context, vell::VLLog* log);
    ~ClientThread() override;

    bool sendServerInfo(const vell::VLMsg& request);
    bool stopServer(const vell::VLMsg& request);
    bool sendAdvertList(const vell::VLMsg& request);
    bool sendStatus(uint32_t id, vl_status status, const vell::VLString& text);

private:
    bool onOpen() override;
    void onMessage(vell::VLMsg& request) override;
    void onClose() override;
    bool sendReply(const vell::VLMsg& reply);

    RequestContext m_context;
};

class ClientListener : public util::TcpServer {
public:
    ClientListener(const ServerSettings& settings, vell::VLLog* log, RequestContext context);
    ~ClientListener() override;

    size_t peerCount() const { return connectionCount(); }

protected:
    util::TcpConnection* createConnection(vell::VLTcpSocket* socket) override;

private:
    RequestContext m_context;
};

} // namespace tessel

#endif

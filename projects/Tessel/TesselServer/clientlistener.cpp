// The request service: server information, stop and the advert list.
#include "clientlistener.h"

#include "advertlistener.h"
#include "tesselprotocol.h"

#include <vellrt/vllog.h>

namespace tessel {

bool isLocalPeer(const vell::VLIPAddress& peer, const vell::VLIPAddress& local)
{
    const bool loopback = (peer.toUInt32() >> 24) == 127;
    return loopback || (!peer.isAny() && peer == local);
}

ClientThread::ClientThread(vell::VLTcpSocket* socket, bool owns, const RequestContext& context,
                           vell::VLLog* log)
    : m_socket(socket, owns), m_context(context), m_log(log)
{
    m_socket.setMaxFrameBytes(kMaxRequestFrameBytes);
}

ClientThread::~ClientThread()
{
    stop(true);
}

vl_status ClientThread::stop(bool wait)
{
    m_socket.shutdown();
    return vell::VLThread::stop(wait);
}

bool ClientThread::send(const vell::VLMsg& reply)
{
    if (m_socket.send(reply) == VL_STATUS_SUCCESS)
        return true;
    if (m_log)
        m_log->error("Failed to send status message - closing socket");
    m_socket.shutdown(); // the next receive fails and the thread ends
    return false;
}

bool ClientThread::sendStatus(uint32_t id, vl_status status, const vell::VLString& text)
{
    vell::VLMsg reply(id);
    reply.add(kFieldStatus, static_cast<int32_t>(status));
    reply.add(kFieldText, text);
    return send(reply);
}

bool ClientThread::sendServerInfo(const vell::VLMsg& request)
{
    vell::VLMsg reply(vell::VLMsg::replyId(request.command()));
    reply.add(kFieldDisplayName, m_context.displayName);
    reply.add(kFieldVersion, vell::VLString(kServerVersion));
    return send(reply);
}

bool ClientThread::stopServer(const vell::VLMsg& request)
{
    const uint32_t replyId = vell::VLMsg::replyId(request.command());
    vell::VLTcpSocket* socket = m_socket.socket();
    const vell::VLIPAddress peer = socket ? socket->peerAddress() : vell::VLIPAddress();
    const vell::VLIPAddress local = socket ? socket->localAddress() : vell::VLIPAddress();
    if (!isLocalPeer(peer, local)) {
        // Anyone on the LAN could otherwise switch discovery off for every program.
        if (m_log)
            m_log->warning("ClientThread: stop request from %s refused",
                           peer.toString().toUtf8().c_str());
        return sendStatus(replyId, VL_STATUS_NOT_OWNER, "Stop is accepted only from the local host");
    }
    if (m_log)
        m_log->info("ClientThread: stop requested");
    // Answered first, so the reply is on its way before the service shuts this thread down.
    vell::VLMsg reply(replyId);
    reply.add(kFieldStatus, int32_t(0));
    const bool sent = send(reply);
    if (m_context.stopService)
        m_context.stopService();
    return sent;
}

bool ClientThread::sendAdvertList(const vell::VLMsg& request)
{
    vell::VLMsg reply(vell::VLMsg::replyId(request.command()));
    reply.add(kFieldStatus, int32_t(0));
    if (m_context.adverts) {
        // A copy of the table: a slow client must not hold up the advert listener.
        for (const util::VLAdvert& advert : m_context.adverts->adverts())
            advert.saveToMsg(reply);
    }
    return send(reply);
}

int32_t ClientThread::run()
{
    if (m_log)
        m_log->info("ClientThread: started");
    vl_status status = VL_STATUS_SUCCESS;
    while (runnable()) {
        vell::VLMsg request;
        status = m_socket.receive(request, vell::kWaitForever);
        if (status != VL_STATUS_SUCCESS)
            break;
        if (m_log)
            m_log->trace("ClientThread: Got msg id 0x%08x", request.id());
        if (!request.isRequest())
            continue;
        bool sent = true;
        switch (request.command()) {
        case kCommandServerInfo: sent = sendServerInfo(request); break;
        case kCommandServerStop: sent = stopServer(request); break;
        case kCommandServiceList: sent = sendAdvertList(request); break;
        default: sent = sendStatus(MSG_ERROR, VL_STATUS_BAD_REPLY, kInvalidMessageText); break;
        }
        if (!sent)
            break;
    }
    if ((status == VL_STATUS_PARSE_ERROR || status == VL_STATUS_TOO_LARGE) && m_log)
        m_log->warning("ClientThread: bad frame from client - connection closed");
    if (m_log)
        m_log->info("ClientThread: stopped");
    return 0;
}

ClientListener::ClientListener(const ServerSettings& settings, vell::VLLog* log,
                               RequestContext context)
    : PeerListener("ClientListener", settings.requestPort, settings, log), m_context(std::move(context))
{
}

ClientListener::~ClientListener()
{
    stop(true);
}

vell::VLThread* ClientListener::createPeerThread(vell::VLTcpSocket* socket)
{
    return new ClientThread(socket, true, m_context, log());
}

} // namespace tessel

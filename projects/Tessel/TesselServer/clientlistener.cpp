// The request service: server information, stop and the advert list.
#include "clientlistener.h"

#include "advertlistener.h"
#include <TesselBase/tesselprotocol.h>

#include <vellrt/vllog.h>

namespace tessel {

// Serves each connected client on a ClientThread that answers its requests with reply messages.
// ClientListener creates these threads and gives each a copy of its context; the server core
// drives both classes through their overrides. onMessage picks a handler by command, the handler
// fills a VLMsg, and every reply leaves through sendReply, which applies the reply cap. The copies
// share one advert table through a plain pointer, so the table has to outlive the client threads.
bool isLocalPeer(const vell::VLIPAddress& peer, const vell::VLIPAddress& local)
{
    return util::isLocalPeer(peer, local);
}

namespace {

util::TcpServerOptions requestOptions(const ServerSettings& settings)
{
    util::TcpServerOptions options;
    options.name = "ClientListener";
    options.port = settings.requestPort;
    // The watcher limit doubles as the total for request clients; the two settings below divide
    // that total by remote and local host.
    options.maxConnections = settings.maxWatchers;
    options.maxConnectionsPerRemoteHost = settings.maxRequestsPerRemoteHost;
    options.connectionsKeptForLocalHost = settings.requestsKeptForLocalHost;
    options.acceptTimeoutMs = settings.pollIntervalMs;
    options.retryFirstListen = true;
    options.connection.maxFrameBytes = kMaxRequestFrameBytes;
    options.connection.idleTimeoutMs = settings.requestIdleTimeoutMs;
    options.connection.frameTimeoutMs = settings.frameTimeoutMs;
    options.connection.sendTimeoutMs = settings.sendTimeoutMs;
    return options;
}

} // namespace

ClientThread::ClientThread(vell::VLTcpSocket* socket, const util::TcpConnectionLimits& limits,
                           const RequestContext& context, vell::VLLog* log)
    : util::TcpConnection(socket, true, limits, log), m_context(context)
{
    setLogName("ClientThread");
}

ClientThread::~ClientThread()
{
    // Stopped here and not left to the base class: once this body ends, m_context and the
    // overrides that the thread uses are gone.
    stop(true);
}

bool ClientThread::sendReply(const vell::VLMsg& reply)
{
    util::TcpFramePtr frame = util::encodeTcpFrame(reply, kMaxReplyFrameBytes);
    // No frame means the reply is too large. The client gets no error message; its connection is
    // closed and the caller sees false.
    if (!frame) {
        if (log())
            log()->error("ClientThread: reply 0x%08x passes the reply cap - not sent", reply.id());
        close();
        return false;
    }
    // A list of a full table is megabytes: freed memory is handed back once this client goes.
    noteBufferedBytes(frame->bytes.size());
    return sendFrame(*frame);
}

// id is the complete message id of the reply, not a command: stopServer passes a value from
// replyId, onMessage passes MSG_ERROR.
bool ClientThread::sendStatus(uint32_t id, vl_status status, const vell::VLString& text)
{
    vell::VLMsg reply(id);
    reply.add(kFieldStatus, static_cast<int32_t>(status));
    reply.add(kFieldText, text);
    return sendReply(reply);
}

bool ClientThread::sendServerInfo(const vell::VLMsg& request)
{
    vell::VLMsg reply(vell::VLMsg::replyId(request.command()));
    reply.add(kFieldDisplayName, m_context.displayName);
    reply.add(kFieldVersion, vell::VLString(kServerVersion));
    return sendReply(reply);
}

bool ClientThread::stopServer(const vell::VLMsg& request)
{
    const uint32_t replyId = vell::VLMsg::replyId(request.command());
    if (!isLocalPeer()) {
        // Anyone on the LAN could otherwise switch discovery off for every program.
        if (log())
            log()->warning("ClientThread: stop request from %s refused",
                           peerAddress().toString().toUtf8().c_str());
        return sendStatus(replyId, VL_STATUS_NOT_OWNER, "Stop is accepted only from the local host");
    }
    if (log())
        log()->info("ClientThread: stop requested");
    // Answered first, so the reply is on its way before the service shuts this thread down.
    vell::VLMsg reply(replyId);
    reply.add(kFieldStatus, int32_t(0));
    const bool sent = sendReply(reply);
    // Runs even when the reply could not be sent; the return value tells only about the reply.
    // Calling an empty std::function would throw, hence the test.
    if (m_context.stopService)
        m_context.stopService();
    return sent;
}

bool ClientThread::sendAdvertList(const vell::VLMsg& request)
{
    vell::VLMsg reply(vell::VLMsg::replyId(request.command()));
    reply.add(kFieldStatus, int32_t(0));
    // Without a table the client still gets status 0 and no adverts, the same reply as for an
    // empty table.
    if (m_context.adverts) {
        // A copy of the table: a slow client must not hold up the advert listener.
        for (const util::VLAdvert& advert : m_context.adverts->adverts())
            advert.saveToMsg(reply);
    }
    return sendReply(reply);
}

bool ClientThread::onOpen()
{
    if (log())
        log()->debug("ClientThread: started");
    return true;
}

void ClientThread::onMessage(vell::VLMsg& request)
{
    if (log())
        log()->trace("ClientThread: Got msg id 0x%08x", request.id());
    // Anything but a request is dropped without an answer, and the connection stays open.
    if (!request.isRequest())
        return;
    switch (request.command()) {
    case kCommandServerInfo: sendServerInfo(request); break;
    case kCommandServerStop: stopServer(request); break;
    case kCommandServiceList: sendAdvertList(request); break;
    // An unknown command is answered with the general error id, not with a reply id made from the
    // command.
    default: sendStatus(MSG_ERROR, VL_STATUS_BAD_REPLY, kInvalidMessageText); break;
    }
}

void ClientThread::onClose()
{
    if (log())
        log()->debug("ClientThread: stopped");
}

ClientListener::ClientListener(const ServerSettings& settings, vell::VLLog* log,
                               RequestContext context)
    : util::TcpServer(requestOptions(settings), log), m_context(std::move(context))
{
}

ClientListener::~ClientListener()
{
    // Ends the accepting while createConnection and m_context, which it relies on, still exist.
    stop(true);
}

util::TcpConnection* ClientListener::createConnection(vell::VLTcpSocket* socket)
{
    return new ClientThread(socket, options().connection, m_context, log());
}

} // namespace tessel

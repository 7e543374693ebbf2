// The message server: the connection thread and the listener, on the server core.
#include <Hearth/msgserver.h>
#include <Hearth/msgids.h>

#include <vellrt/vllog.h>
#include <vellrt/vlsocket.h>

namespace util {

using vell::VLLog;
using vell::VLMsg;
using vell::VLTcpSocket;

// ---- connection thread ------------------------------------------------------------------

VLMsgClientThread::VLMsgClientThread(VLTcpSocket* socket, bool owns, VLLog* log)
    : TcpConnection(socket, owns, TcpConnectionLimits{}, log)
{
    setLogName("VLMsgClientThread");
}

VLMsgClientThread::~VLMsgClientThread()
{
    // The subclass part is already destroyed when this runs, and processMessage is pure virtual at
    // this level, so this call cannot stand in for the stop(true) that belongs in the subclass's
    // own destructor.
    stop(true);
}

bool VLMsgClientThread::onOpen()
{
    if (log())
        log()->info("VLMsgClientThread: started");
    if (!onStartup())
    {
        if (log())
            log()->error("VLMsgClientThread: onStartup failed");
        return false;
    }
    if (log())
        log()->info("VLMsgClientThread: running");
    return true;
}

void VLMsgClientThread::onMessage(VLMsg& message)
{
    // Each message starts from a success status, so a later status() tells of this handler's own
    // sends and receives and not of a failure during an earlier message.
    m_lastStatus.store(VL_STATUS_SUCCESS);
    if (log())
        log()->debug("VLMsgClientThread: Got msg id 0x%08x", message.id());
    processMessage(message);
}

void VLMsgClientThread::onClose()
{
    if (log())
        log()->info("VLMsgClientThread: shutting down");
    // The result of onShutdown is not used: the connection ends either way.
    onShutdown();
    if (log())
        log()->info("VLMsgClientThread: stopped");
}

bool VLMsgClientThread::onStartup()
{
    return true;
}

bool VLMsgClientThread::onShutdown()
{
    return true;
}

bool VLMsgClientThread::sendMsg(const VLMsg& message)
{
    const bool sent = send(message);
    // The last error is read straight after the failed send, before another call can replace it.
    // sendStatus is recorded here too, since it sends through this method.
    m_lastStatus.store(sent ? VL_STATUS_SUCCESS : vl_status_getLastError());
    return sent;
}

bool VLMsgClientThread::receiveMsg(VLMsg& message, int32_t timeoutMs)
{
    const vl_status status = receive(message, timeoutMs);
    m_lastStatus.store(status);
    if (status == VL_STATUS_SUCCESS)
        return true;
    if (log())
        log()->error("Failed to receive message - error 0x%x - closing socket", status);
    // Any failure closes the connection, a time-out included, so a handler that waits with a
    // finite timeoutMs cannot simply try again on this socket.
    close();
    return false;
}

bool VLMsgClientThread::sendStatus(uint32_t id, int32_t status, const vell::VLString& text)
{
    VLMsg reply(id);
    reply.add(msgids::kFieldStatus, status);
    reply.add(msgids::kFieldText, text);
    return sendMsg(reply);
}

// ---- listener ---------------------------------------------------------------------------

namespace {

TcpServerOptions listenerOptions(int32_t port)
{
    TcpServerOptions options;
    options.name = "VLMsgClientListener";
    options.port = port;
    options.maxConnections = VLMsgClientListener::kDefaultMaxConnections;
    return options;
}

} // namespace

VLMsgClientListener::VLMsgClientListener(int32_t port, VLLog* log)
    : TcpServer(listenerOptions(port), log)
{
}

VLMsgClientListener::~VLMsgClientListener()
{
    stop(true);
}

TcpConnection* VLMsgClientListener::createConnection(VLTcpSocket* socket)
{
    VLMsgClientThread* thread = createClient(socket);
    if (!thread)
        return nullptr;
    // Only a thread that exists takes the socket over; after the null return above it is still the
    // listener's to close. Socket and log are both set before the thread is handed back, because
    // it is started later.
    thread->attach(socket, true);
    thread->setLog(log());
    return thread;
}

} // namespace util

// The notification service: subscriber threads with bounded queues, their listener, and the
// subscribing client.
#include <Hearth/msgnotify.h>
#include <Hearth/msgids.h>
#include <Hearth/msgserver_p.h>

#include <vellrt/vllog.h>
#include <vellrt/vlsocket.h>

#include <cstdarg>

namespace util {

using vell::VLLog;
using vell::VLMsg;
using vell::VLMsgSocket;
using vell::VLString;
using vell::VLTcpSocket;
using vell::VLThread;
using namespace msgids;

// ---- subscriber thread on the server ----------------------------------------------------

VLMsgNotifyThread::VLMsgNotifyThread(VLTcpSocket* socket, bool owns, VLLog* log,
                                     size_t queueCapacity, int32_t subscribeTimeoutMs)
    : m_socket(socket, owns), m_queue(queueCapacity), m_log(log),
      m_subscribeTimeoutMs(subscribeTimeoutMs)
{
}

VLMsgNotifyThread::VLMsgNotifyThread(const VLMsgNotifyThread& other)
    : VLThread(other), m_socket(other.m_socket), m_queue(other.m_queue.capacity()),
      m_log(other.m_log), m_filter(other.m_filter.load()),
      m_subscribeTimeoutMs(other.m_subscribeTimeoutMs)
{
}

VLMsgNotifyThread& VLMsgNotifyThread::operator=(const VLMsgNotifyThread& other)
{
    // The queue is this thread's own and stays; only a thread that is not running changes.
    if (this != &other && stopped())
    {
        VLThread::operator=(other);
        m_socket = other.m_socket;
        m_log = other.m_log;
        m_filter.store(other.m_filter.load());
        m_subscribeTimeoutMs = other.m_subscribeTimeoutMs;
    }
    return *this;
}

VLMsgNotifyThread::~VLMsgNotifyThread()
{
    stop(true);
}

void VLMsgNotifyThread::logLine(int level, const char* format, ...)
{
    if (!m_log)
        return;
    va_list args;
    va_start(args, format);
    m_log->vlog(static_cast<VLLog::Level>(level), format, args);
    va_end(args);
}

bool VLMsgNotifyThread::addNotification(const VLMsg& message)
{
    const vl_status status = m_queue.add(std::make_unique<VLMsg>(message));
    if (status == VL_STATUS_BUSY)
    {
        logLine(VLLog::LevelWarning,
                "VLMsgNotifyThread: subscriber is not reading - %zu notifications waiting - "
                "dropping it",
                m_queue.capacity());
        stop(false);
    }
    return status == VL_STATUS_SUCCESS;
}

vl_status VLMsgNotifyThread::stop(bool wait)
{
    m_queue.close();
    // Shutting down, not closing: the thread may be inside a send or receive on it.
    if (m_socket.socket())
        m_socket.shutdown();
    return VLThread::stop(wait);
}

bool VLMsgNotifyThread::sendMsg(const VLMsg& message)
{
    if (m_socket.send(message) == VL_STATUS_SUCCESS)
        return true;
    logLine(VLLog::LevelError, "VLMsgNotifyThread: Failed to send status message - closing socket");
    if (m_socket.socket())
        m_socket.shutdown();
    m_queue.close();
    return false;
}

bool VLMsgNotifyThread::subscribe()
{
    VLMsg request;
    const vl_status received = m_socket.receive(request, m_subscribeTimeoutMs);
    if (received == VL_STATUS_TIMEOUT)
        logLine(VLLog::LevelInfo, "VLMsgNotifyThread: no subscription within %d ms - closing",
                int(m_subscribeTimeoutMs));
    if (received != VL_STATUS_SUCCESS)
        return false;
    uint32_t filter = 0;
    if (request.id() != kSubscribeRequestId || !readField32(request, kFieldFilter, filter))
    {
        logLine(VLLog::LevelInfo, "VLMsgNotifyThread: not a subscription (msg id 0x%08x)",
                request.id());
        return false;
    }
    m_filter.store(filter);
    VLMsg reply(kSubscribeReplyId);
    reply.add(kFieldStatus, int32_t(0));
    if (m_socket.send(reply) != VL_STATUS_SUCCESS)
        return false;
    m_subscribed.store(true);
    return true;
}

int32_t VLMsgNotifyThread::run()
{
    logLine(VLLog::LevelInfo, "VLMsgNotifyThread: Started");
    if (subscribe())
    {
        std::unique_ptr<VLMsg> message;
        while (m_queue.take(message, vell::kWaitForever) == VL_STATUS_SUCCESS)
        {
            logLine(VLLog::LevelInfo, "VLMsgNotifyThread: Got notification message 0x%08x",
                    message->id());
            if (!sendMsg(*message))
                break;
        }
    }
    // Nothing more is taken or sent: later notifications are refused at once, and the peer
    // sees the end now. The descriptor closes when the listener deletes this thread.
    m_queue.close();
    m_queue.drain();
    if (m_socket.socket())
        m_socket.shutdown();
    logLine(VLLog::LevelInfo, "VLMsgNotifyThread: Stopped");
    return 0;
}

// ---- listener ---------------------------------------------------------------------------

namespace {
constexpr const char* kListenerName = "VLMsgNotifyListener";
}

VLMsgNotifyListener::VLMsgNotifyListener(int32_t port, VLLog* log)
    : m_loop(std::make_unique<detail::AcceptLoop>(kListenerName, port)), m_log(log),
      m_clients(std::make_unique<detail::ThreadList<VLMsgNotifyThread>>())
{
}

VLMsgNotifyListener::VLMsgNotifyListener(const VLMsgNotifyListener& other)
    : VLThread(other), m_loop(std::make_unique<detail::AcceptLoop>(kListenerName, other.port())),
      m_log(other.m_log), m_queueCapacity(other.m_queueCapacity.load()),
      m_subscribeTimeoutMs(other.m_subscribeTimeoutMs.load()),
      m_clients(std::make_unique<detail::ThreadList<VLMsgNotifyThread>>())
{
}

VLMsgNotifyListener& VLMsgNotifyListener::operator=(const VLMsgNotifyListener& other)
{
    if (this != &other && stopped())
    {
        VLThread::operator=(other);
        m_loop = std::make_unique<detail::AcceptLoop>(kListenerName, other.port());
        m_log = other.m_log;
        m_queueCapacity.store(other.m_queueCapacity.load());
        m_subscribeTimeoutMs.store(other.m_subscribeTimeoutMs.load());
    }
    return *this;
}

VLMsgNotifyListener::~VLMsgNotifyListener()
{
    stop(true);
}

vl_status VLMsgNotifyListener::stop(bool wait)
{
    const vl_status status = VLThread::stop(false);
    m_loop->wake();
    return wait ? VLThread::stop(true) : status;
}

int32_t VLMsgNotifyListener::run()
{
    return m_loop->run(*this, m_log,
                       m_clients->acceptHooks([this](VLTcpSocket* socket) { addClient(socket); }));
}

void VLMsgNotifyListener::notifyClients(const VLMsg& message)
{
    // Adding to a queue never waits on the network, so the list may stay locked meanwhile.
    m_clients->forEach([&](VLMsgNotifyThread& client) { client.addNotification(message); });
}

int32_t VLMsgNotifyListener::port() const
{
    return m_loop->port();
}

uint16_t VLMsgNotifyListener::waitForListeningPort(int32_t timeoutMs)
{
    return m_loop->waitForListeningPort(timeoutMs);
}

size_t VLMsgNotifyListener::clientCount() const
{
    return m_clients->size();
}

void VLMsgNotifyListener::addClient(VLTcpSocket* socket)
{
    m_clients->add(std::make_unique<VLMsgNotifyThread>(socket, true, m_log, m_queueCapacity.load(),
                                                        m_subscribeTimeoutMs.load()));
}

void VLMsgNotifyListener::checkClients()
{
    m_clients->reap();
}

void VLMsgNotifyListener::stopClients()
{
    m_clients->stopAll();
}

void VLMsgNotifyListener::shutdownListeningSocket()
{
    m_loop->wake();
}

// ---- subscribing client -----------------------------------------------------------------

VLMsgNotifyClient::VLMsgNotifyClient() = default;

VLMsgNotifyClient::VLMsgNotifyClient(const VLMsgNotifyClient& other) : VLThread(other)
{
    *this = other;
}

VLMsgNotifyClient& VLMsgNotifyClient::operator=(const VLMsgNotifyClient& other)
{
    if (this == &other)
        return *this;
    vl_status status;
    VLString host;
    int32_t port, connectTimeoutMs, replyTimeoutMs;
    uint32_t filter;
    {
        detail::ReadLock guard(other);
        status = other.m_status;
        host = other.m_host;
        port = other.m_port;
        filter = other.m_filter;
        connectTimeoutMs = other.m_connectTimeoutMs;
        replyTimeoutMs = other.m_replyTimeoutMs;
    }
    vell::VLObjectLock guard(*this);
    m_status = status;
    m_host = host;
    m_port = port;
    m_filter = filter;
    m_connectTimeoutMs = connectTimeoutMs;
    m_replyTimeoutMs = replyTimeoutMs;
    return *this;
}

VLMsgNotifyClient::~VLMsgNotifyClient()
{
    stop(true);
    vell::VLObjectLock guard(*this);
    if (m_socket.socket())
        m_socket.shutdown();
    m_socket.detach();
}

bool VLMsgNotifyClient::setStatus(vl_status status)
{
    vell::VLObjectLock guard(*this);
    m_status = status;
    return status == VL_STATUS_SUCCESS;
}

void VLMsgNotifyClient::closeIfCurrent(const VLMsgSocket& socket)
{
    vell::VLObjectLock guard(*this);
    if (m_socket.socket() && m_socket.socket() == socket.socket())
    {
        m_socket.shutdown();
        m_socket.detach();
    }
}

void VLMsgNotifyClient::setConnectionParameters(const VLString& host, int32_t port, uint32_t filter)
{
    vell::VLObjectLock guard(*this);
    m_host = host;
    m_port = port;
    m_filter = filter;
}

bool VLMsgNotifyClient::connect(const VLString& host, int32_t port, uint32_t filter)
{
    int32_t connectTimeoutMs, replyTimeoutMs;
    {
        vell::VLObjectLock guard(*this);
        if (m_socket.isConnected())
            return setStatus(VL_STATUS_OPERATION_FAILED);
        if (port < 1 || port > 65535)
            return setStatus(VL_STATUS_INVALID_ARGUMENT);
        connectTimeoutMs = m_connectTimeoutMs;
        replyTimeoutMs = m_replyTimeoutMs;
    }

    // The exchange runs on a connection of its own, without the lock, so that stop() and the
    // getters never wait for a slow server.
    auto tcp = std::make_unique<VLTcpSocket>();
    vl_status status = tcp->connect(host, static_cast<uint16_t>(port), connectTimeoutMs);
    if (status != VL_STATUS_SUCCESS)
        return setStatus(status);
    tcp->setOption(12, 1);
    VLMsgSocket socket(tcp.release(), true);

    VLMsg subscribe(kSubscribeRequestId);
    subscribe.add(kFieldFilter, filter);
    status = socket.send(subscribe);
    if (status == VL_STATUS_SUCCESS)
    {
        VLMsg answer;
        status = socket.receive(answer, replyTimeoutMs);
        int32_t answerStatus = 0;
        if (status == VL_STATUS_SUCCESS)
        {
            if (answer.id() != kSubscribeReplyId ||
                !readFieldInt32(answer, kFieldStatus, answerStatus))
                status = VL_STATUS_BAD_REPLY;
            else
                status = static_cast<vl_status>(answerStatus);
        }
    }

    vell::VLObjectLock guard(*this);
    if (status == VL_STATUS_SUCCESS && m_socket.isConnected())
        status = VL_STATUS_OPERATION_FAILED; // another connect won the race
    if (status != VL_STATUS_SUCCESS)
    {
        socket.shutdown();
        return setStatus(status);
    }
    m_socket = socket;
    m_host = host;
    m_port = port;
    m_filter = filter;
    return setStatus(VL_STATUS_SUCCESS);
}

bool VLMsgNotifyClient::disconnect()
{
    vell::VLObjectLock guard(*this);
    if (m_socket.socket())
        m_socket.shutdown();
    m_socket.detach();
    return m_status == VL_STATUS_SUCCESS;
}

bool VLMsgNotifyClient::isSocketConnected() const
{
    detail::ReadLock guard(*this);
    return m_socket.isConnected();
}

bool VLMsgNotifyClient::waitForNotification(VLMsg& message, int32_t timeoutMs)
{
    VLMsgSocket socket;
    {
        vell::VLObjectLock guard(*this);
        if (!m_socket.isConnected())
            return setStatus(VL_STATUS_OPERATION_FAILED);
        socket = m_socket;
    }
    VLMsg received;
    vl_status status = socket.receive(received, timeoutMs);
    if (status == VL_STATUS_SUCCESS && !received.isNotification())
        status = VL_STATUS_BAD_REPLY;
    else if (status == VL_STATUS_SUCCESS)
        message = std::move(received);
    else if (status != VL_STATUS_TIMEOUT)
        closeIfCurrent(socket);
    return setStatus(status);
}

bool VLMsgNotifyClient::sendAndReceive(VLMsg& message, uint32_t id)
{
    VLMsgSocket socket;
    int32_t replyTimeoutMs;
    {
        vell::VLObjectLock guard(*this);
        if (!m_socket.isConnected())
            return setStatus(VL_STATUS_OPERATION_FAILED);
        socket = m_socket;
        replyTimeoutMs = m_replyTimeoutMs;
    }
    vl_status status = socket.send(message);
    if (status == VL_STATUS_SUCCESS)
    {
        VLMsg answer;
        status = socket.receive(answer, replyTimeoutMs);
        if (status == VL_STATUS_SUCCESS && answer.id() != id)
            status = VL_STATUS_BAD_REPLY;
        if (status == VL_STATUS_SUCCESS)
            message = std::move(answer);
    }
    if (status != VL_STATUS_SUCCESS)
        closeIfCurrent(socket);
    return setStatus(status);
}

VLString VLMsgNotifyClient::getServerName() const
{
    detail::ReadLock guard(*this);
    if (!m_socket.isConnected())
        return VLString();
    return m_host + VLString(":") + VLString::number(m_port);
}

vl_status VLMsgNotifyClient::stop(bool)
{
    VLThread::stop(false);
    {
        vell::VLObjectLock guard(*this);
        if (m_socket.socket())
            m_socket.shutdown();
        m_socket.detach();
    }
    // waitUntilStopped refuses (would deadlock) when called from the loop itself.
    const vl_status status = waitUntilStopped(vell::kWaitForever);
    return status == VL_STATUS_WOULD_DEADLOCK ? VL_STATUS_SUCCESS : status;
}

int32_t VLMsgNotifyClient::run()
{
    while (runnable())
    {
        bool connected;
        VLString host;
        int32_t port;
        uint32_t filter;
        {
            vell::VLObjectLock guard(*this);
            connected = m_socket.isConnected();
            host = m_host;
            port = m_port;
            filter = m_filter;
        }
        if (!connected && !host.isEmpty() && port != 0)
            connect(host, port, filter);

        VLMsgSocket socket;
        {
            // Taken under the lock that stop() shuts the connection down under: either stop()
            // came first and the loop ends here, or its shutdown wakes the receive below.
            vell::VLObjectLock guard(*this);
            if (!runnable())
                break;
            if (m_socket.isConnected())
                socket = m_socket;
        }
        if (!socket.socket())
        {
            sleepUnlessStopped(kReconnectDelayMs);
            continue;
        }
        VLMsg message;
        const vl_status status = socket.receive(message);
        if (status != VL_STATUS_SUCCESS)
        {
            // Closed, so that the next pass connects again.
            setStatus(status);
            closeIfCurrent(socket);
        }
        else if (!message.isNotification())
            setStatus(VL_STATUS_BAD_REPLY);
        else
            processNotification(message);
    }
    // A connect that finished after stop() must not leave a subscription nobody reads.
    vell::VLObjectLock guard(*this);
    if (m_socket.socket())
        m_socket.shutdown();
    m_socket.detach();
    return 0;
}

void VLMsgNotifyClient::processNotification(VLMsg&)
{
}

vl_status VLMsgNotifyClient::status() const
{
    detail::ReadLock guard(*this);
    return m_status;
}

VLString VLMsgNotifyClient::host() const
{
    detail::ReadLock guard(*this);
    return m_host;
}

int32_t VLMsgNotifyClient::port() const
{
    detail::ReadLock guard(*this);
    return m_port;
}

uint32_t VLMsgNotifyClient::filter() const
{
    detail::ReadLock guard(*this);
    return m_filter;
}

void VLMsgNotifyClient::setConnectTimeoutMs(int32_t timeoutMs)
{
    vell::VLObjectLock guard(*this);
    m_connectTimeoutMs = timeoutMs;
}

void VLMsgNotifyClient::setReplyTimeoutMs(int32_t timeoutMs)
{
    vell::VLObjectLock guard(*this);
    m_replyTimeoutMs = timeoutMs;
}

} // namespace util

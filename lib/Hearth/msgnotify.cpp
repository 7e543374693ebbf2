// The notification service: subscriber threads with bounded queues, their listener, and the
// subscribing client.
#include <Hearth/msgnotify.h>
#include <Hearth/msgids.h>
#include <Hearth/msgserver_p.h>
#include <Hearth/tcpclient.h>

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

namespace {

// Only three limits are set here; the other fields of TcpConnectionLimits keep their defaults. The
// subscribe time limit goes in as the idle limit, which onMessage lifts once the subscription is
// answered.
TcpConnectionLimits subscriberLimits(size_t queueCapacity, int32_t subscribeTimeoutMs)
{
    TcpConnectionLimits limits;
    limits.maxFrameBytes = VLMsgNotifyThread::kMaxSubscribeFrameBytes;
    limits.idleTimeoutMs = subscribeTimeoutMs;
    limits.queueCapacity = queueCapacity;
    return limits;
}

} // namespace

VLMsgNotifyThread::VLMsgNotifyThread(VLTcpSocket* socket, bool owns, VLLog* log,
                                     size_t queueCapacity, int32_t subscribeTimeoutMs)
    : TcpConnection(socket, owns, subscriberLimits(queueCapacity, subscribeTimeoutMs), log)
{
    setLogName("VLMsgNotifyThread");
    // Broadcasts are queued from the start, and wait for the subscription's answer.
    setSubscribed(true);
    // The hold keeps the order of the exchange: without it a broadcast could leave before the
    // answer, and VLMsgNotifyClient::connect, which takes the first message it receives as the
    // answer, would fail with VL_STATUS_BAD_REPLY.
    holdQueue(true);
}

VLMsgNotifyThread::~VLMsgNotifyThread()
{
    // Stopped here, while the overrides and the fields they use still exist; by the time the base
    // destructor runs they are gone.
    stop(true);
}

bool VLMsgNotifyThread::onOpen()
{
    if (log())
        log()->info("VLMsgNotifyThread: Started");
    return true;
}

void VLMsgNotifyThread::onMessage(VLMsg& request)
{
    if (m_answered)
        return; // a subscriber has nothing more to say; what it sends is ignored
    uint32_t filter = 0;
    // A filter that is absent or not an integer refuses the subscription just as a wrong id does.
    // A filter sent as signed -1 is accepted and read as 0xFFFFFFFF.
    if (request.id() != kSubscribeRequestId || !readField32(request, kFieldFilter, filter))
    {
        if (log())
            log()->info("VLMsgNotifyThread: not a subscription (msg id 0x%08x)", request.id());
        // m_answered is still false, so onClose reports that no subscription was made.
        close();
        return;
    }
    // Stored before the answer goes out, so a subscriber that has its answer is already listed
    // with its filter.
    m_filter.store(filter);
    VLMsg reply(kSubscribeReplyId);
    reply.add(kFieldStatus, int32_t(0));
    if (!send(reply))
        return;
    // Set only after the answer was sent; the queue is released after that, so held broadcasts
    // follow the answer. When the send fails, both stay as they were.
    m_answered = true;
    holdQueue(false);
    // Subscribed: from now on the subscriber only listens.
    setIdleTimeoutMs(vell::kWaitForever);
}

void VLMsgNotifyThread::onClose()
{
    if (!m_answered && log())
        log()->info("VLMsgNotifyThread: no subscription - closing");
    if (log())
        log()->info("VLMsgNotifyThread: Stopped");
}

// ---- listener ---------------------------------------------------------------------------

namespace {

TcpServerOptions notifyListenerOptions(int32_t port)
{
    TcpServerOptions options;
    options.name = "VLMsgNotifyListener";
    options.port = port;
    options.maxConnections = VLMsgNotifyListener::kDefaultMaxSubscribers;
    return options;
}

} // namespace

VLMsgNotifyListener::VLMsgNotifyListener(int32_t port, VLLog* log)
    : TcpServer(notifyListenerOptions(port), log)
{
}

VLMsgNotifyListener::~VLMsgNotifyListener()
{
    stop(true);
}

TcpConnection* VLMsgNotifyListener::createConnection(VLTcpSocket* socket)
{
    // The true hands the accepted socket to the new thread, which deletes it. Both settings are
    // read anew for each connection, so changing them leaves existing subscribers alone.
    return new VLMsgNotifyThread(socket, true, log(), m_queueCapacity.load(),
                                 m_subscribeTimeoutMs.load());
}

// ---- subscribing client -----------------------------------------------------------------

VLMsgNotifyClient::VLMsgNotifyClient() = default;

VLMsgNotifyClient::VLMsgNotifyClient(const VLMsgNotifyClient& other) : VLThread(other)
{
    *this = other;
}

// The values pass through locals so that the two objects' locks are never held together; otherwise
// a = b on one thread and b = a on another could deadlock. m_socket is not copied.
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
    // A virtual call in a destructor reaches this class's stop, which waits for run() to end
    // before the members go away.
    stop(true);
    vell::VLObjectLock guard(*this);
    if (m_socket.socket())
        m_socket.shutdown();
    m_socket.detach();
}

// Returns whether the status is success, so that callers can store and return in one step. Some
// callers, such as connect, already hold the lock here, so it has to be one that the same thread
// can take twice.
bool VLMsgNotifyClient::setStatus(vl_status status)
{
    vell::VLObjectLock guard(*this);
    m_status = status;
    return status == VL_STATUS_SUCCESS;
}

void VLMsgNotifyClient::closeIfCurrent(const VLMsgSocket& socket)
{
    vell::VLObjectLock guard(*this);
    // The caller's copy keeps its socket alive, so equal pointers do mean the same connection. If
    // another thread has reconnected during a failed receive, the pointers differ and the new
    // connection stays open.
    if (m_socket.socket() && m_socket.socket() == socket.socket())
    {
        // Shutdown comes before detach: other threads may be blocked in a receive on their own
        // copy, and only the shutdown wakes them.
        m_socket.shutdown();
        m_socket.detach();
    }
}

// The three change under one lock, so the loop never pairs a new host with an old port. A live
// connection is kept; the loop uses the new values when it next connects. With an empty host or
// port 0 it does not connect by itself.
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
        // An early refusal only: the lock is released during the exchange, so the check is
        // repeated before the new connection is installed.
        if (m_socket.isConnected())
            return setStatus(VL_STATUS_OPERATION_FAILED);
        if (port < 1 || port > 65535)
            return setStatus(VL_STATUS_INVALID_ARGUMENT);
        connectTimeoutMs = m_connectTimeoutMs;
        replyTimeoutMs = m_replyTimeoutMs;
    }

    // The exchange runs on a connection of its own, without the lock, so that stop() and the
    // getters never wait for a slow server.
    TcpClientOptions options;
    options.connectTimeoutMs = connectTimeoutMs;
    VLMsgSocket socket;
    vl_status status = connectMessageSocket(host, port, options, socket);
    if (status != VL_STATUS_SUCCESS)
        return setStatus(status);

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
            // Id 0x1000010B with field 1 = 0 gives success, and a non-zero field 1 becomes the
            // status as it stands.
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
        // Only the local connection is closed; m_socket may hold the one that won the race.
        socket.shutdown();
        return setStatus(status);
    }
    // Connection and parameters are replaced together and only on success, so getServerName
    // matches the connection and a failed attempt leaves the stored parameters alone.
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
    // Reports the last stored status, not whether a connection was open. While the thread runs,
    // the loop connects again after this; stop ends it for good.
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
        // The copy lets the receive run without the lock, so disconnect or stop can still shut the
        // connection down meanwhile.
        socket = m_socket;
    }
    // Received into a local, so that message changes only when a notification arrived.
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
        // The whole id is compared, class bits included: for request 0x20000109 pass 0x10000109. A
        // notification that arrives first also counts as a mismatch and closes the connection.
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
    // The stop request comes before the shutdown, or the loop could reconnect in between. It must
    // not wait yet, since the loop may be blocked in a receive that only the shutdown below ends.
    VLThread::stop(false);
    {
        vell::VLObjectLock guard(*this);
        if (m_socket.socket())
            m_socket.shutdown();
        m_socket.detach();
    }
    // waitUntilStopped refuses (would deadlock) when called from the loop itself.
    const vl_status status = waitUntilStopped(vell::kWaitForever);
    // Called from processNotification, for example, this returns success at once, and the loop
    // ends at its next runnable() check.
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
        // The result is not needed: the socket check below decides, and it also picks up a
        // connection made by a direct call to connect.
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
            // Reached when connecting failed or no address is set; the pause keeps the loop from
            // spinning.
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

// Called without the object's lock, so an override may use the getters or stop. The message
// belongs to this one pass of the loop, and the override may change it.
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

// Read once at the start of connect, so an attempt under way keeps its old limit.
void VLMsgNotifyClient::setConnectTimeoutMs(int32_t timeoutMs)
{
    vell::VLObjectLock guard(*this);
    m_connectTimeoutMs = timeoutMs;
}

// Applies to the answers awaited by connect and sendAndReceive, not to waiting for notifications.
void VLMsgNotifyClient::setReplyTimeoutMs(int32_t timeoutMs)
{
    vell::VLObjectLock guard(*this);
    m_replyTimeoutMs = timeoutMs;
}

} // namespace util

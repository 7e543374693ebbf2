// The message server: the shared accept loop, the connection thread and the listener.
#include <Hearth/msgserver.h>
#include <Hearth/msgserver_p.h>
#include <Hearth/msgids.h>

#include <vellrt/vllog.h>
#include <vellrt/vlsocket.h>

#include <chrono>
#include <cstdarg>
#include <exception>

namespace util {

using vell::VLLog;
using vell::VLMsg;
using vell::VLTcpSocket;
using vell::VLThread;

// ---- accept loop ------------------------------------------------------------------------

namespace detail {

int32_t AcceptLoop::run(VLThread& thread, VLLog* log, const AcceptHooks& hooks)
{
    const char* name = m_name.c_str();
    setListening(0, false);
    if (log)
        log->info("%s started", name);

    vl_status status;
    {
        std::lock_guard guard(m_mutex);
        status = m_listening.open();
    }
    if (status != VL_STATUS_SUCCESS)
    {
        if (log)
            log->error("%s failed to open TCP socket", name);
        setListening(0, true);
        return 1;
    }
    {
        std::lock_guard guard(m_mutex);
        // A port from a setting may be anything; one outside TCP's range is not listened on
        // (it would otherwise wrap to another port).
        status = m_port < 0 || m_port > 65535
                     ? VL_STATUS_INVALID_ARGUMENT
                     : m_listening.listen(vell::VLString(), static_cast<uint16_t>(m_port),
                                          VLTcpSocket::kDefaultBacklog);
        if (status != VL_STATUS_SUCCESS)
            m_listening.close();
    }
    if (status != VL_STATUS_SUCCESS)
    {
        if (log)
            log->error("%s failed to listen on TCP socket", name);
        setListening(0, true);
        return 3;
    }
    setListening(m_listening.localPort(), false);

    while (thread.runnable())
    {
        if (log)
            log->trace("%s waiting for connection", name);
        auto accepted = std::make_unique<VLTcpSocket>();
        status = m_listening.accept(*accepted, kAcceptTimeoutMs);
        if (status == VL_STATUS_SUCCESS)
        {
            if (log)
                log->info("%s accepted connection from client", name);
            accepted->setOption(12, 1);
            hooks.addClient(accepted.release());
        }
        hooks.checkClients();
        if (status != VL_STATUS_SUCCESS && status != VL_STATUS_TIMEOUT && thread.runnable())
        {
            if (log)
                log->info("%s failed to accept connection", name);
            relisten(thread, log);
        }
    }

    {
        std::lock_guard guard(m_mutex);
        m_listening.close();
    }
    hooks.stopClients();
    for (;;)
    {
        hooks.checkClients();
        if (!hooks.hasClients())
            break;
        VLThread::sleep(kStopStepMs);
    }
    setListening(0, true);
    return 0;
}

bool AcceptLoop::relisten(VLThread& thread, VLLog* log)
{
    uint16_t port = 0;
    {
        std::lock_guard guard(m_mutex);
        m_listening.close();
        port = m_boundPort;
    }
    if (!thread.sleepUnlessStopped(kRelistenDelayMs))
        return false;
    std::lock_guard guard(m_mutex);
    // The port first bound, so that clients find the server where it was, even when the
    // listener was asked for any free port.
    vl_status status = m_listening.listen(vell::VLString(), port, VLTcpSocket::kDefaultBacklog);
    if (status != VL_STATUS_SUCCESS)
    {
        // The accept on the closed socket fails at once and brings the loop back here.
        m_listening.close();
        if (log)
            log->error("%s failed to listen on TCP socket - error 0x%x, trying again", m_name.c_str(),
                       status);
        return false;
    }
    if (log)
        log->info("%s listening again on port %u", m_name.c_str(), static_cast<unsigned>(port));
    return true;
}

void AcceptLoop::wake()
{
    std::lock_guard guard(m_mutex);
    if (m_listening.isOpen())
        m_listening.shutdown();
}

void AcceptLoop::setListening(uint16_t port, bool ended)
{
    {
        std::lock_guard guard(m_mutex);
        m_boundPort = port;
        m_ended = ended;
    }
    m_changed.notify_all();
}

uint16_t AcceptLoop::waitForListeningPort(int32_t timeoutMs)
{
    std::unique_lock guard(m_mutex);
    auto ready = [this] { return m_boundPort != 0 || m_ended; };
    if (timeoutMs < 0)
        m_changed.wait(guard, ready);
    else
        m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready);
    return m_boundPort;
}

} // namespace detail

// ---- connection thread ------------------------------------------------------------------

VLMsgClientThread::VLMsgClientThread(VLTcpSocket* socket, bool owns, VLLog* log) : m_log(log)
{
    attach(socket, owns);
}

VLMsgClientThread::VLMsgClientThread(const VLMsgClientThread& other)
    : VLThread(other), m_socket(other.m_socket), m_ownsSocket(other.m_ownsSocket),
      m_log(other.m_log), m_lastStatus(other.m_lastStatus.load())
{
}

VLMsgClientThread& VLMsgClientThread::operator=(const VLMsgClientThread& other)
{
    // The connection of a running thread is its own; only a thread that is not running changes.
    if (this != &other && stopped())
    {
        VLThread::operator=(other);
        m_socket = other.m_socket;
        m_ownsSocket = other.m_ownsSocket;
        m_log = other.m_log;
        m_lastStatus.store(other.m_lastStatus.load());
    }
    return *this;
}

VLMsgClientThread::~VLMsgClientThread()
{
    stop(true);
}

void VLMsgClientThread::attach(VLTcpSocket* socket, bool owns)
{
    if (socket && socket == m_socket.socket())
    {
        // The same socket again: only taking ownership changes anything. Attaching it anew
        // while already owned would give it two owners.
        if (owns && !m_ownsSocket)
        {
            m_socket.detach();
            m_socket.attach(socket, true);
            m_ownsSocket = true;
        }
        return;
    }
    m_socket.attach(socket, owns);
    m_ownsSocket = socket && owns;
}

vl_status VLMsgClientThread::stop(bool wait)
{
    // Shutting down, not closing: the thread may be inside a receive on this descriptor.
    if (m_socket.socket())
        m_socket.shutdown();
    return VLThread::stop(wait);
}

void VLMsgClientThread::logLine(int level, const char* format, ...)
{
    if (!m_log)
        return;
    va_list args;
    va_start(args, format);
    m_log->vlog(static_cast<VLLog::Level>(level), format, args);
    va_end(args);
}

int32_t VLMsgClientThread::run()
{
    logLine(VLLog::LevelInfo, "VLMsgClientThread: started");
    if (!onStartup())
        logLine(VLLog::LevelError, "VLMsgClientThread: onStartup failed");
    else
    {
        logLine(VLLog::LevelInfo, "VLMsgClientThread: running");
        VLMsg message;
        for (;;)
        {
            const vl_status status = m_socket.receive(message);
            m_lastStatus.store(status);
            if (status != VL_STATUS_SUCCESS)
            {
                logLine(VLLog::LevelDebug, "VLMsgClientThread: connection ended - status 0x%x",
                        status);
                break;
            }
            logLine(VLLog::LevelDebug, "VLMsgClientThread: Got msg id 0x%08x", message.id());
            try
            {
                processMessage(message);
            }
            catch (const std::exception& error)
            {
                // A handler that trips over a peer's odd message costs that peer its
                // connection, never the server.
                logLine(VLLog::LevelError,
                        "VLMsgClientThread: handler failed on msg id 0x%08x (%s) - closing socket",
                        message.id(), error.what());
                break;
            }
        }
    }
    logLine(VLLog::LevelInfo, "VLMsgClientThread: shutting down");
    onShutdown();
    logLine(VLLog::LevelInfo, "VLMsgClientThread: stopped");
    // The peer sees the end now; the descriptor closes when the thread object goes.
    if (m_socket.socket())
        m_socket.shutdown();
    return 0;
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
    const vl_status status = m_socket.send(message);
    m_lastStatus.store(status);
    if (status == VL_STATUS_SUCCESS)
        return true;
    logLine(VLLog::LevelError, "Failed to send message - error 0x%x - closing socket", status);
    if (m_socket.socket())
        m_socket.shutdown();
    return false;
}

bool VLMsgClientThread::receiveMsg(VLMsg& message, int32_t timeoutMs)
{
    const vl_status status = m_socket.receive(message, timeoutMs);
    m_lastStatus.store(status);
    if (status == VL_STATUS_SUCCESS)
        return true;
    logLine(VLLog::LevelError, "Failed to receive message - error 0x%x - closing socket", status);
    if (m_socket.socket())
        m_socket.shutdown();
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
constexpr const char* kListenerName = "VLMsgClientListener";
}

VLMsgClientListener::VLMsgClientListener(int32_t port, VLLog* log)
    : m_loop(std::make_unique<detail::AcceptLoop>(kListenerName, port)), m_log(log),
      m_clients(std::make_unique<detail::ThreadList<VLMsgClientThread>>())
{
}

VLMsgClientListener::VLMsgClientListener(const VLMsgClientListener& other)
    : VLThread(other), m_loop(std::make_unique<detail::AcceptLoop>(kListenerName, other.port())),
      m_log(other.m_log), m_clients(std::make_unique<detail::ThreadList<VLMsgClientThread>>())
{
}

VLMsgClientListener& VLMsgClientListener::operator=(const VLMsgClientListener& other)
{
    if (this != &other && stopped())
    {
        VLThread::operator=(other);
        m_loop = std::make_unique<detail::AcceptLoop>(kListenerName, other.port());
        m_log = other.m_log;
    }
    return *this;
}

VLMsgClientListener::~VLMsgClientListener()
{
    stop(true);
}

vl_status VLMsgClientListener::stop(bool wait)
{
    const vl_status status = VLThread::stop(false);
    m_loop->wake();
    return wait ? VLThread::stop(true) : status;
}

int32_t VLMsgClientListener::run()
{
    return m_loop->run(*this, m_log,
                       m_clients->acceptHooks([this](VLTcpSocket* socket) { addClient(socket); }));
}

int32_t VLMsgClientListener::port() const
{
    return m_loop->port();
}

uint16_t VLMsgClientListener::waitForListeningPort(int32_t timeoutMs)
{
    return m_loop->waitForListeningPort(timeoutMs);
}

size_t VLMsgClientListener::clientCount() const
{
    return m_clients->size();
}

void VLMsgClientListener::addClient(VLTcpSocket* socket)
{
    std::unique_ptr<VLTcpSocket> owned(socket);
    VLMsgClientThread* created = createClient(socket);
    if (!created)
        return; // refused: the connection closes as owned goes
    std::unique_ptr<VLMsgClientThread> thread(created);
    thread->attach(owned.release(), true);
    thread->setLog(m_log);
    m_clients->add(std::move(thread));
}

void VLMsgClientListener::checkClients()
{
    m_clients->reap();
}

void VLMsgClientListener::stopClients()
{
    m_clients->stopAll();
}

void VLMsgClientListener::shutdownListeningSocket()
{
    m_loop->wake();
}

} // namespace util

// The request/reply client: connection set-up, the checked exchange and the requests built on it.
#include <Hearth/msgclient.h>
#include <Hearth/msgids.h>
#include <Hearth/msgserver_p.h>
#include <Hearth/tcpclient.h>

#include <vellrt/vlsocket.h>

#include <memory>

namespace util {

using vell::VLMsg;
using vell::VLString;
using namespace msgids;

// Holds one connection to a message server and runs one request at a time over it. connect() opens
// the socket, sends the handshake if wanted and asks whether a login is needed; the later requests
// go through sendAndReceive(), which puts the reply into the message that carried the request.
// m_status keeps the latest outcome for status(). Public methods call each other with the object's
// lock held, so that lock must allow the same thread to take it again.
VLMsgClient::VLMsgClient(bool handshake) : m_handshake(handshake)
{
    synchronize();
}

// Copies the settings and the last status but not the connection: the new client starts
// unconnected and needs its own connect().
VLMsgClient::VLMsgClient(const VLMsgClient& other) : VLLockableObject(other)
{
    *this = other;
}

VLMsgClient& VLMsgClient::operator=(const VLMsgClient& other)
{
    // Without this check a self-assignment would close the client's own connection.
    if (this == &other)
        return *this;
    // Read under the source's lock, then write under our own: never both at once, so two
    // clients assigned to each other from two threads cannot deadlock.
    vl_status status;
    VLString host;
    int32_t port, type, connectTimeoutMs, replyTimeoutMs;
    bool handshake;
    {
        detail::ReadLock guard(other);
        status = other.m_status;
        host = other.m_host;
        port = other.m_port;
        type = other.m_type;
        handshake = other.m_handshake;
        connectTimeoutMs = other.m_connectTimeoutMs;
        replyTimeoutMs = other.m_replyTimeoutMs;
    }
    vell::VLObjectLock guard(*this);
    // The open connection belongs to the old host and port, so it goes before they are replaced.
    closeConnection();
    m_status = status;
    m_host = host;
    m_port = port;
    m_type = type;
    m_handshake = handshake;
    m_connectTimeoutMs = connectTimeoutMs;
    m_replyTimeoutMs = replyTimeoutMs;
    return *this;
}

VLMsgClient::~VLMsgClient()
{
    vell::VLObjectLock guard(*this);
    closeConnection();
}

bool VLMsgClient::setStatus(vl_status status)
{
    // Stores the outcome and turns it into the bool that callers return, so one return statement
    // does both.
    m_status = status;
    return status == VL_STATUS_SUCCESS;
}

// Expects the caller to hold the lock. Leaves m_status alone, so the reason for a failure can
// still be read after the close.
void VLMsgClient::closeConnection()
{
    if (m_socket.socket())
        m_socket.shutdown();
    m_socket.detach();
    // Login state belongs to one connection; kept longer, it would make the next one look logged
    // in.
    m_loginRequired = false;
    m_loggedIn = false;
    m_loginId = -1;
}

bool VLMsgClient::connect(const VLString& host, int32_t port, int32_t type)
{
    vell::VLObjectLock guard(*this);
    // An open connection is kept and only the call fails; disconnect() has to come first.
    if (m_socket.isConnected())
        return setStatus(VL_STATUS_OPERATION_FAILED);
    if (port < 1 || port > 65535)
        return setStatus(VL_STATUS_INVALID_ARGUMENT);

    // A connection left behind by a failed exchange is released before the new one.
    closeConnection();
    TcpClientOptions options;
    options.connectTimeoutMs = m_connectTimeoutMs;
    vl_status status = connectMessageSocket(host, port, options, m_socket);
    if (status != VL_STATUS_SUCCESS)
        return setStatus(status);

    bool ok = true;
    if (m_handshake)
    {
        VLMsg handshake;
        handshake.add(kFieldClientType, type);
        // A refusal by the server lands in m_status and survives the close below.
        ok = requestWithStatus(handshake, kCommandHandshake);
    }
    if (ok)
    {
        // Stored only after the handshake has passed, so a refused server does not replace the
        // previous host, port and type.
        m_host = host;
        m_port = port;
        m_type = type;
        ok = getLoginRequired();
    }
    // Whatever step failed, the client ends up closed so that the next connect can run.
    if (!ok)
        closeConnection();
    return ok;
}

bool VLMsgClient::disconnect()
{
    vell::VLObjectLock guard(*this);
    closeConnection();
    // Reports the status left by the last operation, since closing sets none: after a refused
    // login this is false although the socket is now closed.
    return m_status == VL_STATUS_SUCCESS;
}

bool VLMsgClient::sendAndReceive(VLMsg& message, uint32_t command)
{
    // Held from send to reply, so that no other thread's request can slip in between and take the
    // wrong answer.
    vell::VLObjectLock guard(*this);
    if (!m_socket.isConnected())
        return setStatus(VL_STATUS_OPERATION_FAILED);

    // Overwrites whatever id the caller's message had; the reply is matched against the same
    // command below.
    message.setId(VLMsg::requestId(command));
    vl_status status = m_socket.send(message);
    if (status != VL_STATUS_SUCCESS)
    {
        closeConnection();
        return setStatus(status);
    }
    // The request (a password, say) is no longer needed once it is on its way.
    message.clear();
    status = m_socket.receive(message, m_replyTimeoutMs);
    if (status == VL_STATUS_SUCCESS && !message.isReplyTo(command))
        status = VL_STATUS_BAD_REPLY;
    if (status != VL_STATUS_SUCCESS)
    {
        // A reply that did not come, or came for something else, leaves a reply in flight
        // or the stream out of step; only a fresh connection is safe to use again.
        closeConnection();
    }
    return setStatus(status);
}

// False means either that the exchange failed or that the server answered with a failure; m_status
// tells which status it was. On return message holds the reply, from which callers such as login()
// read further fields.
bool VLMsgClient::requestWithStatus(VLMsg& message, uint32_t command)
{
    if (!sendAndReceive(message, command))
        return false;
    int32_t replyStatus = 0;
    // The reply did match the command, so the stream is still in step and the connection stays
    // open.
    if (!readFieldInt32(message, kFieldStatus, replyStatus))
        return setStatus(VL_STATUS_BAD_REPLY);
    return setStatus(static_cast<vl_status>(replyStatus));
}

bool VLMsgClient::isSocketConnected() const
{
    detail::ReadLock guard(*this);
    return m_socket.isConnected();
}

bool VLMsgClient::isConnected() const
{
    detail::ReadLock guard(*this);
    // A server that asks for a login counts as connected only after login() has succeeded;
    // isSocketConnected() is true before that.
    return m_socket.isConnected() && (!m_loginRequired || m_loggedIn);
}

bool VLMsgClient::getLoginRequired()
{
    vell::VLObjectLock guard(*this);
    // Reset first, so a failed query never leaves an older answer standing.
    m_loginRequired = false;
    if (!m_socket.isConnected())
        return setStatus(VL_STATUS_OPERATION_FAILED);
    VLMsg query;
    if (!sendAndReceive(query, kCommandLoginRequired))
        return false;
    uint32_t required = 0;
    // A reply without the field is an error and not a "no"; connect() then closes the connection.
    if (!readField32(query, kFieldLoginRequired, required))
        return setStatus(VL_STATUS_BAD_REPLY);
    m_loginRequired = required != 0;
    return true;
}

bool VLMsgClient::login(const VLString& user, const VLString& password)
{
    vell::VLObjectLock guard(*this);
    if (!m_socket.isConnected())
        return setStatus(VL_STATUS_OPERATION_FAILED);
    VLMsg request;
    request.add(kFieldUser, user);
    request.add(kFieldPassword, password);
    // A refused login leaves the connection open, so another password can be tried without a new
    // connect().
    if (!requestWithStatus(request, kCommandLogin))
        return false;
    m_loggedIn = true;
    int32_t loginId = -1;
    // By now request holds the server's reply. The id is optional: without it the login still
    // counts and the id stays -1.
    m_loginId = readFieldInt32(request, kFieldLoginId, loginId) ? loginId : -1;
    return true;
}

bool VLMsgClient::logout()
{
    vell::VLObjectLock guard(*this);
    // Also fails when the server requires a login and none has been made.
    if (!isConnected())
        return setStatus(VL_STATUS_OPERATION_FAILED);
    VLMsg request;
    const bool ok = requestWithStatus(request, kCommandLogout);
    // The login state is cleared even if the request failed; ok still tells the caller about the
    // failure.
    m_loginRequired = false;
    m_loggedIn = false;
    m_loginId = -1;
    return ok;
}

bool VLMsgClient::sysmsg(int32_t value)
{
    vell::VLObjectLock guard(*this);
    if (!m_socket.isConnected())
        return setStatus(VL_STATUS_OPERATION_FAILED);
    VLMsg request;
    request.add(kFieldSysMsgValue, value);
    return requestWithStatus(request, kCommandSysMsg);
}

bool VLMsgClient::notify(int32_t code, const VLString& text)
{
    vell::VLObjectLock guard(*this);
    if (!m_socket.isConnected())
        return setStatus(VL_STATUS_OPERATION_FAILED);
    VLMsg request;
    request.add(kFieldNotifyCode, code);
    request.add(kFieldNotifyText, text);
    return requestWithStatus(request, kCommandNotify);
}

bool VLMsgClient::notify(const VLMsg& message)
{
    vell::VLObjectLock guard(*this);
    if (!m_socket.isConnected())
        return setStatus(VL_STATUS_OPERATION_FAILED);
    // Works on a copy because the exchange sets the id, clears the message and fills it with the
    // reply.
    VLMsg request(message);
    return requestWithStatus(request, kCommandNotify);
}

bool VLMsgClient::getServerInfo(VLAppInfo& info)
{
    vell::VLObjectLock guard(*this);
    // Cleared before anything can fail, so the caller never takes old data for this server's.
    info.clear();
    VLMsg request;
    // Replaces the more exact status of the exchange, so a reply that timed out also ends as
    // VL_STATUS_OPERATION_FAILED.
    if (!m_socket.isConnected() || !sendAndReceive(request, kCommandServerInfo))
        return setStatus(VL_STATUS_OPERATION_FAILED);
    info.loadFromMsg(request);
    return setStatus(VL_STATUS_SUCCESS);
}

VLString VLMsgClient::getServerName() const
{
    detail::ReadLock guard(*this);
    // Empty without a connection, although host() and port() keep their last values; connected to
    // "till" on port 5000 it gives "till:5000".
    if (!m_socket.isConnected())
        return VLString();
    return m_host + VLString(":") + VLString::number(m_port);
}

vl_status VLMsgClient::status() const
{
    detail::ReadLock guard(*this);
    return m_status;
}

VLString VLMsgClient::host() const
{
    detail::ReadLock guard(*this);
    return m_host;
}

int32_t VLMsgClient::port() const
{
    detail::ReadLock guard(*this);
    return m_port;
}

int32_t VLMsgClient::type() const
{
    detail::ReadLock guard(*this);
    return m_type;
}

bool VLMsgClient::isLoginRequired() const
{
    detail::ReadLock guard(*this);
    return m_loginRequired;
}

bool VLMsgClient::isLoggedIn() const
{
    detail::ReadLock guard(*this);
    return m_loggedIn;
}

// -1 when nobody is logged in or the server sent no id with its login reply.
int32_t VLMsgClient::loginId() const
{
    detail::ReadLock guard(*this);
    return m_loginId;
}

void VLMsgClient::setConnectTimeoutMs(int32_t timeoutMs)
{
    vell::VLObjectLock guard(*this);
    // Read only by connect(), so a change does not affect a connection that is already open.
    m_connectTimeoutMs = timeoutMs;
}

void VLMsgClient::setReplyTimeoutMs(int32_t timeoutMs)
{
    vell::VLObjectLock guard(*this);
    // Read at each exchange, so it applies from the next request on, even on an open connection.
    m_replyTimeoutMs = timeoutMs;
}

} // namespace util

/* VLMsgClient: the client side of the request/reply protocol (ids and fields in msgids.h):
 * connect with an optional handshake, login and logout, notify, system messages and the
 * server's identity, each one request answered by one reply on one TCP connection.
 *
 * Every operation may be called from any thread: each takes the object's lock for its whole
 * exchange, so concurrent callers are served one after the other and a reply always meets the
 * request it answers. A request whose reply does not come in time, fails to arrive whole, or
 * carries another id closes the connection: the stream is then out of step, and a late reply
 * must never be read as the answer to a later request. */
#ifndef HEARTH_MSGCLIENT_H
#define HEARTH_MSGCLIENT_H

#include <Hearth/appinfo.h>

#include <Basalt/vl_status.h>
#include <vellrt/vllockableobject.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlstring.h>

#include <cstdint>

namespace util {

class VLMsgClient : public vell::VLLockableObject {
public:
    static constexpr int32_t kDefaultConnectTimeoutMs = 10000;
    static constexpr int32_t kDefaultReplyTimeoutMs = 30000;

    // handshake: connect sends the handshake request with the client type.
    explicit VLMsgClient(bool handshake);
    /* Copies the settings, the last status and the last connection's host, port and type; the
     * copy starts disconnected, since one connection cannot serve two clients' replies. */
    VLMsgClient(const VLMsgClient& other);
    VLMsgClient& operator=(const VLMsgClient& other);
    // Disconnects.
    ~VLMsgClient() override;

    /* Connects to host:port (1..65535), sends the handshake when asked for, then asks whether
     * the server requires a login. True when every step succeeded. On any failure the client
     * is left disconnected and may connect again. VL_STATUS_OPERATION_FAILED while connected,
     * VL_STATUS_INVALID_ARGUMENT for a port out of range. */
    virtual bool connect(const vell::VLString& host, int32_t port, int32_t type);
    // Closes the connection and forgets the login; the status is left as it was.
    virtual bool disconnect();
    /* One exchange: sends message as request command (its id is set to the request id) and
     * receives the reply into message. VL_STATUS_OPERATION_FAILED when not connected,
     * VL_STATUS_BAD_REPLY for a reply with another id. Reply field 1 is not read here. */
    virtual bool sendAndReceive(vell::VLMsg& message, uint32_t command);
    // Connected, and either no login is required or the login succeeded.
    virtual bool isConnected() const;
    // A TCP connection is attached and open.
    virtual bool isSocketConnected() const;
    // Fills info from the server's identity; VL_STATUS_OPERATION_FAILED when that fails.
    virtual bool getServerInfo(VLAppInfo& info);
    virtual bool sysmsg(int32_t value);
    // Sends a copy of message, all its fields, as the notify request; message is unchanged.
    virtual bool notify(const vell::VLMsg& message);
    virtual bool notify(int32_t code, const vell::VLString& text);
    // The password goes to the server only; it is neither kept nor logged here.
    virtual bool login(const vell::VLString& user, const vell::VLString& password);
    virtual bool logout();

    // "host:port" while connected, else empty.
    vell::VLString getServerName() const;

    vl_status status() const;
    vell::VLString host() const;
    int32_t port() const;
    int32_t type() const;
    bool isLoginRequired() const;
    bool isLoggedIn() const;
    // Field 57 of the last successful login reply; -1 when none.
    int32_t loginId() const;

    // Time limits for connecting and for each reply; set before use.
    void setConnectTimeoutMs(int32_t timeoutMs);
    void setReplyTimeoutMs(int32_t timeoutMs);

protected:
    // Asks whether the server requires a login and stores the answer (reply field 8).
    virtual bool getLoginRequired();

private:
    // Runs one request whose reply reports its outcome in field 1.
    bool requestWithStatus(vell::VLMsg& message, uint32_t command);
    // Closes and detaches the connection and forgets the login.
    void closeConnection();
    bool setStatus(vl_status status);

    vell::VLMsgSocket m_socket;
    vl_status m_status = VL_STATUS_SUCCESS;
    vell::VLString m_host;
    int32_t m_port = 0;
    int32_t m_type = 0;
    bool m_handshake = false;
    bool m_loginRequired = false;
    bool m_loggedIn = false;
    int32_t m_loginId = -1;
    int32_t m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    int32_t m_replyTimeoutMs = kDefaultReplyTimeoutMs;
};

} // namespace util

#endif

// AdvertNotifyClient: reads the discovery server's notification stream.
#include "advertnotifyclient.h"

#include <Hearth/tcpclient.h>
#include <vellrt/vlsocket.h>

AdvertNotifyClient::~AdvertNotifyClient()
{
    disconnect();
}

bool AdvertNotifyClient::connect(const vell::VLString& host, int port, uint32_t filter,
                                 int32_t timeoutMs)
{
    disconnect();
    m_filter.store(filter);
    util::TcpClientOptions options;
    options.connectTimeoutMs = timeoutMs;
    options.maxFrameBytes = kMaxFrameBytes;
    // The stream may be silent for minutes; a server whose host vanished must not leave the
    // watcher showing its old adverts for ever.
    options.keepAliveIdleMs = kKeepAliveIdleMs;
    vell::VLMsgSocket socket;
    const vl_status status = util::connectMessageSocket(host, port, options, socket);
    m_status.store(status);
    if (status != VL_STATUS_SUCCESS)
        return false;
    std::lock_guard guard(m_mutex);
    m_socket = socket;
    return true;
}

bool AdvertNotifyClient::isConnected() const
{
    std::lock_guard guard(m_mutex);
    return m_socket.isConnected();
}

void AdvertNotifyClient::dropIfCurrent(const vell::VLMsgSocket& socket)
{
    std::lock_guard guard(m_mutex);
    if (m_socket.socket() == socket.socket()) {
        m_socket.shutdown();
        m_socket.detach();
    }
}

bool AdvertNotifyClient::waitForNotification(vell::VLMsg& message, int32_t timeoutMs)
{
    // The wait runs on a copy that shares the socket, so disconnect() on another thread can
    // let go of it without closing a descriptor this thread still polls.
    vell::VLMsgSocket socket;
    {
        std::lock_guard guard(m_mutex);
        socket = m_socket;
    }
    if (!socket.socket()) {
        m_status.store(VL_STATUS_NOT_STARTED);
        return false;
    }
    for (;;) {
        vell::VLMsg received;
        const vl_status status = socket.receive(received, timeoutMs);
        m_status.store(status);
        if (status == VL_STATUS_TIMEOUT)
            return false;
        if (status != VL_STATUS_SUCCESS) {
            dropIfCurrent(socket);
            return false;
        }
        if (received.isNotification()) {
            message = std::move(received);
            return true;
        }
    }
}

void AdvertNotifyClient::disconnect()
{
    std::lock_guard guard(m_mutex);
    if (m_socket.socket()) {
        m_socket.shutdown();
        m_socket.detach();
    }
}

/* AdvertNotifyClient: a watcher's connection to the discovery server's notification stream.
 *
 * The server starts the stream as soon as it accepts the connection: first every advert it
 * knows, then one message per advert added and per advert that expires. Nothing is sent to
 * the server. Stream messages (frames of vellrt/vlmsgcodec.h):
 *   id          meaning                      fields
 *   0x30000301  advert added (or known)      one advert in its message form (Hearth/advert.h),
 *                                            "ipaddr" included
 *   0x30000302  advert expired               the same
 * Messages of any other class are skipped. TCP keep-alive notices a server whose host vanished:
 * the wait then fails as for a lost connection.
 *
 * Threads: one thread connects and waits; disconnect() may be called from any other thread to
 * end a waiting waitForNotification() (the socket is shut down, and closed only once the
 * waiter has let go of it). */
#ifndef TESSELBASE_ADVERTNOTIFYCLIENT_H
#define TESSELBASE_ADVERTNOTIFYCLIENT_H

#include <TesselBase/tesselprotocol.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlstring.h>

#include <atomic>
#include <cstdint>
#include <mutex>

class AdvertNotifyClient {
public:
    static constexpr uint32_t MSG_SERVICE_ADDED = tessel::MSG_SERVICE_ADDED;
    static constexpr uint32_t MSG_SERVICE_REMOVED = tessel::MSG_SERVICE_REMOVED;
    static constexpr int kDefaultPort = tessel::kDefaultNotifyPort;
    static constexpr int32_t kDefaultConnectTimeoutMs = 5000;
    // Adverts are at most 1 KiB; a frame far past that is a broken stream.
    static constexpr uint32_t kMaxFrameBytes = tessel::kMaxNotifyFrameBytes;
    // Silence after which TCP keep-alive probes the server (every 2 s, 3 times).
    static constexpr int32_t kKeepAliveIdleMs = 10000;

    AdvertNotifyClient() = default;
    AdvertNotifyClient(const AdvertNotifyClient&) = delete;
    AdvertNotifyClient& operator=(const AdvertNotifyClient&) = delete;
    ~AdvertNotifyClient();

    /* Connects to the stream at host:port (an open connection is dropped first). The filter is
     * kept for callers; the server streams every notification to every watcher. False, with
     * status() telling why, when the port is out of range or the connection fails. */
    bool connect(const vell::VLString& host, int port, uint32_t filter = 0,
                 int32_t timeoutMs = kDefaultConnectTimeoutMs);
    // True while a connection stands (until a wait finds it broken or disconnect()).
    bool isConnected() const;
    /* Blocks until the next notification, fills message and returns true. False when the
     * connection is lost, closed, sends a bad frame or was never made (the client is then
     * disconnected), and also when timeoutMs ran out first (status() VL_STATUS_TIMEOUT; the
     * connection stays). */
    bool waitForNotification(vell::VLMsg& message, int32_t timeoutMs = vell::kWaitForever);
    // Ends the connection; a waiting waitForNotification() returns false. Any thread.
    void disconnect();

    uint32_t filter() const noexcept { return m_filter.load(); }
    // The outcome of the last connect or wait (0 success).
    vl_status status() const noexcept { return m_status.load(); }

private:
    void dropIfCurrent(const vell::VLMsgSocket& socket);

    mutable std::mutex m_mutex;  // guards m_socket (the handle, not the waits on it)
    vell::VLMsgSocket m_socket;
    std::atomic<uint32_t> m_filter{0};
    std::atomic<vl_status> m_status{VL_STATUS_SUCCESS};
};

#endif

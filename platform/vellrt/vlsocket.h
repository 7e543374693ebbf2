/* IPv4 addresses and the TCP and UDP sockets of the suite.
 *
 * Every wait has a time limit in milliseconds (kWaitForever: none) and answers VL_STATUS_TIMEOUT
 * when nothing came; other failures are the system's errno, unchanged. Every TCP connection
 * (connected or accepted) has TCP_NODELAY set; sends never raise SIGPIPE.
 *
 * Threads: one thread owns a socket and is the only one to open, close, read or write it.
 * Another thread may call shutdown() to wake a reader blocked in it; a descriptor that another
 * thread may be reading is never closed from outside. Sockets are move-only, so no descriptor
 * is ever closed twice. */
#ifndef VELLRT_VLSOCKET_H
#define VELLRT_VLSOCKET_H

#include <Basalt/vl_status.h>
#include <vellrt/vlobject.h>
#include <vellrt/vlstring.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vell {

/* An IPv4 address, kept in host byte order. The default is 0.0.0.0 (any address). */
class VLIPAddress {
public:
    constexpr VLIPAddress() noexcept = default;
    constexpr explicit VLIPAddress(uint32_t hostOrder) noexcept : m_address(hostOrder) {}
    // From dotted-quad text; 0.0.0.0 when the text is not one (see parse).
    explicit VLIPAddress(const VLString& dottedQuad);

    static constexpr VLIPAddress any() noexcept { return VLIPAddress(0); }
    static constexpr VLIPAddress loopback() noexcept { return VLIPAddress(0x7F000001u); }
    static constexpr VLIPAddress broadcast() noexcept { return VLIPAddress(0xFFFFFFFFu); }

    // Strict dotted quad ("192.168.1.20"); false leaves out untouched.
    static bool parse(const VLString& text, VLIPAddress& out);
    // A dotted quad or a host name (first IPv4 address of the resolver); an empty host is
    // any(). VL_STATUS_NOT_FOUND when the name does not resolve.
    static vl_status resolve(const VLString& host, VLIPAddress& out);

    constexpr uint32_t toUInt32() const noexcept { return m_address; }
    VLString toString() const;
    constexpr bool isAny() const noexcept { return m_address == 0; }
    // The directed broadcast address of this address's subnet under mask.
    constexpr VLIPAddress broadcastFor(VLIPAddress mask) const noexcept
    {
        return VLIPAddress(m_address | ~mask.m_address);
    }

    friend constexpr bool operator==(VLIPAddress a, VLIPAddress b) noexcept
    {
        return a.m_address == b.m_address;
    }
    friend constexpr bool operator<(VLIPAddress a, VLIPAddress b) noexcept
    {
        return a.m_address < b.m_address;
    }

private:
    uint32_t m_address = 0;
};

/* What TCP and UDP sockets share: the descriptor, closing, waking and local address. */
class VLSocket {
public:
    VLSocket(const VLSocket&) = delete;
    VLSocket& operator=(const VLSocket&) = delete;
    virtual ~VLSocket();

    bool isOpen() const noexcept { return m_fd.load() >= 0; }
    // Releases the descriptor. Owner thread only.
    vl_status close();
    // Ends reading and writing so that a thread blocked on the socket wakes at once; the
    // descriptor stays open until close(). Any thread.
    vl_status shutdown();
    // Waits until data (or a connection, or the peer's end) can be read.
    vl_status waitForInput(int32_t timeoutMs);
    // The bound local port (0 when not bound), so tests can bind port 0 and learn the port.
    uint16_t localPort() const;
    VLIPAddress localAddress() const;
    // The suite's numbered options: kOptionNoDelay (12) is TCP_NODELAY. Other numbers:
    // VL_STATUS_NOT_SUPPORTED.
    static constexpr int kOptionNoDelay = 12;
    vl_status setOption(int option, int value);
    // TCP_NODELAY on or off (connections have it on from the start).
    vl_status setNoDelay(bool on) { return setOption(kOptionNoDelay, on ? 1 : 0); }
    // The kernel's receive buffer, for a burst that must not be lost while the reader is busy.
    vl_status setReceiveBufferBytes(int bytes);
    /* A time limit for a whole send: a peer that stops reading makes send() give up with
     * VL_STATUS_TIMEOUT instead of holding the sending thread for ever. kWaitForever (the
     * default) waits as long as it takes. Any thread; applies to sends that start later. */
    void setSendTimeLimitMs(int32_t timeoutMs) noexcept { m_sendTimeoutMs.store(timeoutMs); }
    int32_t sendTimeLimitMs() const noexcept { return m_sendTimeoutMs.load(); }
    int descriptor() const noexcept { return m_fd.load(); }

protected:
    VLSocket() = default;
    VLSocket(VLSocket&& other) noexcept;
    VLSocket& operator=(VLSocket&& other) noexcept;
    vl_status openDescriptor(int type);
    vl_status bindTo(const VLString& host, uint16_t port);
    void adopt(int fd);

    std::atomic<int> m_fd{-1};
    std::atomic<int32_t> m_sendTimeoutMs{kWaitForever};
};

class VLTcpSocket : public VLSocket {
public:
    // The system's limit (SOMAXCONN): connections past a small backlog would complete on the
    // client's side and never be served.
    static constexpr int kDefaultBacklog = -1;
    static constexpr int32_t kDefaultConnectTimeoutMs = 10000;

    VLTcpSocket() = default;
    VLTcpSocket(VLTcpSocket&& other) noexcept;
    VLTcpSocket& operator=(VLTcpSocket&& other) noexcept;
    ~VLTcpSocket() override;

    vl_status open();
    vl_status bind(const VLString& host, uint16_t port);
    // Opens when needed, sets SO_REUSEADDR, binds host:port (empty host: every local address,
    // port 0: any free port) and listens. A negative backlog is the system's limit.
    vl_status listen(const VLString& host, uint16_t port, int backlog = kDefaultBacklog);
    // Waits for a connection; VL_STATUS_TIMEOUT also for the transient failures (a connection
    // aborted before it was taken, descriptors exhausted, an interrupt). When descriptors or
    // memory run out it first waits out timeoutMs (250 ms at most), as the connection stays
    // queued and a loop would otherwise spin. The new connection replaces whatever client held.
    // peer, when given, gets the address accept() reported: a peer that reset the connection
    // before it was taken has none any more afterwards (peerAddress() then gives 0.0.0.0).
    vl_status accept(VLTcpSocket& client, int32_t timeoutMs, VLIPAddress* peer = nullptr);
    // Opens when needed and connects within the time limit.
    vl_status connect(const VLString& host, uint16_t port,
                      int32_t timeoutMs = kDefaultConnectTimeoutMs);

    // Sends every byte or fails; VL_STATUS_CLOSED when the peer has gone, VL_STATUS_TIMEOUT
    // when the send time limit passed first (the stream is then out of step: close it).
    vl_status send(const void* data, size_t size);
    // Waits for input, then reads what is there (at most size bytes) into received.
    // VL_STATUS_CLOSED when the peer ended the connection; VL_STATUS_TIMEOUT when nothing came
    // in time (with a time-out of 0: nothing was there).
    vl_status receive(void* data, size_t size, size_t& received, int32_t timeoutMs = kWaitForever);
    // Reads exactly size bytes, however the peer splits them; timeoutMs bounds each wait for
    // more bytes. VL_STATUS_CLOSED when the peer ends before all came.
    vl_status receiveAll(void* data, size_t size, int32_t timeoutMs = kWaitForever);

    /* TCP keep-alive, for a stream that may stay silent for long: after idleMs without
     * traffic the kernel probes the peer every intervalMs, and a peer that answers none of
     * probes probes (its host switched off or gone from the network) ends the connection, so
     * a blocked read or send fails instead of waiting for ever. Data left unacknowledged for
     * the same total time ends it too. Any thread. */
    vl_status setKeepAlive(int32_t idleMs, int32_t intervalMs, int probes);

    // Open, connected (or accepted) and not yet seen closed by the peer.
    bool isConnected() const noexcept { return isOpen() && m_connected.load(); }
    VLIPAddress peerAddress() const;
    uint16_t peerPort() const;

private:
    void markConnected(bool connected) noexcept { m_connected.store(connected); }
    std::atomic<bool> m_connected{false};
};

class VLUdpSocket : public VLSocket {
public:
    static constexpr size_t kMaxDatagramBytes = 65507;

    VLUdpSocket() = default;
    VLUdpSocket(VLUdpSocket&& other) noexcept;
    VLUdpSocket& operator=(VLUdpSocket&& other) noexcept;
    ~VLUdpSocket() override;

    // Opens a datagram socket with SO_BROADCAST, so adverts can go to broadcast addresses.
    vl_status open();
    // Binds host:port with SO_REUSEADDR (empty host: every local address; port 0: any).
    vl_status bind(const VLString& host, uint16_t port);
    vl_status sendTo(const void* data, size_t size, VLIPAddress address, uint16_t port);
    // Waits for one datagram; a datagram longer than size is cut to size.
    vl_status receiveFrom(void* data, size_t size, size_t& received, VLIPAddress& fromAddress,
                          uint16_t& fromPort, int32_t timeoutMs = kWaitForever);
};

} // namespace vell

#endif

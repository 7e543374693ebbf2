/* The client side of every TCP protocol of the suite: one place that opens a connection the
 * way the servers expect it (port range checked, connect time limit, TCP_NODELAY, a send time
 * limit so a server that stops reading cannot hold the caller, the frame cap and frame time
 * limit of the protocol) and hands it over as a message socket.
 *
 * Threads: any; the returned socket belongs to the caller. */
#ifndef HEARTH_TCPCLIENT_H
#define HEARTH_TCPCLIENT_H

#include <Basalt/vl_status.h>
#include <vellrt/vlmsgcodec.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlstring.h>

#include <cstdint>
#include <memory>

namespace util {

struct TcpClientOptions {
    int32_t connectTimeoutMs = 10000;
    int32_t sendTimeoutMs = 10000;
    // Largest frame taken from the server.
    uint32_t maxFrameBytes = vell::VLMsgCodec::kMaxFrameBytes;
    // Time for a whole frame once its first byte came.
    int32_t frameTimeoutMs = vell::VLMsgSocket::kStallTimeoutMs;
    // TCP keep-alive after this much silence (probes every 2 s, 3 times), for a stream that
    // only listens: a server whose host vanished then ends the wait; kWaitForever: off.
    int32_t keepAliveIdleMs = vell::kWaitForever;
};

/* Connects to host:port (1..65535) and attaches the connection, owned, to socket (replacing
 * what it held). VL_STATUS_INVALID_ARGUMENT for a port out of range, else the connect's
 * status; on failure socket is left as it was. */
vl_status connectMessageSocket(const vell::VLString& host, int32_t port,
                               const TcpClientOptions& options, vell::VLMsgSocket& socket);

/* The two steps of connectMessageSocket, for a caller that must be able to wake a connect in
 * progress from another thread (tcp.shutdown()) and so holds the TCP socket itself.
 * connectTcp: the port check, the connect within its time limit, TCP_NODELAY and the send
 * time limit; statuses as above. attachMessageSocket: hands a connected socket, owned, to
 * socket with the frame cap and frame time limit. */
vl_status connectTcp(vell::VLTcpSocket& tcp, const vell::VLString& host, int32_t port,
                     const TcpClientOptions& options);
void attachMessageSocket(std::unique_ptr<vell::VLTcpSocket> tcp, const TcpClientOptions& options,
                         vell::VLMsgSocket& socket);

} // namespace util

#endif

/* Sends and receives whole VLMsg frames (the byte form of vlmsgcodec.h) over a TCP socket.
 *
 * The message socket holds its TCP socket through a counted reference: attached with
 * ownership, the socket is deleted when the last message socket holding it lets go; attached
 * without, it is never deleted here. Copies share the socket, so no descriptor is closed twice.
 *
 * Receiving reads the fixed header, checks the frame length against the cap, then reads the rest
 * however the peer splits it; memory grows only with the bytes that actually came, so a peer
 * that announces a large frame and sends little pins little. Once a frame has begun the whole
 * of it must arrive within the frame time limit (kStallTimeoutMs unless set), not per read, so
 * a peer that trickles a byte now and then cannot hold the reader. A peer that sends a bad
 * frame, misses the frame time limit or disconnects gives a status, and the socket is shut
 * down so that the broken stream is never read again.
 *
 * Threads: one thread receives; send() may be called from several threads (frames are
 * written whole under a lock); shutdown() may be called from any thread to wake a receiver. */
#ifndef VELLRT_VLMSGSOCKET_H
#define VELLRT_VLMSGSOCKET_H

#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgcodec.h>
#include <vellrt/vlsocket.h>

#include <memory>
#include <mutex>

namespace vell {

class VLMsgSocket {
public:
    static constexpr int32_t kStallTimeoutMs = 10000;

    VLMsgSocket();
    VLMsgSocket(VLTcpSocket* socket, bool owns);
    VLMsgSocket(const VLMsgSocket& other);
    VLMsgSocket& operator=(const VLMsgSocket& other);
    ~VLMsgSocket();

    // Attaches a socket (replacing any), taking ownership when owns is true.
    void attach(VLTcpSocket* socket, bool owns);
    // Lets go of the socket (deleted when owned and no copy holds it any more).
    void detach();
    VLTcpSocket* socket() const;
    bool isConnected() const;

    // Sends one message whole. VL_STATUS_TOO_LARGE when its frame passes the cap,
    // VL_STATUS_NOT_STARTED without a socket, else the socket's status.
    vl_status send(const VLMsg& message);
    // Receives one whole message into message (unchanged on failure). VL_STATUS_TIMEOUT when
    // no frame began within timeoutMs; VL_STATUS_CLOSED when the peer ended;
    // VL_STATUS_PARSE_ERROR or VL_STATUS_TOO_LARGE for a bad frame.
    vl_status receive(VLMsg& message, int32_t timeoutMs = kWaitForever);

    // Wakes a receiver blocked on the socket (any thread); the socket stays open.
    vl_status shutdown();
    // Closes the socket's descriptor (the receiving thread, or once no thread reads it).
    vl_status close();

    // The largest frame received or sent.
    void setMaxFrameBytes(uint32_t maxFrameBytes) { m_maxFrameBytes = maxFrameBytes; }
    uint32_t maxFrameBytes() const { return m_maxFrameBytes; }
    // Time for a whole frame once its first byte came; kWaitForever: none.
    void setFrameTimeoutMs(int32_t timeoutMs) { m_frameTimeoutMs = timeoutMs; }
    int32_t frameTimeoutMs() const { return m_frameTimeoutMs; }

private:
    std::shared_ptr<VLTcpSocket> m_socket;
    std::shared_ptr<std::mutex> m_sendMutex; // shared by copies: they write one stream
    uint32_t m_maxFrameBytes = VLMsgCodec::kMaxFrameBytes;
    int32_t m_frameTimeoutMs = kStallTimeoutMs;
};

} // namespace vell

#endif

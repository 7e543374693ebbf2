// Whole-message send and receive over TCP, with the frame header checked before allocation.
#include "vlmsgsocket.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace vell {

namespace {
constexpr size_t kReadChunkBytes = 64 * 1024;
}

VLMsgSocket::VLMsgSocket() : m_sendMutex(std::make_shared<std::mutex>()) {}

VLMsgSocket::VLMsgSocket(VLTcpSocket* socket, bool owns) : VLMsgSocket() { attach(socket, owns); }

VLMsgSocket::VLMsgSocket(const VLMsgSocket& other) = default;
VLMsgSocket& VLMsgSocket::operator=(const VLMsgSocket& other) = default;
VLMsgSocket::~VLMsgSocket() = default;

void VLMsgSocket::attach(VLTcpSocket* socket, bool owns)
{
    if (!socket)
        m_socket.reset();
    else if (owns)
        m_socket.reset(socket);
    else
        m_socket.reset(socket, [](VLTcpSocket*) {});
    m_sendMutex = std::make_shared<std::mutex>();
}

void VLMsgSocket::detach() { m_socket.reset(); }

VLTcpSocket* VLMsgSocket::socket() const { return m_socket.get(); }

bool VLMsgSocket::isConnected() const { return m_socket && m_socket->isConnected(); }

vl_status VLMsgSocket::send(const VLMsg& message)
{
    if (!m_socket)
        return vl_status_setLastError(VL_STATUS_NOT_STARTED);
    std::vector<uint8_t> frame;
    vl_status status = VLMsgCodec::encode(message, frame, m_maxFrameBytes);
    if (status != VL_STATUS_SUCCESS)
        return vl_status_setLastError(status);
    std::lock_guard guard(*m_sendMutex);
    return m_socket->send(frame.data(), frame.size());
}

vl_status VLMsgSocket::receive(VLMsg& message, int32_t timeoutMs)
{
    if (!m_socket)
        return vl_status_setLastError(VL_STATUS_NOT_STARTED);
    VLTcpSocket& socket = *m_socket;

    // Only the wait for the first byte may time out harmlessly; after that the stream is
    // inside a frame and giving up would leave it out of step.
    uint8_t header[VLMsgCodec::kHeaderBytes];
    size_t got = 0;
    vl_status status = socket.receive(header, sizeof header, got, timeoutMs);
    if (status != VL_STATUS_SUCCESS)
        return status;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_frameTimeoutMs);
    // What is left of the frame's time, for the next read.
    auto timeLeftMs = [&]() -> int32_t {
        if (m_frameTimeoutMs < 0)
            return kWaitForever;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int32_t>(left.count()) : 0;
    };
    // The rest of a frame has nearly always come with its first bytes: read what is there
    // first, and wait only when nothing is (this saves a poll per read).
    auto readMore = [&](uint8_t* into, size_t room, size_t& more) {
        const vl_status ready = socket.receive(into, room, more, 0);
        return ready == VL_STATUS_TIMEOUT ? socket.receive(into, room, more, timeLeftMs()) : ready;
    };
    auto broken = [&socket](vl_status why) {
        socket.shutdown();
        return vl_status_setLastError(why);
    };
    while (got < sizeof header)
    {
        size_t more = 0;
        status = readMore(header + got, sizeof header - got, more);
        if (status != VL_STATUS_SUCCESS)
            return broken(status);
        got += more;
    }
    uint32_t totalBytes = 0;
    status = VLMsgCodec::frameLength(header, sizeof header, totalBytes, m_maxFrameBytes);
    if (status != VL_STATUS_SUCCESS)
        return broken(status);

    std::vector<uint8_t> frame(header, header + sizeof header);
    size_t filled = frame.size();
    while (filled < totalBytes)
    {
        // The buffer grows with what came (at most doubling), never to what was announced.
        const size_t room = std::min<size_t>(totalBytes, std::max<size_t>(filled * 2, kReadChunkBytes));
        frame.resize(room);
        size_t more = 0;
        status = readMore(frame.data() + filled, room - filled, more);
        if (status != VL_STATUS_SUCCESS)
            return broken(status);
        filled += more;
    }
    status = VLMsgCodec::decode(frame, message, m_maxFrameBytes);
    if (status != VL_STATUS_SUCCESS)
        return broken(status);
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

vl_status VLMsgSocket::shutdown()
{
    if (!m_socket)
        return vl_status_setLastError(VL_STATUS_NOT_STARTED);
    return m_socket->shutdown();
}

vl_status VLMsgSocket::close()
{
    if (!m_socket)
        return vl_status_setLastError(VL_STATUS_SUCCESS);
    return m_socket->close();
}

} // namespace vell

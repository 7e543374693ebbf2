// FrameReader: frames assembled from bytes as they arrive.
#include "framereader.h"

#include <vellrt/vlmsgcodec.h>

#include <algorithm>
#include <cstring>

namespace util::detail {

namespace {
constexpr size_t kReadChunkBytes = 16 * 1024;
}

uint8_t* FrameReader::space(size_t& room)
{
    // Before the header is in, read no further than the header; then no further than the
    // frame, so the bytes of the next frame stay in the socket until this one is handled.
    const size_t want = m_frameBytes ? m_frameBytes : vell::VLMsgCodec::kHeaderBytes;
    const size_t target = std::min(want, std::max(m_filled * 2, kReadChunkBytes));
    if (m_buffer.size() < target)
        m_buffer.resize(target);
    room = std::min(want, m_buffer.size()) - m_filled;
    return m_buffer.data() + m_filled;
}

vl_status FrameReader::received(size_t count)
{
    m_filled += count;
    if (m_frameBytes == 0 && m_filled >= vell::VLMsgCodec::kHeaderBytes)
    {
        const vl_status status = vell::VLMsgCodec::frameLength(
            m_buffer.data(), vell::VLMsgCodec::kHeaderBytes, m_frameBytes, m_maxFrameBytes);
        if (status != VL_STATUS_SUCCESS)
        {
            m_frameBytes = 0;
            return status;
        }
    }
    return VL_STATUS_SUCCESS;
}

bool FrameReader::takeFrame(vell::VLMsg& message, vl_status& status)
{
    if (m_frameBytes == 0 || m_filled < m_frameBytes)
        return false;
    status = vell::VLMsgCodec::decode(m_buffer.data(), m_frameBytes, message, m_maxFrameBytes);
    m_filled = 0;
    m_frameBytes = 0;
    // A large frame's buffer is not kept for the small ones that usually follow.
    if (m_buffer.capacity() > 4 * kReadChunkBytes)
        std::vector<uint8_t>().swap(m_buffer);
    return true;
}

} // namespace util::detail

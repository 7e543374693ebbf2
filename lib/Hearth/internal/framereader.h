/* FrameReader: assembles message frames (vellrt/vlmsgcodec.h) from bytes as they arrive, for
 * a reader that polls and must never block inside a frame. The buffer grows only with the
 * bytes that came (at most doubling), never to the length a header announces, so a peer that
 * announces a large frame and sends little pins little memory. The header is checked against
 * the frame cap as soon as it is complete.
 *
 * Threads: one reader. */
#ifndef HEARTH_INTERNAL_FRAMEREADER_H
#define HEARTH_INTERNAL_FRAMEREADER_H

#include <Basalt/vl_status.h>
#include <vellrt/vlmsg.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace util::detail {

class FrameReader {
public:
    explicit FrameReader(uint32_t maxFrameBytes) : m_maxFrameBytes(maxFrameBytes) {}

    // Where the next bytes go and how many fit (at least one); call received() after writing.
    uint8_t* space(size_t& room);
    // Counts bytes written into space(). VL_STATUS_SUCCESS, or the header's fault (too large,
    // not a frame) as soon as the header is complete.
    vl_status received(size_t count);
    // True when a whole frame is buffered; fills message (or gives the decoding fault in
    // status) and drops the frame's bytes from the buffer.
    bool takeFrame(vell::VLMsg& message, vl_status& status);
    // A frame has begun and is not complete yet.
    bool inFrame() const { return m_filled > 0; }
    size_t bufferedBytes() const { return m_filled; }
    size_t capacityBytes() const { return m_buffer.capacity(); }

private:
    uint32_t m_maxFrameBytes;
    std::vector<uint8_t> m_buffer;
    size_t m_filled = 0;
    uint32_t m_frameBytes = 0; // length of the current frame once its header is in; else 0
};

} // namespace util::detail

#endif

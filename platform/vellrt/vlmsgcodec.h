// The byte form of a VLMsg: one compact, versioned, length-prefixed frame, the same for every
// program and machine of the suite (TCP streams, UDP adverts, messages stored in fields).
#ifndef VELLRT_VLMSGCODEC_H
#define VELLRT_VLMSGCODEC_H

#include <vellrt/vlmsg.h>

#include <Basalt/vl_status.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vell {

// Frame layout, version 1. All integers little-endian.
//
//   offset size  field          rule
//   0      2     magic          0x56 0x4C ("VL")
//   2      1     version        1; any other version is rejected
//   3      1     flags          0; reserved, a frame with other flags is rejected
//   4      4     total length   bytes of the whole frame, header included;
//                               16 .. kMaxFrameBytes (16 MiB), else rejected
//   8      4     message id     any value
//   12     4     field count    every field takes at least 5 bytes, so at most
//                               (total length - 16) / 5
//   16     ...   fields         field count fields, filling the frame exactly
//
// Field:
//   size  field    rule
//   4     number   any value
//   1     type     one of the tags below; an unknown tag is rejected
//   ...   value    as the tag says
//
//   tag  value type   value bytes
//   0    empty        none
//   1    integer      4, signed (used when the value fits 32 bits)
//   2    integer      8, signed
//   3    unsigned     4 (used when the value fits 32 bits)
//   4    unsigned     8
//   5    double       8, IEEE 754 binary64
//   6    string       4-byte byte count n, then n bytes of UTF-8 (invalid UTF-8 reads as U+FFFD)
//   7    bytes        4-byte byte count n, then n bytes
//   8    message      4-byte byte count n (>= 8) of what follows, then the nested message's
//                     id (4), field count (4) and fields, filling the n bytes exactly;
//                     nesting is at most kMaxNestingDepth deep
//
// A frame holds at most kMaxFieldsPerFrame fields, nested ones counted, so decoding never
// allocates more than a small multiple of the frame's size. No length is trusted: each is
// checked against the bytes that remain before anything is read or allocated.
//
// Status: VL_STATUS_PARSE_ERROR for malformed bytes (bad magic, version or flags, truncated
// or overlong frame, unknown tag, a length past the end, trailing bytes), VL_STATUS_TOO_LARGE
// for a frame, nesting or field count over its limit. All functions are reentrant.
class VLMsgCodec {
public:
    static constexpr size_t kHeaderBytes = 16;
    static constexpr uint32_t kMaxFrameBytes = 16u * 1024u * 1024u;
    static constexpr int kMaxNestingDepth = 16;
    static constexpr uint32_t kMaxFieldsPerFrame = 1u << 18;
    static constexpr uint8_t kVersion = 1;

    // The frame of message into out (replacing its content). VL_STATUS_TOO_LARGE, with out
    // emptied, when the frame would pass maxFrameBytes or a limit above.
    static vl_status encode(const VLMsg& message, std::vector<uint8_t>& out,
                            uint32_t maxFrameBytes = kMaxFrameBytes);
    // The frame of message; empty when it would be too large (see above).
    static std::vector<uint8_t> encode(const VLMsg& message);
    // The byte count of message's frame, without building it (what a sender checks against
    // the cap before collecting more into one message); UINT64_MAX when nested too deep.
    static uint64_t frameBytes(const VLMsg& message);

    // Reads exactly one frame of size bytes into out. On failure out is left unchanged.
    static vl_status decode(const uint8_t* data, size_t size, VLMsg& out,
                            uint32_t maxFrameBytes = kMaxFrameBytes);
    static vl_status decode(const std::vector<uint8_t>& frame, VLMsg& out,
                            uint32_t maxFrameBytes = kMaxFrameBytes)
    {
        return decode(frame.data(), frame.size(), out, maxFrameBytes);
    }

    // For stream readers: checks the first kHeaderBytes bytes of a frame (magic, version,
    // flags, total length within 16..maxFrameBytes) and gives the frame's total length, so
    // the reader knows how many more bytes to read before calling decode. size below
    // kHeaderBytes gives VL_STATUS_PARSE_ERROR.
    static vl_status frameLength(const uint8_t* header, size_t size, uint32_t& totalBytes,
                                 uint32_t maxFrameBytes = kMaxFrameBytes);
};

} // namespace vell

#endif

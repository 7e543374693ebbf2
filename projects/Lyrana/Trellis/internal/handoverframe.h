/* The frame in which a second start of a program hands its command line to the running one
 * over the single-instance socket. Little-endian throughout:
 *
 *   offset  size  field
 *   0       4     magic "VLHO"
 *   4       4     version, 1; any other value is refused
 *   8       4     payload length N, at most kMaxPayloadBytes
 *   12      N     payload: a count C (4 bytes, at most kMaxStrings), then C strings, each a
 *                 length L (4 bytes, at most kMaxStringBytes) and L bytes of UTF-8
 *
 * The first string is the working folder of the second start, the others its arguments in
 * order. A frame whose lengths disagree with its bytes, or that holds anything after the last
 * string, is refused. The running program answers a frame it took with the one byte kAck. */
#ifndef TRELLIS_INTERNAL_HANDOVERFRAME_H
#define TRELLIS_INTERNAL_HANDOVERFRAME_H

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QStringList>

#include <Basalt/vl_status.h>

namespace trellis::internal {

inline constexpr std::uint32_t kHandOverVersion = 1;
inline constexpr std::size_t kHandOverHeaderBytes = 12;
inline constexpr std::uint32_t kMaxPayloadBytes = 1u << 20;
inline constexpr std::uint32_t kMaxStrings = 4096;
inline constexpr std::uint32_t kMaxStringBytes = 64u << 10;
inline constexpr char kAck = 0x06;

/* The frame for a working folder and arguments; empty when they exceed the limits. */
QByteArray encodeHandOver(const QString& workingDir, const QStringList& arguments);

/* How many bytes the frame whose first bytes are given has in all: 0 while fewer than the
 * header's bytes are there, -1 for a header that is refused. */
long long handOverFrameSize(const QByteArray& head);

/* Reads a whole frame. VL_STATUS_PARSE_ERROR for a malformed one, VL_STATUS_TOO_LARGE for one
 * over a limit; nothing is written to the outputs then. */
vl_status decodeHandOver(const QByteArray& frame, QString& workingDir, QStringList& arguments);

} // namespace trellis::internal

#endif

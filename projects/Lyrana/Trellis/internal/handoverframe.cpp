// Encoding and checking the single-instance hand-over frame.
#include "handoverframe.h"

namespace trellis::internal {
namespace {

// Packs a working folder and arguments into one frame and takes such a frame apart again. A reader
// can pass the first bytes to handOverFrameSize to learn how much to collect, then give the whole
// frame to decodeHandOver. Both directions apply the same limits, and decoding checks each length
// before it touches the bytes behind it.
constexpr char kMagic[4] = {'V', 'L', 'H', 'O'};

void putLE32(QByteArray& out, std::uint32_t value)
{
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char((value >> 24) & 0xFF)};
    out.append(bytes, 4);
}

bool getLE32(const QByteArray& in, qsizetype offset, std::uint32_t& value)
{
    // Subtracting from the size, not adding to the offset, keeps the test free of overflow.
    if (offset < 0 || in.size() - offset < 4)
        return false;
    // Read as unsigned, since a plain char of 0x80 or more could be sign-extended into the higher
    // bytes.
    const auto* p = reinterpret_cast<const unsigned char*>(in.constData()) + offset;
    value = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    return true;
}

} // namespace

QByteArray encodeHandOver(const QString& workingDir, const QStringList& arguments)
{
    // The folder always goes in, even when empty, so the count is at least 1, as decoding demands.
    QStringList strings{workingDir};
    strings += arguments;
    if (std::size_t(strings.size()) > kMaxStrings)
        return {};
    QByteArray payload;
    putLE32(payload, std::uint32_t(strings.size()));
    for (const QString& text : strings) {
        const QByteArray utf8 = text.toUtf8();
        if (std::size_t(utf8.size()) > kMaxStringBytes)
            return {};
        putLE32(payload, std::uint32_t(utf8.size()));
        payload += utf8;
    }
    if (std::size_t(payload.size()) > kMaxPayloadBytes)
        return {};
    // Folder "/a" with argument "x" makes a payload of 4 + 6 + 5 = 15 bytes and a frame of 27.
    QByteArray frame(kMagic, 4);
    putLE32(frame, kHandOverVersion);
    putLE32(frame, std::uint32_t(payload.size()));
    return frame + payload;
}

long long handOverFrameSize(const QByteArray& head)
{
    if (std::size_t(head.size()) < kHandOverHeaderBytes)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t length = 0;
    if (head.left(4) != QByteArray(kMagic, 4) || !getLE32(head, 4, version) || version != kHandOverVersion
        || !getLE32(head, 8, length) || length > kMaxPayloadBytes)
        return -1;
    return (long long)kHandOverHeaderBytes + length;
}

vl_status decodeHandOver(const QByteArray& frame, QString& workingDir, QStringList& arguments)
{
    std::uint32_t length = 0;
    // handOverFrameSize answers -1 for any bad header, so an oversized payload is picked out first
    // to get its own status.
    if (std::size_t(frame.size()) >= kHandOverHeaderBytes && getLE32(frame, 8, length) && length > kMaxPayloadBytes)
        return VL_STATUS_TOO_LARGE;
    const long long total = handOverFrameSize(frame);
    if (total <= 0 || total != frame.size())
        return VL_STATUS_PARSE_ERROR;
    qsizetype offset = kHandOverHeaderBytes;
    std::uint32_t count = 0;
    if (!getLE32(frame, offset, count) || count == 0)
        return VL_STATUS_PARSE_ERROR;
    if (count > kMaxStrings)
        return VL_STATUS_TOO_LARGE;
    offset += 4;
    QStringList strings;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t size = 0;
        if (!getLE32(frame, offset, size))
            return VL_STATUS_PARSE_ERROR;
        if (size > kMaxStringBytes)
            return VL_STATUS_TOO_LARGE;
        offset += 4;
        if (frame.size() - offset < qsizetype(size))
            return VL_STATUS_PARSE_ERROR;
        strings << QString::fromUtf8(frame.constData() + offset, qsizetype(size));
        offset += size;
    }
    // Bytes left over after the last string make the frame malformed.
    if (offset != frame.size())
        return VL_STATUS_PARSE_ERROR;
    // The outputs are written only after every check has passed; the count of at least 1
    // guarantees a first string.
    workingDir = strings.takeFirst();
    arguments = strings;
    return VL_STATUS_SUCCESS;
}

} // namespace trellis::internal

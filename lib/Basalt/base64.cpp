// Whole-buffer base64 over libb64's block functions. libb64 counts in int and writes without
// an output limit, so the sizes are checked here before it is called.
#include "base64.h"

#include <climits>

namespace {

// libb64 breaks a line after 72 characters (18 groups of 4) and ends the text with a break.
constexpr size_t kGroupsPerLine = 18;
// Inputs below this keep every libb64 length and output size inside an int.
constexpr size_t kMaxBytes = size_t{1} << 30;

} // namespace

extern "C" {

size_t vl_base64_encodedSize(size_t dataBytes)
{
    const size_t groups = (dataBytes + 2) / 3;
    const size_t fullGroups = dataBytes / 3;
    return groups * 4 + fullGroups / kGroupsPerLine + 1;
}

long vl_base64_encode(const void* data, size_t dataBytes, char* out, size_t outBytes)
{
    if (dataBytes >= kMaxBytes || !out || (dataBytes && !data) || outBytes < vl_base64_encodedSize(dataBytes))
        return -1;
    base64_encodestate state;
    base64_init_encodestate(&state);
    int written = base64_encode_block(static_cast<const char*>(data), static_cast<int>(dataBytes), out, &state);
    written += base64_encode_blockend(out + written, &state);
    return written;
}

long vl_base64_decode(const char* text, size_t textBytes, void* out, size_t outBytes)
{
    if (textBytes >= kMaxBytes || !out || (textBytes && !text) || outBytes < textBytes * 3 / 4 + 1)
        return -1;
    base64_decodestate state;
    base64_init_decodestate(&state);
    return base64_decode_block(text, static_cast<int>(textBytes), static_cast<char*>(out), &state);
}

} // extern "C"

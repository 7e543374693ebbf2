// libFuzzer target for the TCP frame reader: the input arrives in pieces whose sizes the input's
// first byte chooses; every frame that completes decodes or gives a status, a bad header stops
// the reading, and the buffer never holds more than what arrived.
#include "../internal/framereader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    ++data;
    --size;
    constexpr uint32_t kMaxFrameBytes = 64 * 1024;
    util::detail::FrameReader reader(kMaxFrameBytes);
    size_t arrived = 0;
    while (arrived < size) {
        size_t room = 0;
        uint8_t* space = reader.space(room);
        if (!space || room == 0)
            std::abort();
        const size_t count = std::min({room, piece, size - arrived});
        std::memcpy(space, data + arrived, count);
        arrived += count;
        if (reader.received(count) != VL_STATUS_SUCCESS)
            return 0; // the connection would be closed here
        if (reader.bufferedBytes() > arrived)
            std::abort();
        vell::VLMsg message;
        vl_status status = VL_STATUS_SUCCESS;
        while (reader.takeFrame(message, status)) {
            if (status != VL_STATUS_SUCCESS)
                return 0;
        }
        // A frame in progress never asks for more than the cap allows.
        if (reader.bufferedBytes() > kMaxFrameBytes)
            std::abort();
    }
    return 0;
}

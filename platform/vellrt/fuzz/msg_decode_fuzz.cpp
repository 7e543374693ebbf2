// libFuzzer target for the message frame decoder: any bytes must give a status, never a
// crash, and an accepted frame must encode, decode and encode again to the same bytes
// (bytes rather than values, so that a NaN double counts as itself).
#include <vellrt/vlmsgcodec.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vell::VLMsg message;
    vl_status status = vell::VLMsgCodec::decode(data, size, message);
    if (status != VL_STATUS_SUCCESS) {
        if (status != VL_STATUS_PARSE_ERROR && status != VL_STATUS_TOO_LARGE)
            std::abort();
        return 0;
    }
    std::vector<uint8_t> again;
    if (vell::VLMsgCodec::encode(message, again) != VL_STATUS_SUCCESS)
        std::abort();
    vell::VLMsg reread;
    if (vell::VLMsgCodec::decode(again, reread) != VL_STATUS_SUCCESS
        || vell::VLMsgCodec::encode(reread) != again)
        std::abort();
    return 0;
}

// libFuzzer target for the binary configuration file reader: any bytes give a status and
// leave a failed object unchanged; an accepted file writes bytes that read back to the same
// entries (not always the input's bytes: invalid UTF-8 in a name or text becomes U+FFFD).
#include <vellrt/vlconfigfile.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vell::VLConfigFile file;
    file.append("before", vell::VLValue(int32_t(1)));
    const vl_status status = file.fromBytes(data, size);
    if (status != VL_STATUS_SUCCESS) {
        if (status != VL_STATUS_PARSE_ERROR && status != VL_STATUS_TOO_LARGE)
            std::abort();
        if (file.count() != 1)
            std::abort(); // a failed load must change nothing
        return 0;
    }
    std::vector<uint8_t> again;
    if (file.toBytes(again) != VL_STATUS_SUCCESS)
        std::abort();
    vell::VLConfigFile reread;
    std::vector<uint8_t> third;
    if (reread.fromBytes(again.data(), again.size()) != VL_STATUS_SUCCESS
        || reread.toBytes(third) != VL_STATUS_SUCCESS || third != again)
        std::abort();
    for (const vell::VLNamedValue& entry : file.entries())
        if (file.find(entry.name) == nullptr)
            std::abort();
    return 0;
}

// libFuzzer target for display profile files (".sdp"): any bytes give a status; a profile that
// loads is saved and loads again.
#include <Cantica/songdisplayprofile.h>

#include "../../../../platform/vellrt/fuzz/fuzztempfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzsupport::ScratchFile input(".sdp");
    static const fuzzsupport::ScratchFile output(".sdp");
    cantica::SongDisplayProfile profile;
    if (profile.loadFromFile(vell::VLString(input.write(data, size))) != VL_STATUS_SUCCESS)
        return 0;
    if (profile.saveToFile(vell::VLString(output.path())) != VL_STATUS_SUCCESS)
        std::abort();
    cantica::SongDisplayProfile again;
    if (again.loadFromFile(vell::VLString(output.path())) != VL_STATUS_SUCCESS)
        std::abort();
    return 0;
}

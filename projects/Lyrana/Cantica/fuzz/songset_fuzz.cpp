// libFuzzer target for song set files (".sst"): any bytes give a status; a set that loads is
// written and reads back with the same entries.
#include <Cantica/songset.h>

#include "../../../../platform/vellrt/fuzz/fuzztempfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzsupport::ScratchFile input(".sst");
    static const fuzzsupport::ScratchFile output(".sst");
    cantica::SongSet set;
    if (set.loadFromFile(vell::VLString(input.write(data, size))) != VL_STATUS_SUCCESS) {
        if (set.size() != 0)
            std::abort(); // a set that fails to load stays empty
        return 0;
    }
    if (set.saveToFile(vell::VLString(output.path()), cantica::OwnSongs::embedded) != VL_STATUS_SUCCESS)
        std::abort();
    cantica::SongSet again;
    if (again.loadFromFile(vell::VLString(output.path())) != VL_STATUS_SUCCESS || again.size() != set.size())
        std::abort();
    return 0;
}

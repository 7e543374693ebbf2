// libFuzzer target for song files of every form, recognised from their content as a user's
// file would be: any bytes give a status, and a song that loads survives every round trip.
#include "songroundtrip.h"

#include "../../../../platform/vellrt/fuzz/fuzztempfile.h"

#include <cstdint>

using namespace cantica;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzsupport::ScratchFile input(".song");
    static const fuzzsupport::ScratchFile output(".song");
    Song song;
    if (song.loadFromFile(vell::VLString(input.write(data, size))) != VL_STATUS_SUCCESS) {
        if (song.getSectionCount() != 0)
            std::abort(); // a file that fails to load leaves the song empty
        return 0;
    }
    fuzzsupport::checkRoundTrips(song, vell::VLString(output.path()));
    return 0;
}

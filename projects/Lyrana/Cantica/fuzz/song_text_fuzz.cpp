// libFuzzer target for song text that arrives from elsewhere and for each reader on its own
// (the first byte chooses which): any text reads, and what was read survives every round trip.
#include "songroundtrip.h"

#include "../../../../platform/vellrt/fuzz/fuzztempfile.h"

#include <Cantica/opensong.h>
#include <Cantica/tunewise.h>

#include <cstdint>

using namespace cantica;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzsupport::ScratchFile output(".song");
    if (size == 0)
        return 0;
    const vell::VLString text = vell::VLString::fromUtf8(reinterpret_cast<const char*>(data) + 1, size - 1);
    Song song;
    switch (data[0] % 5) {
    case 0:
        if (song.loadFromText(text) != VL_STATUS_SUCCESS)
            return 0;
        break;
    case 1:
        song.loadFromTextString(text);
        break;
    case 2:
        cantica::readOpenSongLyrics(song, text);
        song.generateSectionIDs(); // as the file loader does after its readers
        break;
    case 3:
        cantica::readTunewiseData(song, text);
        song.generateSectionIDs();
        break;
    default:
        if (song.loadFromXmlString(text) != VL_STATUS_SUCCESS)
            return 0;
        break;
    }
    fuzzsupport::checkRoundTrips(song, vell::VLString(output.path()));
    return 0;
}

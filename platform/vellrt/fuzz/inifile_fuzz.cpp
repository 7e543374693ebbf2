// libFuzzer target for the INI reader: any file content loads, every value can be asked for,
// and the text it writes reads back to the same text.
#include "fuzztempfile.h"

#include <vellrt/vlinifile.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzsupport::ScratchFile scratch(".ini");
    vell::VLIniFile ini;
    if (ini.load(vell::VLString(scratch.write(data, size))) != VL_STATUS_SUCCESS)
        std::abort();
    for (const vell::VLString& section : ini.getSections()) {
        for (const vell::VLString& key : ini.getKeys(section)) {
            if (!ini.hasKey(section, key))
                std::abort();
            ini.getInteger(section, key);
            ini.getDouble(section, key);
            ini.getBool(section, key);
        }
    }
    const vell::VLString written = ini.toString();
    vell::VLIniFile reread;
    reread.loadFromString(written);
    if (reread.toString() != written) {
        std::fprintf(stderr, "INI text changes when read again:\n%s\n---\n%s\n", written.toUtf8().c_str(),
                     reread.toString().toUtf8().c_str());
        std::abort();
    }
    return 0;
}

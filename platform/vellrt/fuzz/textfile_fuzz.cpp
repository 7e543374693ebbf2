// libFuzzer target for the text-file reader with byte-order-mark detection: any bytes decode,
// and reading line by line with line ends gives exactly the whole text.
#include "fuzztempfile.h"

#include <vellrt/vlfile.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzsupport::ScratchFile scratch(".txt");
    const vell::VLString path(scratch.write(data, size));

    vell::VLTextFile whole;
    if (whole.open(path) != VL_STATUS_SUCCESS)
        std::abort();
    const vell::VLString all = whole.readAll();
    if (!whole.atEnd() || all.length() != whole.size())
        std::abort();

    vell::VLTextFile byLine;
    if (byLine.open(path) != VL_STATUS_SUCCESS)
        std::abort();
    vell::VLString joined;
    vell::VLString line;
    int lines = 0;
    while (byLine.readLine(line, true)) {
        if (line.isEmpty() || ++lines > whole.size())
            std::abort(); // a line is never empty with its end kept, and reading always moves on
        joined += line;
    }
    if (joined != all)
        std::abort();
    vell::VLTextFile stripped;
    if (stripped.open(path) != VL_STATUS_SUCCESS)
        std::abort();
    while (stripped.readLine(line)) {
        if (line.find(u'\n') >= 0 || line.find(u'\r') >= 0)
            std::abort();
    }
    return 0;
}

// libFuzzer target for the text-file reader with byte-order-mark detection: any bytes decode,
// reading line by line with line ends gives exactly the whole text, and a file without a mark
// shows U+FFFD only where it wrote one (anything else is no UTF-8 and reads as Windows-1252).
#include "fuzztempfile.h"

#include <vellrt/vlfile.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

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

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool marked = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE")
                        || bytes.starts_with("\xFE\xFF");
    if (!marked && all.find(u'\xFFFD') >= 0 && bytes.find("\xEF\xBF\xBD") == std::string_view::npos)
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

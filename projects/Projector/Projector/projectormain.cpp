// The Projector program's entry.
#include "projectormain.h"

#include "commandline.h"

#include <cstdio>

namespace projector {

int projectorMain(int argc, char** argv)
{
    vell::VLString line;
    for (int i = 1; i < argc; ++i)
        line += vell::VLString(argv[i]) + vell::VLString(" ");
    const CommandLineOptions options = parseCommandLine(line);
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "Projector: %s\n", options.error.c_str());
        return 2;
    }
    std::fputs("Projector: the output window is not available in this build\n", stderr);
    return 1;
}

} // namespace projector

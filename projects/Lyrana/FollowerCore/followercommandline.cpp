/* Parsing of the follower programs' shared command line. */
#include "followercommandline.h"

#include <cstring>

namespace followercore {

// Reads the arguments in order, past the program name, and stops at the first bad one; what was
// read before it stays in the result beside the error.
FollowerCommandLine parseFollowerCommandLine(int argc, const char* const* argv)
{
    FollowerCommandLine options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            options.help = true;
        } else if (std::strcmp(argv[i], "--trace-state") == 0) {
            if (i + 1 >= argc) {
                options.error = "--trace-state needs a file";
                return options;
            }
            // Takes the next argument whatever it looks like: "--trace-state --help" names a file
            // "--help".
            options.tracePath = argv[++i];
        } else {
            options.error = std::string("unknown option ") + argv[i];
            return options;
        }
    }
    return options;
}

} // namespace followercore

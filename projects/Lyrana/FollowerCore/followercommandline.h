/* The command line the follower programs share: "--trace-state FILE" and "--help";
 * anything else is an error the program reports with its usage text. */
#ifndef FOLLOWERCORE_FOLLOWERCOMMANDLINE_H
#define FOLLOWERCORE_FOLLOWERCOMMANDLINE_H

#include <string>

namespace followercore {

struct FollowerCommandLine {
    bool help = false;
    std::string tracePath;
    std::string error;
};

FollowerCommandLine parseFollowerCommandLine(int argc, const char* const* argv);

} // namespace followercore

#endif

/* The monitor's command line:
 *   Beaconwatch [--port N] [HOST]
 *   Beaconwatch --help | -h
 * HOST is the discovery service to watch (this machine when left out); --port its
 * notification port (1-65535). Qt's own options (such as -platform) are taken out by the
 * application object before the line is read. Exit codes: 0 done or help shown; 2 a bad
 * command line. Any thread. */
#ifndef BEACONWATCH_COMMANDLINE_H
#define BEACONWATCH_COMMANDLINE_H

#include <vellrt/vlstring.h>

#include <string>
#include <vector>

namespace beaconwatch {

struct CommandLine {
    enum class Mode { Run, Help, BadOption };

    Mode mode = Mode::Run;
    vell::VLString host = "localhost";
    int port = 0; // set to the notification port by the parser
    std::string error; // for BadOption
};

// args[0] is the program name as it was started.
CommandLine parseCommandLine(const std::vector<std::string>& args);
// True when the line asks for help anywhere; checked before the application object exists,
// so that help needs no display.
bool asksForHelp(const std::vector<std::string>& args);
std::string usageText(const std::string& programName);

} // namespace beaconwatch

#endif

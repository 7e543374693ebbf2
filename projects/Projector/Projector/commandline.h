/* The Projector's command line, read by a pure function so every rule can be tested alone.
 *
 * The line is split into words at blanks, tabs and line breaks; words that are no option are
 * ignored (the windowing toolkit's own arguments among them). An option that takes a value
 * takes the next word; as the last word it is ignored.
 *
 *   --port N                 the command server's port: the leading decimal digits of N;
 *                            outside 1..65535 the line is refused with a message
 *   --listen ADDRESS         listen on this IPv4 address only (overrides the choice made by
 *                            --no-advertise); not a dotted quad: refused with a message
 *   --display N              the monitor, 1-based (no leading digits: none)
 *   --log FILE               trace every request and command into FILE
 *   --frame-times FILE       append the monotonic time of each frame painted to FILE
 *   --no-advertise           no discovery advert; listen on loopback only
 *   --close-on-disconnect    end when the last client has gone
 *   --no-save-position       --no-load-position
 *   --fullscreen             --no-fullscreen
 *   --rect T,L,B,R           top, left, bottom, right; kept only when it has exactly four parts
 *                            and bottom > top, right > left
 *   --help                   print the usage text and end
 *
 * Any thread; no state. */
#ifndef PROJECTOR_COMMANDLINE_H
#define PROJECTOR_COMMANDLINE_H

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

#include <optional>
#include <string>

namespace projector {

struct CommandLineOptions {
    std::optional<int> port;   // set by --port
    vell::VLString listenHost; // set by --listen; empty: chosen from the advertise switch
    bool listenGiven = false;
    int displayNumber = -1;    // 0-based
    vell::VLString logFile;    // empty: no trace
    vell::VLString frameTimesFile; // empty: none written
    bool advertise = true;
    bool closeOnDisconnect = false;
    bool savePosition = true;
    bool loadPosition = true;
    int fullScreenOverride = 0; // 1 --fullscreen, -1 --no-fullscreen, 0 the stored form
    std::optional<CRect> rect;  // left, top, right, bottom
    bool help = false;
    // Not empty: the line was refused; the program prints it and ends with status 2.
    std::string error;

    bool commandTrace() const noexcept { return !logFile.isEmpty(); }
};

// The whole command line as one text (the words after the program name, joined by blanks).
CommandLineOptions parseCommandLine(const vell::VLString& line);

// The usage text that --help prints.
std::string usageText();

} // namespace projector

#endif

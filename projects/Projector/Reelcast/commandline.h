/* Reelcast's command line: "--port N" (the leading decimal digits of N; it does not change
 * which Projectors Reelcast connects to) and "--help". Every other word is ignored, the
 * windowing toolkit's own arguments among them. Any thread; no state. */
#ifndef REELCAST_COMMANDLINE_H
#define REELCAST_COMMANDLINE_H

#include <QStringList>

#include <string>

namespace reelcast {

struct CommandLine {
    int port = 0;
    bool help = false;
};

// The words after the program name.
CommandLine parseCommandLine(const QStringList& words);
std::string usageText();

} // namespace reelcast

#endif

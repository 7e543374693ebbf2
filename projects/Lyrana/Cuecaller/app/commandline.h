/* The leader program's command line and the paths a second start hands over. Any thread. */
#ifndef CUECALLER_APP_COMMANDLINE_H
#define CUECALLER_APP_COMMANDLINE_H

#include <vellrt/vlstring.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace cuecaller {

struct LeaderCommandLine {
    bool help = false;
    // Off: the follower server listens on loopback only and sends no discovery advert.
    bool advertise = true;
    // The song set files and other words, in order.
    QStringList files;
    // Not empty for an option the program does not know.
    QString error;
};

LeaderCommandLine parseLeaderCommandLine(const QStringList& arguments);
const char* leaderUsageText();

// The longest path a hand-over takes, in UTF-8 bytes (the system's path limit).
inline constexpr int kMaxHandedOverPathBytes = 4096;

/* The song set files a second start handed over, in order: the whole command line when it
 * names an existing file, otherwise each argument that does. Relative paths are taken from the
 * second start's working folder, and every path is made clean. A path that is empty, longer
 * than the limit, not valid text (undecodable bytes or a NUL) or no existing file is dropped.
 * isFile: whether a clean absolute path names an existing file. */
std::vector<vell::VLString> handedOverPaths(const QString& workingDir, const QStringList& arguments,
                                            const std::function<bool(const QString&)>& isFile);

} // namespace cuecaller

#endif

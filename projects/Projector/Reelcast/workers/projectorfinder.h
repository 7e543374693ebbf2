/* Finding the Projectors of this desktop, and starting one when none runs.
 *
 * Running Projectors are read from their instance registry (one entry per instance, with its
 * port and process id), not found by asking every window. When none runs, the Projector
 * program is looked for beside Reelcast's own executable, then in the install folder (never
 * in the current folder), and started with "--close-on-disconnect --no-advertise", its window's
 * rectangle when one is given (beside Reelcast's window), and no port: it takes the next instance number and with it the next instance port, which is read
 * from the registry entry of the very process that was started. Connecting to it is retried
 * with a growing pause for about five seconds, since a Projector that has just started is
 * not listening yet.
 *
 * Threads: the functions below block (they are run through OffThread); none touches a window. */
#ifndef REELCAST_PROJECTORFINDER_H
#define REELCAST_PROJECTORFINDER_H

#include <Projector/workers/instanceregistry.h>

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace reelcast {

inline constexpr const char* kProjectorProgram = "Projector";
inline constexpr int kStartConnectWindowMs = 5000;
inline constexpr int kStartedEndWaitMs = 5000;
inline constexpr int kStartedTerminateWaitMs = 10000;

// Every running Projector's port, by instance number.
std::vector<int> runningProjectorPorts(const vell::VLString& instanceBase);

// The Projector program in the first of folders that holds it as an executable file; empty
// when none does. Empty folders are skipped.
vell::VLString findProjectorProgram(const std::vector<vell::VLString>& folders);

// The arguments a Projector started by Reelcast gets; rect (when given) is the window's, as
// "--rect T,L,B,R". The Projector reads no sign, so a rectangle left of or above the
// primary monitor's origin is left out, and the Projector opens where it would.
vell::VLStringArray projectorArguments(const std::optional<CRect>& rect = std::nullopt);

// The port the first instance of a new Projector takes when none runs.
int firstInstancePort();

/* Waits (up to windowMs from now) for the registry entry of process pid, then tries connect
 * on its port with pauses of 50 ms doubling up to 800 ms until it succeeds or the time is
 * up. stillRunning (when given) ends the wait early when it turns false (the process has
 * gone, or the wait is no longer wanted). Returns the port connected to, 0 when none. */
int connectToStarted(const vell::VLString& instanceBase, int64_t pid, const std::function<bool(int port)>& connect,
                     const std::function<bool()>& stillRunning, int windowMs = kStartConnectWindowMs);

} // namespace reelcast

#endif

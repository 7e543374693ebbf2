// The running Projectors from their registry, the program's place, and a started one's port.
#include "projectorfinder.h"

#include <Beamcore/projectorprotocol.h>
#include <vellrt/vlfile.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace reelcast {

using vell::VLString;

std::vector<int> runningProjectorPorts(const VLString& instanceBase)
{
    std::vector<int> ports;
    for (const projector::RunningInstance& entry : projector::InstanceRegistry::listRunning(instanceBase))
        ports.push_back(entry.port);
    return ports;
}

// The order of folders is the order of preference: the first match wins, and an empty string means
// none of them holds the program.
VLString findProjectorProgram(const std::vector<VLString>& folders)
{
    for (const VLString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const VLString path = vell::VLFilename::concatPaths(folder, VLString(kProjectorProgram));
        // The execute permission alone would not do, since a folder that can be entered passes
        // that check too.
        if (vell::VLFileInfo::isFile(path) && ::access(path.toUtf8().c_str(), X_OK) == 0)
            return path;
    }
    return VLString();
}

vell::VLStringArray projectorArguments(const std::optional<CRect>& rect)
{
    vell::VLStringArray arguments;
    arguments.add(VLString("--close-on-disconnect"));
    arguments.add(VLString("--no-advertise"));
    // A rectangle starting left of or above zero is left out, so the Projector gets no --rect at
    // all.
    if (rect && rect->left >= 0 && rect->top >= 0) {
        arguments.add(VLString("--rect"));
        // The order is top, left, bottom, right: left 10, top 20, right 650, bottom 500 gives
        // "20,10,500,650".
        arguments.add(VLString::format("%d,%d,%d,%d", int(rect->top), int(rect->left), int(rect->bottom),
                                       int(rect->right)));
    }
    return arguments;
}

int firstInstancePort() { return int(beamcore::kProjectorPort); }

// Returns the port once connect accepts it, or 0 on giving up. At least one attempt is made, even
// with a window of 0.
int connectToStarted(const VLString& instanceBase, int64_t pid, const std::function<bool(int port)>& connect,
                     const std::function<bool()>& stillRunning, int windowMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(windowMs);
    std::chrono::milliseconds pause(50);
    int port = 0;
    while (true) {
        if (port == 0) {
            for (const projector::RunningInstance& entry : projector::InstanceRegistry::listRunning(instanceBase)) {
                // Matching the process id keeps another Projector under the same base from being
                // taken for the started one.
                if (entry.pid == pid)
                    port = entry.port;
            }
        }
        // A published port may not be listening yet, so a refused connect is retried with the port
        // already found.
        if (port != 0 && connect(port))
            return port;
        // Gives up early when the next pause would overrun the window: with 1000 ms and quick
        // attempts, after 50 + 100 + 200 + 400 = 750 ms, as 800 more would not fit.
        if (Clock::now() + pause > end || (stillRunning && !stillRunning()))
            return 0;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(800));
    }
}

} // namespace reelcast

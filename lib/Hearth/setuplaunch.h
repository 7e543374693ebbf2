/* Starting the product's setup program and waiting until it is done. Called on the thread
 * that may block (the setup can run for minutes); any thread. */
#ifndef HEARTH_SETUPLAUNCH_H
#define HEARTH_SETUPLAUNCH_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <functional>
#include <sys/types.h>

namespace util {

class VLSetupLaunch {
public:
    // Reads the process id that a running setup program records ("setuppid"); 0 when none.
    using SetupPidReader = std::function<int64_t()>;

    static constexpr int kChildPollMs = 100;
    static constexpr int kHandOverPollMs = 500;

    /* Starts setupProgram with callerPath as its one argument (an argument array: blanks and
     * quotes in either path need no quoting) and waits until it has ended.
     * A setup program may hand its work to a second process of itself (one restarted with more
     * rights) that records its id through readSetupPid; while that id names a live process
     * whose executable is setupProgram, the wait goes on in kHandOverPollMs steps. An id left
     * behind by an earlier run, or one that the system has since given to another program, is
     * ignored, so the caller never waits on an unrelated process.
     * Returns 0 once the setup is done, or the reason it could not start (ENOENT, EACCES ...). */
    static vl_status run(const vell::VLString& setupProgram, const vell::VLString& callerPath,
                         const SetupPidReader& readSetupPid);

    // True when pid is a live process running the executable at programPath.
    static bool isProcessOf(pid_t pid, const vell::VLString& programPath);
};

} // namespace util

#endif

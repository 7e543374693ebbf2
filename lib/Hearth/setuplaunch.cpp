// Launch of the setup program and the wait for it, including a hand-over to a second process.
#include <Hearth/setuplaunch.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>
#include <vellrt/vlthread.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace util {

using vell::VLProcess;
using vell::VLString;

namespace {

// The path with links resolved, so that it compares with /proc/<pid>/exe; the path itself
// when it cannot be resolved.
VLString resolvedPath(const VLString& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.toUtf8().c_str(), buffer))
        return VLString(std::string(buffer));
    return path;
}

void sleepMs(int ms)
{
    vell::VLThread::sleep(ms);
}

} // namespace

bool VLSetupLaunch::isProcessOf(pid_t pid, const VLString& programPath)
{
    if (pid <= 0 || !VLProcess::isRunning(pid))
        return false;
    const VLString executable = VLProcess::getExecutablePath(pid);
    return !executable.isEmpty() && executable == resolvedPath(programPath);
}

vl_status VLSetupLaunch::run(const VLString& setupProgram, const VLString& callerPath,
                             const SetupPidReader& readSetupPid)
{
    if (setupProgram.isEmpty())
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
    if (!vell::VLFileInfo::isFile(setupProgram))
        return vl_status_setLastError(VL_STATUS_NOT_FOUND);

    VLProcess child;
    vell::VLStringArray arguments;
    arguments.add(callerPath);
    const vl_status started = child.start(setupProgram, arguments);
    if (started != VL_STATUS_SUCCESS)
        return vl_status_setLastError(started);

    bool childEnded = false;
    for (;;) {
        if (!childEnded)
            childEnded = child.wait(kChildPollMs) == VL_STATUS_SUCCESS;
        // A recorded id counts only when it is another live process of the setup program.
        const int64_t recorded = readSetupPid ? readSetupPid() : 0;
        const bool handedOver = recorded > 0 && recorded <= INT_MAX &&
                                static_cast<pid_t>(recorded) != child.pid() &&
                                isProcessOf(static_cast<pid_t>(recorded), setupProgram);
        if (childEnded && !handedOver)
            break;
        if (childEnded)
            sleepMs(kHandOverPollMs);
    }
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

} // namespace util

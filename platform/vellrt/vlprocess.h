/* Child processes started with an argument array (never through a shell), waited for with a
 * time limit, and questions about other processes by pid.
 * A VLProcess object belongs to the thread that started it. */
#ifndef VELLRT_VLPROCESS_H
#define VELLRT_VLPROCESS_H

#include <Basalt/vl_status.h>
#include <vellrt/vlobject.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <sys/types.h>

namespace vell {

class VLProcess {
public:
    VLProcess() = default;
    VLProcess(const VLProcess&) = delete;
    VLProcess& operator=(const VLProcess&) = delete;
    // Does not end the child; a child that was never waited for is left to run on.
    ~VLProcess();

    // Starts program (a path; a bare name is looked up in PATH) with the arguments as given,
    // each one argument whatever blanks or quotes it holds. workingDir empty: the caller's.
    // errno of the failed start (ENOENT for a missing program) when it cannot start.
    vl_status start(const VLString& program, const VLStringArray& arguments,
                    const VLString& workingDir = VLString());
    // Waits until the child has ended, at most timeoutMs (kWaitForever: no limit).
    // VL_STATUS_TIMEOUT while it still runs; VL_STATUS_NOT_STARTED without a child.
    vl_status wait(int32_t timeoutMs = kWaitForever);
    // Asks the child to end (SIGTERM), or ends it (SIGKILL) when force is set.
    vl_status terminate(bool force = false);
    bool isRunning();
    // The exit code once ended; 128 + signal number when a signal ended it; -1 before.
    int exitCode() const noexcept { return m_exitCode; }
    pid_t pid() const noexcept { return m_pid; }

    // Starts and waits in one call; the exit code goes to exitCode.
    static vl_status run(const VLString& program, const VLStringArray& arguments,
                         int32_t timeoutMs, int& exitCode);
    static bool isRunning(pid_t pid);
    // The executable of a running process (from /proc/<pid>/exe); empty when not readable.
    static VLString getExecutablePath(pid_t pid);
    static pid_t currentPid();

private:
    bool reap(bool block);

    pid_t m_pid = -1;
    bool m_ended = true;
    int m_exitCode = -1;
};

} // namespace vell

#endif

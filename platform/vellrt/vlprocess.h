/* Child processes started with an argument array (never through a shell), waited for with a
 * time limit, and questions about other processes by pid. Every program the suite starts is
 * started by spawnProgram, with standard streams that cannot hold or end it (vlchildstreams.h)
 * and no other descriptor of the parent.
 * A VLProcess object belongs to the thread that started it. */
#ifndef VELLRT_VLPROCESS_H
#define VELLRT_VLPROCESS_H

#include <Basalt/vl_status.h>
#include <vellrt/vlchildstreams.h>
#include <vellrt/vlobject.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <sys/types.h>

#include <string>
#include <vector>

namespace vell {

/* Starts program (a path; a bare name is looked up in PATH) with the arguments (argv[1] on)
 * and streams[0..2] as its standard input, output and error; it inherits no other descriptor
 * of this process, and starts with no signal blocked and every signal at its default handling,
 * whatever this process blocks or ignores, as a shell starts a program. workingDir empty: the caller's.
 * errno of the failed start (ENOENT for a missing program) when it cannot start. */
vl_status spawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const int streams[3], pid_t& pid, const std::string& workingDir = std::string());

/* Starts program (a path; a bare name is looked up in PATH) with the arguments (argv[1] on) as
 * none of this process's: not its child (nobody here waits for it, and it never stays behind as
 * a zombie), in a session of its own (a terminal's hang-up or Ctrl+C does not reach it), with its
 * standard streams on /dev/null (no pipe whose reader ends with this process, no terminal), no
 * other descriptor of this process, no signal blocked and every signal at its default handling.
 * So it outlives this process, and nothing this process leaves behind ends it: what the desktop
 * opens for a link or a file. Returns once the program runs; errno of the failed start (ENOENT
 * for a missing program) when it cannot start. Any thread. */
vl_status spawnDetached(const std::string& program, const std::vector<std::string>& arguments);

class VLProcess {
public:
    VLProcess() = default;
    VLProcess(const VLProcess&) = delete;
    VLProcess& operator=(const VLProcess&) = delete;
    // Does not end the child; a child that was never waited for is left to run on.
    ~VLProcess();

    // Starts program (a path; a bare name is looked up in PATH) with the arguments as given,
    // each one argument whatever blanks or quotes it holds, standard input /dev/null and its
    // output and errors as output says (see vlchildstreams.h). workingDir empty: the caller's.
    // errno of the failed start (ENOENT for a missing program) when it cannot start.
    vl_status start(const VLString& program, const VLStringArray& arguments,
                    const VLString& workingDir = VLString(), ChildOutput output = ChildOutput::log);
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

/* Runs another program (systemctl) with an argument array, no shell, and collects its
 * standard output and standard error (which says why it failed). Private to the service control and service host. Any thread. */
#ifndef HEARTH_INTERNAL_COMMANDRUNNER_H
#define HEARTH_INTERNAL_COMMANDRUNNER_H

#include <Basalt/vl_status.h>

#include <string>
#include <vector>

namespace util::internal {

struct CommandResult {
    vl_status status = VL_STATUS_OPERATION_FAILED; // 0 only when the program ran and exited 0
    int exitCode = -1;                             // -1 when it did not start or did not exit
    int startError = 0;                            // errno when it could not be started
    int signal = 0;                                // the signal it died on, 0 when none
    std::string output;                            // standard output, capped at kMaxOutputBytes
    std::string errorOutput;                       // standard error, capped at kMaxErrorBytes
};

inline constexpr size_t kMaxOutputBytes = 256 * 1024;
inline constexpr size_t kMaxErrorBytes = 4 * 1024;

/* Starts `program` (an absolute path: never looked up in PATH) with `arguments` (argv[1..]),
 * standard input from /dev/null, and waits for its exit, not for the end of its output: what it
 * wrote until it exited is collected, and a helper it left holding its streams holds nothing
 * here. A program that cannot be started, exits non-zero, dies on a signal or has not exited
 * within timeoutMs (it is then killed) gives VL_STATUS_OPERATION_FAILED, or VL_STATUS_TIMEOUT
 * for the time limit. */
CommandResult runCommand(const std::string& program, const std::vector<std::string>& arguments,
                         int timeoutMs);

/* Why a command that did not succeed failed, in words for a console: "systemctl enable failed
 * (exit status 1): <its first error line>", "... was not found", "... did not finish within
 * 30 s". `what` names the command ("systemctl enable"). */
std::string describeFailure(const std::string& what, const std::string& program, const CommandResult& result,
                            int timeoutMs);

} // namespace util::internal

#endif

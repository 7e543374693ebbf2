/* Runs another program (systemctl) with an argument array, no shell, and collects its
 * standard output. Private to the service control and service host. Any thread. */
#ifndef HEARTH_INTERNAL_COMMANDRUNNER_H
#define HEARTH_INTERNAL_COMMANDRUNNER_H

#include <Basalt/vl_status.h>

#include <string>
#include <vector>

namespace util::internal {

struct CommandResult {
    vl_status status = VL_STATUS_OPERATION_FAILED; // 0 only when the program ran and exited 0
    int exitCode = -1;                             // -1 when it did not start or did not exit
    std::string output;                            // standard output, capped at kMaxOutputBytes
};

inline constexpr size_t kMaxOutputBytes = 256 * 1024;

/* Starts `program` (an absolute path: never looked up in PATH) with `arguments` (argv[1..]),
 * standard input from /dev/null, standard error discarded. A program that cannot be started,
 * exits non-zero, dies on a signal or outlives timeoutMs (it is then killed) gives
 * VL_STATUS_OPERATION_FAILED, or VL_STATUS_TIMEOUT for the time limit. */
CommandResult runCommand(const std::string& program, const std::vector<std::string>& arguments,
                         int timeoutMs);

} // namespace util::internal

#endif

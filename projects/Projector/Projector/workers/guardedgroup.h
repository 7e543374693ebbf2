/* GuardedGroup: a child program run in a process group of its own that never outlives this
 * process. The office suite's converter forks helpers of its own, so ending the converter
 * alone would leave them running; and a Projector killed outright (SIGKILL) cannot end
 * anything itself.
 *
 * So the group's leader is a small guard forked from this process that never runs anything
 * but waiting: it asks the kernel for a signal when the thread that started it dies
 * (PR_SET_PDEATHSIG, which posix_spawn cannot set), forks the program into its group, and
 * ends the whole group (itself too) when that signal, or SIGTERM, SIGINT or SIGHUP, comes.
 * Otherwise it ends when the program does, with the program's exit code (128 + the signal
 * number when a signal ended it). The guard keeps no descriptor of this process; the program
 * gets the streams every child of the suite gets (vell::ChildStreams): nothing as standard input,
 * and its output and errors as lines of this process's standard error, which it never waits for.
 * The guard is forked rather than spawned (vell::spawnProgram) for the parent-death signal.
 *
 * Threads: one thread starts, collects and ends a group, and it must live as long as the
 * group runs (the parent-death signal follows the starting thread): the window thread. */
#ifndef PROJECTOR_GUARDEDGROUP_H
#define PROJECTOR_GUARDEDGROUP_H

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace projector {

class GuardedGroup {
public:
    GuardedGroup() = default;
    GuardedGroup(const GuardedGroup&) = delete;
    GuardedGroup& operator=(const GuardedGroup&) = delete;
    // Ends the group when it still runs.
    ~GuardedGroup();

    /* Starts program (a path) with the arguments and the whole environment given ("NAME=value"
     * each). False, with errno set, when it cannot start; a program that cannot be run makes
     * the group end with 127. */
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment);
    // A descriptor that becomes readable once the guard has ended (-1 when none runs).
    int endedFd() const noexcept { return m_pidFd; }
    // The guard's process id, which is also the group's (0 when none runs).
    pid_t leader() const noexcept { return m_leader; }
    bool running() const noexcept { return m_leader > 0; }

    /* Once endedFd is readable: ends whatever the program left running in its group and
     * returns its exit code; nothing while the guard still runs. */
    std::optional<int> collect();
    // Ends the whole group at once and reaps the guard.
    void end();

private:
    // Waits for the guard (killed or ended) and forgets it.
    void reap();

    pid_t m_leader = 0;
    int m_pidFd = -1;
    int m_exitCode = -1;
};

} // namespace projector

#endif

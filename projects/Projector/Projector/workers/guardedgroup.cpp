// A child program in a process group whose guard ends the group when this process dies.
#include "guardedgroup.h"

#include <vellrt/vlchildstreams.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace projector {

namespace {

constexpr int kSignalsThatEndTheGroup[] = {SIGTERM, SIGINT, SIGHUP};
// Sent to the guard by the kernel when the thread that started it dies.
constexpr int kParentDeathSignal = SIGTERM;

// Everything from here to start() runs in the forked guard or program: copies of a process
// with many threads, in which another thread may have held a lock at the fork. So only system
// calls, on what was prepared before the fork, and no return to the caller's code.

// In the guard: whatever asks it to end takes its whole group, itself included.
void endWholeGroup(int) { ::kill(0, SIGKILL); }

void setHandler(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

[[noreturn]] void runProgram(const char* program, char* const* argv, char* const* envp)
{
    // As any program started from a shell: signals as the system sets them.
    for (const int signal : kSignalsThatEndTheGroup)
        setHandler(signal, SIG_DFL);
    setHandler(SIGPIPE, SIG_DFL);
    ::execve(program, argv, envp);
    ::_exit(127);
}

[[noreturn]] void runGuard(pid_t parent, const int streams[3], const char* program, char* const* argv,
                           char* const* envp)
{
    ::setpgid(0, 0);
    for (const int signal : kSignalsThatEndTheGroup)
        setHandler(signal, endWholeGroup);
    setHandler(SIGCHLD, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::prctl(PR_SET_PDEATHSIG, kParentDeathSignal);
    // A parent that died before the request sends no signal: its child has another parent now.
    if (::getppid() != parent)
        endWholeGroup(0);
    // The streams every child of the suite gets (never the Projector's own, which a full socket
    // or a gone reader may hold or end). Nothing else of the Projector's stays: a connection the
    // Projector closes must not stay open here while a conversion runs.
    for (int stream = 0; stream < 3; ++stream)
        ::dup2(streams[stream], stream);
    if (::close_range(3, ~0U, 0) != 0) {
        for (int fd = 3; fd < 65536; ++fd)
            ::close(fd);
    }
    const pid_t child = ::_Fork();
    if (child == 0)
        runProgram(program, argv, envp);
    if (child < 0)
        ::_exit(126);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            ::_exit(126);
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

GuardedGroup::~GuardedGroup() { end(); }

bool GuardedGroup::start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment)
{
    end();
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envStrings = environment;
    const std::vector<char*> argv = pointersTo(argvStrings);
    const std::vector<char*> envp = pointersTo(envStrings);
    const vell::ChildStreams streams(vell::ChildOutput::log, program.substr(program.rfind('/') + 1));
    if (!streams.valid())
        return false;
    const int fds[3] = {streams.fd(0), streams.fd(1), streams.fd(2)};
    const pid_t parent = ::getpid();
    // _Fork runs no fork handlers: the child only makes system calls (see above).
    const pid_t pid = ::_Fork();
    if (pid == 0)
        runGuard(parent, fds, program.c_str(), argv.data(), envp.data());
    const int forkError = errno;
    if (pid < 0) {
        errno = forkError;
        return false;
    }
    // Here too, so the group exists for kill() whichever of the two runs first.
    ::setpgid(pid, pid);
    m_leader = pid;
    // The system call itself: this C library's header declares pidfd_open without C linkage.
    m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (m_pidFd < 0) {
        const int error = errno;
        end();
        errno = error;
        return false;
    }
    return true;
}

std::optional<int> GuardedGroup::collect()
{
    if (m_leader <= 0)
        return std::nullopt;
    siginfo_t info{};
    // WNOWAIT: the guard stays unreaped, so its id still names its group for the kill below.
    if (::waitid(P_PID, id_t(m_leader), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
        return std::nullopt;
    // The program may have left helpers running in its group.
    ::kill(-m_leader, SIGKILL);
    reap();
    return m_exitCode;
}

void GuardedGroup::end()
{
    if (m_leader > 0) {
        ::kill(-m_leader, SIGKILL);
        reap();
    }
}

void GuardedGroup::reap()
{
    int status = 0;
    pid_t reaped = 0;
    do
        reaped = ::waitpid(m_leader, &status, 0);
    while (reaped < 0 && errno == EINTR);
    if (reaped == m_leader)
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    else
        m_exitCode = -1;
    if (m_pidFd >= 0)
        ::close(m_pidFd);
    m_pidFd = -1;
    m_leader = 0;
}

} // namespace projector

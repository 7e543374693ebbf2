// Child processes through posix_spawn with argument arrays and streams of their own; waits in
// short steps so a time limit holds without signals.
#include "vlprocess.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <limits.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vell {

VLProcess::~VLProcess()
{
    if (!m_ended)
        reap(false); // collect an already ended child; a running one is left alone
}

vl_status spawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const int streams[3], pid_t& pid, const std::string& workingDir)
{
    if (program.empty())
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
    std::vector<std::string> narrow{program};
    narrow.insert(narrow.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : narrow)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int stream = 0; stream < 3; ++stream)
        posix_spawn_file_actions_adddup2(&actions, streams[stream], stream);
    // Whatever a library or another thread opened without close-on-exec (a connection, a lock
    // file, the write end of another child's pipe) stays with this process, out of the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

    // Whatever this process blocks (the service host blocks its stop signals) or ignores (a
    // launcher such as nohup or a session manager may have left SIGTERM, SIGQUIT or SIGPIPE
    // ignored) must not pass on: a converter that ignores SIGTERM could not be stopped. The child
    // starts as a shell starts a program, with no signal blocked and every one at its default
    // handling (a caught one has it anyway after exec; an ignored one would stay ignored).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t every;
    sigfillset(&every);
    posix_spawnattr_setsigdefault(&attributes, &every);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const int result = program.find('/') == std::string::npos
                           ? ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                           : ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return vl_status_setLastError(static_cast<vl_status>(result));
}

namespace {

// The file that PATH names for program (an executable one), or program itself when it holds a
// '/'; empty when none is found.
std::string lookUpProgram(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    const std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    for (;;) {
        const size_t end = folders.find(':', begin);
        std::string folder = folders.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + program;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            return std::string();
        begin = end + 1;
    }
}

// From here to the exec the code runs in processes forked from one with many threads, in which
// another thread may have held a lock at the fork: system calls only, on what was made before.

[[noreturn]] void execDetached(const char* path, char* const* argv, char* const* envp, int null, int error)
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (signalNumber != SIGKILL && signalNumber != SIGSTOP)
            ::sigaction(signalNumber, &fallback, nullptr);
    }
    for (int stream = 0; stream < 3; ++stream)
        ::dup2(null, stream);
    // Every other descriptor goes at the exec; the one that reports a failed exec stays until then.
    if (::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = STDERR_FILENO + 1; fd < 65536; ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    ::execve(path, argv, envp);
    const int failure = errno;
    [[maybe_unused]] const ssize_t written = ::write(error, &failure, sizeof failure);
    ::_exit(127);
}

} // namespace

vl_status spawnDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
    const std::string path = lookUpProgram(program);
    if (path.empty())
        return vl_status_setLastError(static_cast<vl_status>(ENOENT));
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int error[2] = {-1, -1};
    if (null < 0 || ::pipe2(error, O_CLOEXEC) != 0) {
        const int failure = errno;
        if (null >= 0)
            ::close(null);
        return vl_status_setLastError(static_cast<vl_status>(failure));
    }
    // Two forks: the first child starts the session and the program, and ends at once, so the
    // program is left to the system (init) to wait for. _Fork runs no fork handlers.
    const pid_t first = ::_Fork();
    if (first == 0) {
        ::setsid();
        const pid_t second = ::_Fork();
        if (second == 0)
            execDetached(path.c_str(), argv.data(), environ, null, error[1]);
        if (second < 0) {
            const int failure = errno;
            [[maybe_unused]] const ssize_t written = ::write(error[1], &failure, sizeof failure);
        }
        ::_exit(0);
    }
    int failure = first < 0 ? errno : 0;
    ::close(error[1]);
    ::close(null);
    if (first > 0) {
        while (::waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
        }
        // Nothing comes once the program runs: the exec closed the last writing end.
        int reported = 0;
        ssize_t count;
        while ((count = ::read(error[0], &reported, sizeof reported)) < 0 && errno == EINTR) {
        }
        if (count == static_cast<ssize_t>(sizeof reported))
            failure = reported;
    }
    ::close(error[0]);
    return vl_status_setLastError(static_cast<vl_status>(failure));
}

vl_status VLProcess::start(const VLString& program, const VLStringArray& arguments,
                           const VLString& workingDir, ChildOutput output)
{
    if (!m_ended)
        return vl_status_setLastError(VL_STATUS_ALREADY_STARTED);
    const std::string path = program.toUtf8();
    if (path.empty())
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
    std::vector<std::string> narrow;
    for (int i = 0; i < arguments.size(); ++i)
        narrow.push_back(arguments[i].toUtf8());
    const ChildStreams streams(output, path.substr(path.rfind('/') + 1));
    if (!streams.valid())
        return vl_status_setLastError(static_cast<vl_status>(errno));
    const int fds[3] = {streams.fd(0), streams.fd(1), streams.fd(2)};
    pid_t pid = -1;
    const vl_status result = spawnProgram(path, narrow, fds, pid, workingDir.toUtf8());
    if (result != VL_STATUS_SUCCESS)
        return result;
    m_pid = pid;
    m_ended = false;
    m_exitCode = -1;
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

bool VLProcess::reap(bool block)
{
    if (m_ended)
        return true;
    int status = 0;
    pid_t result;
    do
        result = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result == 0)
        return false;
    m_ended = true;
    if (result < 0)
        m_exitCode = -1; // reaped elsewhere
    else if (WIFEXITED(status))
        m_exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        m_exitCode = 128 + WTERMSIG(status);
    return true;
}

vl_status VLProcess::wait(int32_t timeoutMs)
{
    if (m_pid < 0)
        return vl_status_setLastError(VL_STATUS_NOT_STARTED);
    if (timeoutMs < 0)
    {
        reap(true);
        return vl_status_setLastError(VL_STATUS_SUCCESS);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto step = std::chrono::milliseconds(1);
    while (!reap(false))
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return vl_status_setLastError(VL_STATUS_TIMEOUT);
        std::this_thread::sleep_for(step);
        if (step < std::chrono::milliseconds(20))
            step *= 2;
    }
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

vl_status VLProcess::terminate(bool force)
{
    if (m_pid < 0 || m_ended)
        return vl_status_setLastError(VL_STATUS_NOT_STARTED);
    if (::kill(m_pid, force ? SIGKILL : SIGTERM) != 0)
        return vl_status_setLastError(static_cast<vl_status>(errno));
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

bool VLProcess::isRunning() { return m_pid >= 0 && !reap(false); }

vl_status VLProcess::run(const VLString& program, const VLStringArray& arguments,
                         int32_t timeoutMs, int& exitCode)
{
    VLProcess process;
    vl_status status = process.start(program, arguments);
    if (status != VL_STATUS_SUCCESS)
        return status;
    status = process.wait(timeoutMs);
    exitCode = process.exitCode();
    return status;
}

bool VLProcess::isRunning(pid_t pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

VLString VLProcess::getExecutablePath(pid_t pid)
{
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[PATH_MAX];
    ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0)
        return VLString();
    return VLString::fromUtf8(buffer, static_cast<size_t>(length));
}

pid_t VLProcess::currentPid() { return ::getpid(); }

} // namespace vell

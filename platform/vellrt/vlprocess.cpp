// Child processes through posix_spawn with argument arrays; waits in short steps so a time
// limit holds without signals.
#include "vlprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <limits.h>
#include <spawn.h>
#include <string>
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

vl_status VLProcess::start(const VLString& program, const VLStringArray& arguments,
                           const VLString& workingDir)
{
    if (!m_ended)
        return vl_status_setLastError(VL_STATUS_ALREADY_STARTED);
    std::string path = program.toUtf8();
    if (path.empty())
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
    std::vector<std::string> narrow;
    narrow.push_back(path);
    for (int i = 0; i < arguments.size(); ++i)
        narrow.push_back(arguments[i].toUtf8());
    std::vector<char*> argv;
    for (auto& argument : narrow)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string folder = workingDir.toUtf8();
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
#endif
    pid_t pid = -1;
    int result = path.find('/') == std::string::npos
                     ? ::posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ)
                     : ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return vl_status_setLastError(static_cast<vl_status>(result));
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

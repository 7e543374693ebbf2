// Child processes: arguments passed whole, exit codes, time-limited waits, and a start as a
// shell gives it whatever this process blocks, ignores or has as its standard input.
#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>

#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

using namespace vell;

TEST(VLProcess, ArgumentsWithBlanksAndQuotesArriveWhole)
{
    ScopedTempFolder temp("vlprocess");
    ASSERT_TRUE(temp.made());
    VLString out = temp.path("args.txt");
    VLStringArray arguments{"-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0\"",
                            out, "two words", "it's \"quoted\"", "$HOME;rm -rf /", ""};
    VLProcess process;
    ASSERT_EQ(process.start("/bin/sh", arguments), VL_STATUS_SUCCESS);
    ASSERT_EQ(process.wait(30000), VL_STATUS_SUCCESS);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(readFileBytes(out), "[two words][it's \"quoted\"][$HOME;rm -rf /][]");
}

TEST(VLProcess, ExitCodesAndTimeLimitedWaits)
{
    int exitCode = -1;
    ASSERT_EQ(VLProcess::run("sh", {"-c", "exit 3"}, 30000, exitCode), VL_STATUS_SUCCESS);
    EXPECT_EQ(exitCode, 3);

    VLProcess sleeper;
    ASSERT_EQ(sleeper.start("/bin/sleep", {"30"}), VL_STATUS_SUCCESS);
    EXPECT_EQ(sleeper.wait(50), VL_STATUS_TIMEOUT);
    EXPECT_TRUE(sleeper.isRunning());
    EXPECT_TRUE(VLProcess::isRunning(sleeper.pid()));
    EXPECT_TRUE(VLProcess::getExecutablePath(sleeper.pid()).endsWith("sleep"));
    ASSERT_EQ(sleeper.terminate(), VL_STATUS_SUCCESS);
    ASSERT_EQ(sleeper.wait(30000), VL_STATUS_SUCCESS);
    EXPECT_EQ(sleeper.exitCode(), 128 + 15);
    EXPECT_FALSE(sleeper.isRunning());

    VLProcess missing;
    EXPECT_EQ(missing.start("/nonexistent/program", {}), static_cast<vl_status>(ENOENT));
    EXPECT_EQ(missing.wait(0), VL_STATUS_NOT_STARTED);
    EXPECT_EQ(VLProcess::getExecutablePath(VLProcess::currentPid()), VLFilename::getProgramPath());
}

namespace {

// A "SigXxx:" mask of /proc/<pid>/status, of the standard signals 1 to 31 (the C library's
// spawn keeps its own internal ones, 32 and 33, to itself); ~0 when it cannot be read.
unsigned long long signalMask(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtoull(line.c_str() + field.size() + 1, nullptr, 16) & 0x7fffffffULL;
    }
    return ~0ULL;
}

std::string linkOf(const std::string& path)
{
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

// Signals ignored and blocked, and a pipe as standard input, for the scope: as a launcher
// (nohup, a session manager, a shell's background job) leaves them to a program.
class LauncherState {
public:
    LauncherState()
    {
        for (const int signalNumber : kIgnored) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(signalNumber, &ignore, &m_old[signalNumber]);
        }
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigaddset(&blocked, SIGUSR1);
        ::pthread_sigmask(SIG_BLOCK, &blocked, &m_oldMask);
        m_input = ::dup(STDIN_FILENO);
        if (::pipe(m_pipe) == 0)
            ::dup2(m_pipe[0], STDIN_FILENO);
    }
    ~LauncherState()
    {
        ::dup2(m_input, STDIN_FILENO);
        for (const int fd : {m_input, m_pipe[0], m_pipe[1]})
            ::close(fd);
        ::pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
        for (const int signalNumber : kIgnored)
            ::sigaction(signalNumber, &m_old[signalNumber], nullptr);
    }
    LauncherState(const LauncherState&) = delete;
    LauncherState& operator=(const LauncherState&) = delete;

    static constexpr int kIgnored[] = {SIGQUIT, SIGTERM, SIGPIPE, SIGUSR2, SIGHUP};

private:
    struct sigaction m_old[NSIG] {};
    sigset_t m_oldMask {};
    int m_input = -1;
    int m_pipe[2] = {-1, -1};
};

} // namespace

TEST(VLProcess, AChildStartsWithDefaultSignalsNoMaskAndNothingAsItsInput)
{
    VLProcess child;
    {
        const LauncherState launcher;
        // The test's own state is as a launcher left it, so that the check can fail.
        ASSERT_NE(signalMask(::getpid(), "SigIgn") & (1ULL << (SIGQUIT - 1)), 0u);
        ASSERT_NE(linkOf("/proc/self/fd/0"), "/dev/null");
        ASSERT_EQ(child.start("/bin/sleep", {"30"}), VL_STATUS_SUCCESS);
    }
    // sleep changes none of them itself; the kernel shows them once it has been executed.
    const std::string exe = "/proc/" + std::to_string(child.pid()) + "/exe";
    for (int i = 0; i < 3000 && !linkOf(exe).ends_with("sleep"); ++i)
        ::usleep(10 * 1000);
    EXPECT_EQ(signalMask(child.pid(), "SigIgn"), 0u);
    EXPECT_EQ(signalMask(child.pid(), "SigBlk"), 0u);
    EXPECT_EQ(linkOf("/proc/" + std::to_string(child.pid()) + "/fd/0"), "/dev/null");
    std::set<std::string> descriptors;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(child.pid()) + "/fd"))
        descriptors.insert(entry.path().filename().string());
    EXPECT_EQ(descriptors, (std::set<std::string>{"0", "1", "2"}));
    ASSERT_EQ(child.terminate(), VL_STATUS_SUCCESS);
    ASSERT_EQ(child.wait(30000), VL_STATUS_SUCCESS);
    EXPECT_EQ(child.exitCode(), 128 + SIGTERM);
}

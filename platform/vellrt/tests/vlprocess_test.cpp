// Child processes: arguments passed whole, exit codes, time-limited waits, and a start as a
// shell gives it whatever this process blocks, ignores or has as its standard input.
#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>
#include <vellrt/vlstdstreams.h>

#include "childstreams.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

extern char** environ;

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

// A program that its launcher started with signals ignored and blocked takes them back as it
// starts (the first thing of every main): its own stop signals arrive, a write to a reader that
// has gone fails instead of ending it, and what a library starts later, from a thread of its own
// and with no care for signals (the browser engine, the toolkit's opener, a session-bus helper),
// starts with none ignored or blocked.
TEST(VLProcess, AProgramTakesBackWhatItsLauncherIgnoredOrBlockedForItselfAndWhatItsLibrariesStart)
{
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t program = ::fork();
    if (program == 0) {
        // Never undone: the program's start finds the launcher's state.
        new LauncherState;
        sigset_t child;
        sigemptyset(&child);
        sigaddset(&child, SIGCHLD);
        ::pthread_sigmask(SIG_BLOCK, &child, nullptr);
        vell::protectStandardStreams();
        sigset_t mask;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        for (int signalNumber = 1; signalNumber < 32; ++signalNumber) {
            if (sigismember(&mask, signalNumber))
                ::_exit(10);
        }
        for (const int signalNumber : {SIGTERM, SIGQUIT, SIGHUP, SIGUSR2, SIGCHLD}) {
            // SIGQUIT may be caught, to pass on standard error's last lines before the end.
            struct sigaction handling {};
            if (::sigaction(signalNumber, nullptr, &handling) != 0 || handling.sa_handler == SIG_IGN
                || (signalNumber != SIGQUIT && handling.sa_handler != SIG_DFL))
                ::_exit(11);
        }
        struct sigaction brokenPipe {};
        ::sigaction(SIGPIPE, nullptr, &brokenPipe);
        if (brokenPipe.sa_handler == SIG_IGN || brokenPipe.sa_handler == SIG_DFL)
            ::_exit(12);
        ::raise(SIGPIPE); // caught: nothing happens
        pid_t helper = -1;
        std::thread library([&helper] {
            const char* argv[] = {"sleep", "30", nullptr};
            ::posix_spawn(&helper, "/bin/sleep", nullptr, nullptr, const_cast<char**>(argv), environ);
        });
        library.join();
        if (helper <= 0)
            ::_exit(13);
        const std::string exe = "/proc/" + std::to_string(helper) + "/exe";
        for (int i = 0; i < 3000 && !linkOf(exe).ends_with("sleep"); ++i)
            ::usleep(10 * 1000);
        const unsigned long long masks[2] = {signalMask(helper, "SigIgn"), signalMask(helper, "SigBlk")};
        ::kill(helper, SIGKILL);
        ::waitpid(helper, nullptr, 0);
        ::_exit(::write(report[1], masks, sizeof masks) == static_cast<ssize_t>(sizeof masks) ? 0 : 14);
    }
    ::close(report[1]);
    ASSERT_GT(program, 0);
    unsigned long long masks[2] = {~0ULL, ~0ULL};
    const ssize_t count = ::read(report[0], masks, sizeof masks);
    ::close(report[0]);
    const int status = waitForChild(program);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    ASSERT_EQ(count, static_cast<ssize_t>(sizeof masks));
    EXPECT_EQ(masks[0], 0u) << "ignored in the helper";
    EXPECT_EQ(masks[1], 0u) << "blocked in the helper";
}

// What the desktop opens for a link or a file is none of this process's: not its child, in a
// session of its own, on /dev/null, with every signal at its default handling and none blocked
// whatever this process ignores or blocks. A missing program is told as ENOENT.
TEST(VLProcess, ADetachedProgramIsNoneOfThisProcesss)
{
    ScopedTempFolder temp("vlprocess-detached");
    ASSERT_TRUE(temp.made());
    const std::string pidFile = temp.path("pid").toUtf8();
    {
        const LauncherState launcher;
        ASSERT_EQ(vell::spawnDetached("sh", {"-c", "echo $$ > \"$0\"; exec sleep 30", pidFile}), VL_STATUS_SUCCESS);
    }
    std::string text;
    ASSERT_TRUE(suite_testing::waitUntil(
        [&] {
            std::ifstream(pidFile) >> text;
            return !text.empty();
        },
        std::chrono::seconds(60)));
    const pid_t pid = std::stoi(text);
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    for (int i = 0; i < 3000 && !linkOf(exe).ends_with("sleep"); ++i)
        ::usleep(10 * 1000);
    EXPECT_NE(::getsid(pid), ::getsid(0));
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string statText((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(statText.substr(statText.rfind(')') + 2));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    EXPECT_NE(parent, ::getpid());
    EXPECT_EQ(signalMask(pid, "SigIgn"), 0u);
    EXPECT_EQ(signalMask(pid, "SigBlk"), 0u);
    std::set<std::string> descriptors;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        descriptors.insert(entry.path().filename().string());
        EXPECT_EQ(linkOf(entry.path().string()), "/dev/null") << entry.path();
    }
    EXPECT_EQ(descriptors, (std::set<std::string>{"0", "1", "2"}));
    ::kill(pid, SIGKILL);

    EXPECT_EQ(vell::spawnDetached("/nonexistent/program", {}), static_cast<vl_status>(ENOENT));
    EXPECT_EQ(vell::spawnDetached("no-such-program-anywhere", {}), static_cast<vl_status>(ENOENT));
}

// For tests that run the code under test in a child process with a standard stream that takes
// nothing more: a pipe filled without changing the end the child inherits, and a wait for the
// child that cannot hang the test.
#ifndef VELLRT_TESTS_CHILDSTREAMS_H
#define VELLRT_TESTS_CHILDSTREAMS_H

#include <testmain/waituntil.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Fills the pipe through a description of the test's own: the write end stays blocking, as a
// shell's, a parent's or a standard output that was not made safe is. Whether it is full.
inline bool fillPipe(int writeEnd)
{
    const std::string path = "/proc/self/fd/" + std::to_string(writeEnd);
    const int filler = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (filler < 0)
        return false;
    const char block[4096] = {};
    while (::write(filler, block, sizeof block) > 0) {
    }
    const bool full = errno == EAGAIN;
    ::close(filler);
    return full;
}

// Waits for the child: its wait status, or -1 when it did not end within a minute (it is then
// killed).
inline int waitForChild(pid_t pid)
{
    if (pid < 0)
        return -1;
    int status = 0;
    const bool ended = suite_testing::waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                                                std::chrono::seconds(60));
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return status;
}

#endif

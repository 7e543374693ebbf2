// Standard error made safe in a child process: a write to a pipe whose reader has gone fails
// instead of ending the child, one to a full pipe fails instead of waiting, and neither changes
// the description that the parent (a shell, a terminal, `tee`) shares with the child.
#include <vellrt/vlstderr.h>

#include <gtest/gtest.h>
#include <testmain/waituntil.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Reader { gone, full };

struct Case {
    const char* name;
    Reader reader;
    int failure; // the errno of the child's write
};

const Case kCases[] = {
    {"a pipe whose reader has gone", Reader::gone, EPIPE},
    {"a full pipe that nobody reads", Reader::full, EAGAIN},
};

// Fills the pipe through a description of the test's own, so that the write end that the child
// inherits stays blocking as a shell's would.
bool fill(int writeEnd)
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

/* Runs a child whose descriptor 2 is fd: it makes standard error safe and writes one line.
 * Answers its wait status, or -1 when it did not end (it is then killed). */
int runWriter(int fd, int failure)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(fd, STDERR_FILENO) != STDERR_FILENO)
            ::_exit(10);
        vell::protectStandardError();
        const ssize_t written = ::write(STDERR_FILENO, "line\n", 5);
        ::_exit(written < 0 && errno == failure ? 0 : 11);
    }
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

TEST(VLStandardError, AWriteThatCannotBeMadeFailsAndLeavesTheSharedDescriptionBlocking)
{
    for (const Case& item : kCases) {
        SCOPED_TRACE(item.name);
        int ends[2] = {-1, -1};
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        if (item.reader == Reader::gone)
            ::close(ends[0]);
        else
            ASSERT_TRUE(fill(ends[1]));
        const int status = runWriter(ends[1], item.failure);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        EXPECT_EQ(::fcntl(ends[1], F_GETFL) & O_NONBLOCK, 0);
        ::close(ends[1]);
        if (item.reader == Reader::full)
            ::close(ends[0]);
    }
}

TEST(VLStandardError, AFileKeepsItsDescriptionAndOffset)
{
    char path[] = "/tmp/vlstderr-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::unlink(path);
    ASSERT_EQ(::write(fd, "before\n", 7), 7);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(fd, STDERR_FILENO) != STDERR_FILENO || vell::protectStandardError())
            ::_exit(10);
        ::_exit(::write(STDERR_FILENO, "line\n", 5) == 5 ? 0 : 11);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    // The child wrote after what was there, through the description the test holds.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 12);
    ::close(fd);
}

} // namespace

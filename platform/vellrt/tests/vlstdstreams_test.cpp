// Standard output and standard error made safe in a child process: a write to a pipe or socket
// whose reader has gone fails instead of ending the child, one to a full pipe or socket is
// dropped instead of waited for, one with room still arrives, and none of it changes the
// description that the parent (a shell, a terminal, `tee`, a journal) shares with the child.
// A process that the child starts later as a library would, inheriting its descriptors as they
// are, goes on too, and what it writes arrives where there is room.
#include <vellrt/vlstdstreams.h>

#include "childstreams.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <iostream>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

enum class Kind { pipe, socket };
enum class Reader { gone, full, room };

struct Case {
    const char* name;
    Kind kind;
    Reader reader;
};

const Case kCases[] = {
    {"a pipe whose reader has gone", Kind::pipe, Reader::gone},
    {"a full pipe that nobody reads", Kind::pipe, Reader::full},
    {"a pipe with room", Kind::pipe, Reader::room},
    {"a socket whose reader has gone", Kind::socket, Reader::gone},
    {"a full socket that nobody reads", Kind::socket, Reader::full},
    {"a socket with room", Kind::socket, Reader::room},
};

// Fills the pipe or socket without waiting, and without changing the writing end that the child
// inherits: it stays blocking, as a shell's or a journal's would.
bool fill(Kind kind, int writeEnd)
{
    const char block[4096] = {};
    if (kind == Kind::socket) {
        while (::send(writeEnd, block, sizeof block, MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
        }
        return errno == EAGAIN;
    }
    return fillPipe(writeEnd);
}

/* Runs a child whose descriptor target is fd: standard output holds "held " in its buffer, then
 * the child makes its standard streams safe and writes a line through the stream of target. */
int runWriter(int fd, int target)
{
    std::fflush(stdout); // nothing of the test's own goes along into the child's buffer
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(fd, target) != target)
            ::_exit(10);
        std::fputs("held ", stdout);
        vell::protectStandardStreams();
        std::FILE* stream = target == STDOUT_FILENO ? stdout : stderr;
        std::fputs("line\n", stream);
        std::fflush(stream);
        ::_exit(0);
    }
    return waitForChild(pid);
}

// Everything the reading end holds, once no writer is left.
std::string readAll(int readEnd)
{
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(readEnd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(count));
    return text;
}

TEST(VLStandardStreams, AWriteThatCannotBeMadeIsDroppedAndOneWithRoomArrives)
{
    for (const int target : {STDOUT_FILENO, STDERR_FILENO}) {
        for (const Case& item : kCases) {
            SCOPED_TRACE(std::string(item.name) + (target == STDOUT_FILENO ? " as standard output" : " as standard error"));
            int ends[2] = {-1, -1};
            ASSERT_EQ(item.kind == Kind::socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends)
                                                : ::pipe2(ends, O_CLOEXEC),
                      0);
            if (item.reader == Reader::gone) {
                ::close(ends[0]);
            } else if (item.reader == Reader::full) {
                ASSERT_TRUE(fill(item.kind, ends[1]));
            }
            const int status = runWriter(ends[1], target);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
            EXPECT_EQ(::fcntl(ends[1], F_GETFL) & O_NONBLOCK, 0);
            ::close(ends[1]);
            if (item.reader == Reader::room) {
                // Standard output's buffer went first; standard error's held nothing.
                EXPECT_EQ(readAll(ends[0]), target == STDOUT_FILENO ? "held line\n" : "line\n");
            }
            if (item.reader != Reader::gone)
                ::close(ends[0]);
        }
    }
}

TEST(VLStandardStreams, AFileKeepsItsDescriptionAndOffset)
{
    for (const int target : {STDOUT_FILENO, STDERR_FILENO}) {
        SCOPED_TRACE(target);
        char path[] = "/tmp/vlstdstreams-XXXXXX";
        const int fd = ::mkstemp(path);
        ASSERT_GE(fd, 0);
        ::unlink(path);
        ASSERT_EQ(::write(fd, "before\n", 7), 7);
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::dup2(fd, target) != target)
                ::_exit(10);
            vell::protectStandardStreams();
            std::FILE* stream = target == STDOUT_FILENO ? stdout : stderr;
            // The stream is still the descriptor's own.
            if (::fileno(stream) != target)
                ::_exit(11);
            std::fputs("line\n", stream);
            ::_exit(std::fflush(stream) == 0 ? 0 : 12);
        }
        const int status = waitForChild(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        // The child wrote after what was there, through the description the test holds.
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 12);
        ::close(fd);
    }
}

/* Runs a child whose standard output and standard error are fd: it makes them safe, starts the
 * script as a library starts a helper (posix_spawn, descriptors inherited as they are), waits
 * for it, and then for the test's word (release closed) before it ends. Its pid; the script's
 * wait status becomes its exit status (100 when it did not end in time). */
pid_t runStarter(int fd, const std::string& script, const int release[2])
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(release[1]);
        if (::dup2(fd, STDOUT_FILENO) != STDOUT_FILENO || ::dup2(fd, STDERR_FILENO) != STDERR_FILENO)
            ::_exit(101);
        vell::protectStandardStreams();
        const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
        pid_t helper = -1;
        if (::posix_spawn(&helper, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            ::_exit(102);
        const int status = waitForChild(helper);
        char byte;
        while (::read(release[0], &byte, 1) > 0) {
        }
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100);
    }
    return pid;
}

// What the reading end gives within a minute until it holds expected.
std::string readUntil(int readEnd, const std::string& expected)
{
    std::string text;
    char buffer[4096];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (text.find(expected) == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd polled {readEnd, POLLIN, 0};
        if (::poll(&polled, 1, 100) <= 0)
            continue;
        const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        text.append(buffer, size_t(count));
    }
    return text;
}

TEST(VLStandardStreams, AProcessStartedLaterNeverWaitsOnThemAndWhatItWritesArrivesWhereThereIsRoom)
{
    // As a browser engine's page process or a converter that warns on and on: far more than any
    // pipe or socket holds, on both streams.
    const std::string flood = "i=0; while [ $i -lt 3000 ]; do echo \"warning $i: a font was replaced\" >&2;"
                              " echo \"note $i\"; i=$((i+1)); done";
    for (const Case& item : kCases) {
        SCOPED_TRACE(item.name);
        int ends[2] = {-1, -1};
        ASSERT_EQ(item.kind == Kind::socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends)
                                            : ::pipe2(ends, O_CLOEXEC),
                  0);
        if (item.reader == Reader::gone) {
            ::close(ends[0]);
        } else if (item.reader == Reader::full) {
            ASSERT_TRUE(fill(item.kind, ends[1]));
        }
        int release[2];
        ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
        const bool room = item.reader == Reader::room;
        const pid_t starter = runStarter(ends[1], room ? "echo from the helper >&2" : flood, release);
        ::close(release[0]);
        ::close(ends[1]);
        if (room) {
            EXPECT_NE(readUntil(ends[0], "from the helper\n").find("from the helper\n"), std::string::npos);
        }
        ::close(release[1]);
        const int status = waitForChild(starter);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        if (item.reader != Reader::gone)
            ::close(ends[0]);
    }
}

// The last lines a program writes straight into standard error (its descriptor, as std::cerr or
// a library does) just before it ends abnormally arrive whole where standard error is a pipe or
// a socket, as they do where it is a file: its end waits until the drain has passed them on.
TEST(VLStandardStreams, TheLastLinesBeforeAnAbnormalEndArrive)
{
    const struct {
        const char* end; // the program's argument
        const char* status;
    } ends[] = {{"exit", "exit 3"}, {"abort", "signal 6"}, {"signal", "signal 4"}};
    constexpr int kLines = 20;
    std::string expected;
    for (int line = 0; line < kLines; ++line)
        expected += "line " + std::to_string(line) + " before the end\n";
    for (const Kind kind : {Kind::pipe, Kind::socket}) {
        for (const auto& item : ends) {
            // Each round is one more chance for a line to be lost.
            for (int round = 0; round < 5; ++round) {
                SCOPED_TRACE(std::string(item.end) + (kind == Kind::pipe ? " into a pipe" : " into a socket")
                             + ", round " + std::to_string(round));
                int pair[2] = {-1, -1};
                ASSERT_EQ(kind == Kind::socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair)
                                               : ::pipe2(pair, O_CLOEXEC),
                          0);
                posix_spawn_file_actions_t actions;
                ::posix_spawn_file_actions_init(&actions);
                ::posix_spawn_file_actions_adddup2(&actions, pair[1], STDERR_FILENO);
                const std::string program = SUITE_BIN_DIR "/vellrt_lastlines";
                const std::string count = std::to_string(kLines);
                const char* argv[] = {program.c_str(), item.end, count.c_str(), nullptr};
                pid_t pid = -1;
                const int started = ::posix_spawn(&pid, program.c_str(), &actions, nullptr,
                                                  const_cast<char**>(argv), environ);
                ::posix_spawn_file_actions_destroy(&actions);
                ::close(pair[1]);
                ASSERT_EQ(started, 0);
                const std::string text = readAll(pair[0]);
                ::close(pair[0]);
                const int status = waitForChild(pid);
                EXPECT_EQ(WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                            : "signal " + std::to_string(WTERMSIG(status)),
                          item.status);
                ASSERT_EQ(text, expected);
            }
        }
    }
}

// On a terminal the program's own output never waits (a terminal on hold, here one whose screen
// side nobody reads, drops it), while descriptors 1 and 2, which every process it starts
// inherits, stay the terminal's own blocking description: a child sees its terminal as from a
// shell, and one that never expected EAGAIN loses nothing.
TEST(VLStandardStreams, OnATerminalAProcessStartedLaterSeesBlockingStreams)
{
    int screen = -1;
    int terminal = -1;
    ASSERT_EQ(::openpty(&screen, &terminal, nullptr, nullptr, nullptr), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(screen);
        if (::dup2(terminal, STDOUT_FILENO) != STDOUT_FILENO || ::dup2(terminal, STDERR_FILENO) != STDERR_FILENO)
            ::_exit(101);
        vell::protectStandardStreams();
        for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
            if (!::isatty(fd) || (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0)
                ::_exit(102);
        }
        // Far more than the terminal holds, through every way the program writes.
        const std::string flood(1 << 20, 'x');
        std::fputs(flood.c_str(), stdout);
        std::fflush(stdout);
        std::fputs(flood.c_str(), stderr);
        std::cerr << flood << std::endl;
        std::cout << flood << std::endl;
        ::_exit(0);
    }
    ::close(terminal);
    const int status = waitForChild(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    ::close(screen);
}

} // namespace

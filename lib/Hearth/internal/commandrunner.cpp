/* A program started with pipes for standard output and error and a time limit on its exit. */
#include "commandrunner.h"

#include <vellrt/vlprocess.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace util::internal {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// How often the program's exit is looked for while its pipes stay quiet.
constexpr int kExitCheckMs = 10;

// Whether the child has exited (its wait status then in waitStatus, and it is reaped). One
// reaped elsewhere counts as failed with status 255.
bool childExited(pid_t pid, int& waitStatus)
{
    pid_t done;
    while ((done = ::waitpid(pid, &waitStatus, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done < 0)
        waitStatus = 255 << 8;
    return done == pid || done < 0;
}

// Reads what the pipes hold now, up to each one's cap (the rest is read and dropped); a pipe
// whose writers have all gone is closed.
void readAvailable(pollfd streams[2], std::string* texts[2], const size_t caps[2])
{
    char chunk[4096];
    for (int i = 0; i < 2; ++i) {
        // Bounded: a helper that writes on and on cannot keep the runner here.
        for (int turn = 0; streams[i].fd >= 0 && turn < 1024; ++turn) {
            const ssize_t count = ::read(streams[i].fd, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                break; // EAGAIN: nothing more for now
            if (count == 0) {
                ::close(streams[i].fd);
                streams[i].fd = -1; // poll skips a negative descriptor
                break;
            }
            const size_t room = caps[i] - texts[i]->size();
            texts[i]->append(chunk, std::min(room, static_cast<size_t>(count)));
        }
    }
}

} // namespace

CommandResult runCommand(const std::string& program, const std::vector<std::string>& arguments,
                         int timeoutMs)
{
    CommandResult result;
    if (program.empty() || program[0] != '/') {
        result.startError = ENOENT;
        return result;
    }

    int outFds[2];
    if (::pipe2(outFds, O_CLOEXEC) != 0) {
        result.startError = errno;
        return result;
    }
    int errFds[2];
    if (::pipe2(errFds, O_CLOEXEC) != 0) {
        result.startError = errno;
        ::close(outFds[0]);
        ::close(outFds[1]);
        return result;
    }

    // Standard input is nothing; both outputs come here to be read.
    const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int childStreams[3] = {nullFd, outFds[1], errFds[1]};
    pid_t pid = -1;
    const int spawnError = nullFd < 0 ? errno : int(vell::spawnProgram(program, arguments, childStreams, pid));
    if (nullFd >= 0)
        ::close(nullFd);
    ::close(outFds[1]);
    ::close(errFds[1]);
    if (spawnError != 0) {
        result.startError = spawnError;
        ::close(outFds[0]);
        ::close(errFds[0]);
        return result;
    }

    // Both pipes are read as they fill (a child that writes much to one while the other is not
    // read would otherwise block and run into the time limit), until the program itself has
    // exited: a helper it left running (systemctl's pager or agent, a daemon it started) may hold
    // the pipes open for good, so their end is never waited for.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd streams[2] = {{outFds[0], POLLIN, 0}, {errFds[0], POLLIN, 0}};
    std::string* texts[2] = {&result.output, &result.errorOutput};
    const size_t caps[2] = {kMaxOutputBytes, kMaxErrorBytes};
    for (pollfd& stream : streams)
        ::fcntl(stream.fd, F_SETFL, ::fcntl(stream.fd, F_GETFL) | O_NONBLOCK);
    int waitStatus = 0;
    bool exited = false;
    while (!exited && remainingMs(deadline) > 0) {
        // Short turns: the exit is noticed soon also while nothing is written.
        const int ready = ::poll(streams, 2, std::min(remainingMs(deadline), kExitCheckMs));
        if (ready > 0)
            readAvailable(streams, texts, caps);
        exited = childExited(pid, waitStatus);
    }
    // What the program wrote before it exited is in the pipes now.
    if (exited)
        readAvailable(streams, texts, caps);
    for (pollfd& stream : streams)
        if (stream.fd >= 0)
            ::close(stream.fd);
    if (!exited) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
        }
        result.status = VL_STATUS_TIMEOUT;
        return result;
    }
    if (WIFEXITED(waitStatus)) {
        result.exitCode = WEXITSTATUS(waitStatus);
        result.status = result.exitCode == 0 ? VL_STATUS_SUCCESS : VL_STATUS_OPERATION_FAILED;
    } else if (WIFSIGNALED(waitStatus)) {
        result.signal = WTERMSIG(waitStatus);
    }
    return result;
}

std::string describeFailure(const std::string& what, const std::string& program, const CommandResult& result,
                            int timeoutMs)
{
    if (result.startError == ENOENT)
        return program + " was not found";
    if (result.startError != 0)
        return program + " could not be started: " + std::strerror(result.startError);
    if (result.status == VL_STATUS_TIMEOUT)
        return what + " did not finish within " + std::to_string((timeoutMs + 999) / 1000) + " s";
    std::string text = what + " failed";
    if (result.signal != 0)
        text += " (ended by signal " + std::to_string(result.signal) + ")";
    else if (result.exitCode >= 0)
        text += " (exit status " + std::to_string(result.exitCode) + ")";
    // The program's own first line of error output says why.
    std::string reason = result.errorOutput.substr(0, result.errorOutput.find('\n'));
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    for (char& c : reason)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    if (!reason.empty())
        text += ": " + reason;
    return text;
}

} // namespace util::internal

/* A program started with pipes for standard output and error and a time limit on the child. */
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

// Waits for the child within the deadline; kills it when the deadline passes.
bool reapChild(pid_t pid, Clock::time_point deadline, int& waitStatus)
{
    for (;;) {
        const pid_t done = ::waitpid(pid, &waitStatus, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return false;
        if (remainingMs(deadline) == 0) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        ::usleep(10 * 1000);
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

    // Both pipes are read as they fill: a child that writes much to one while the other is
    // not read would otherwise block and run into the time limit.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    char chunk[4096];
    pollfd streams[2] = {{outFds[0], POLLIN, 0}, {errFds[0], POLLIN, 0}};
    std::string* texts[2] = {&result.output, &result.errorOutput};
    const size_t caps[2] = {kMaxOutputBytes, kMaxErrorBytes};
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
        const int ready = ::poll(streams, 2, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            timedOut = true;
            break;
        }
        if (ready < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0)
                continue;
            const ssize_t count = ::read(streams[i].fd, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                ::close(streams[i].fd);
                streams[i].fd = -1; // poll skips a negative descriptor
                continue;
            }
            const size_t room = caps[i] - texts[i]->size();
            texts[i]->append(chunk, std::min(room, static_cast<size_t>(count)));
        }
    }
    for (pollfd& stream : streams)
        if (stream.fd >= 0)
            ::close(stream.fd);

    int waitStatus = 0;
    const bool exited = reapChild(pid, timedOut ? Clock::now() : deadline, waitStatus);
    if (timedOut || !exited) {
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

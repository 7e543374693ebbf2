// Standard output and standard error that neither end the program (SIGPIPE) nor hold it (a full
// pipe, socket or terminal).
#include "vlstdstreams.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <stdio_ext.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vell {
namespace {

extern "C" void onBrokenPipe(int) {}

void catchBrokenPipe()
{
    // A handling chosen before (ignored, or a handler of the program's) stays.
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO)
        || current.sa_handler != SIG_DFL)
        return;
    struct sigaction action {};
    action.sa_handler = onBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

bool sameObject(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The descriptor replaced by a non-blocking description of its own on the same pipe or terminal.
void replaceWithOwnDescription(int fd, int flags, const struct stat& inherited)
{
    // Opening the descriptor's /proc entry opens the pipe or terminal itself anew (a FIFO whose
    // reader has gone refuses with ENXIO: a write then fails with EPIPE at once anyway). Never
    // as a controlling terminal: a process without one would take it.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const int own = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (flags & O_APPEND));
    if (own < 0)
        return;
    struct stat opened {};
    if (::fstat(own, &opened) == 0 && sameObject(inherited, opened))
        ::dup2(own, fd); // without close-on-exec, as the inherited one
    ::close(own);
}

// The write of a stream on a socket: what the socket takes at once. A short count makes stdio
// drop the rest, as EAGAIN from a non-blocking pipe does.
ssize_t sendWithoutWaiting(void* cookie, const char* data, size_t size)
{
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
    size_t sent = 0;
    while (sent < size) {
        const ssize_t count = ::send(fd, data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count > 0)
            sent += static_cast<size_t>(count);
        else if (count == 0 || errno != EINTR)
            break;
    }
    return sent > 0 ? static_cast<ssize_t>(sent) : -1;
}

// stream, which writes to the socket fd, replaced by one that sends without waiting.
void replaceWithSendingStream(int fd, std::FILE*& stream)
{
    cookie_io_functions_t functions {};
    functions.write = sendWithoutWaiting;
    std::FILE* sending = ::fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), "w", functions);
    if (!sending)
        return;
    std::FILE* old = stream;
    if (fd == STDERR_FILENO)
        std::setvbuf(sending, nullptr, _IONBF, 0);
    // What the program wrote before and the old stream still holds goes on ahead of what follows,
    // without waiting either. The old stream stays open: code may still hold it.
    ::flockfile(old);
    if (const size_t pending = ::__fpending(old))
        std::fwrite(old->_IO_write_base, 1, pending, sending);
    ::__fpurge(old);
    ::funlockfile(old);
    stream = sending;
}

void protect(int fd, std::FILE*& stream)
{
    struct stat inherited {};
    const int flags = ::fcntl(fd, F_GETFL);
    // Already non-blocking (for whoever shares it), or not for writing at all: nothing to gain.
    if (::fstat(fd, &inherited) != 0 || flags < 0 || (flags & O_NONBLOCK) || (flags & O_ACCMODE) == O_RDONLY)
        return;
    if (S_ISFIFO(inherited.st_mode) || ::isatty(fd))
        replaceWithOwnDescription(fd, flags, inherited);
    else if (S_ISSOCK(inherited.st_mode))
        replaceWithSendingStream(fd, stream);
}

} // namespace

void protectStandardStreams()
{
    static std::once_flag once;
    std::call_once(once, [] {
        catchBrokenPipe();
        protect(STDOUT_FILENO, stdout);
        protect(STDERR_FILENO, stderr);
    });
}

} // namespace vell

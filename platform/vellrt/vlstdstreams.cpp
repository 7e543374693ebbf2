// Standard output and standard error that neither end the program (SIGPIPE) nor hold it or any
// process started after it (a full pipe, socket or terminal).
#include "vlstdstreams.h"

#include "vlsignals.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <stdio_ext.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// Present in sanitized builds only: where their reports go.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace vell {
namespace {

bool sameObject(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// fd, or a new descriptor of the same file at 3 or more and close-on-exec in its place: 0, 1 and
// 2 are the standard streams, and none of them may end up being one of this file's.
int aboveStandardStreams(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// A non-blocking description of the process's own on the pipe or terminal that fd is, at 3 or
// more and close-on-exec; -1 when there is none. Opening the descriptor's /proc entry opens the
// pipe or terminal itself anew (a FIFO whose reader has gone refuses with ENXIO: nothing can be
// written to it anyway). Never as a controlling terminal: a process without one would take it.
int openOwnDescription(int fd, int flags, const struct stat& inherited)
{
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const int own = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (flags & O_APPEND));
    if (own < 0)
        return -1;
    struct stat opened {};
    if (::fstat(own, &opened) != 0 || !sameObject(inherited, opened)) {
        ::close(own);
        return -1;
    }
    return aboveStandardStreams(own);
}

// Where standard output or standard error really goes, written to without waiting. Plain data
// only: the drain thread reads it until the process ends, after every destructor.
struct Original {
    int fd = -1;         // -1: nothing takes the output any more
    bool socket = false; // sent to with MSG_DONTWAIT; else a non-blocking description
};

Original g_originals[2];

// What the original takes at once of data; -1 (errno set) when it takes nothing.
ssize_t writeWithoutWaiting(const Original& original, const char* data, size_t size)
{
    if (original.fd < 0) {
        errno = EPIPE;
        return -1;
    }
    size_t written = 0;
    while (written < size) {
        const ssize_t count = original.socket
                                  ? ::send(original.fd, data + written, size - written, MSG_DONTWAIT | MSG_NOSIGNAL)
                                  : ::write(original.fd, data + written, size - written);
        if (count > 0)
            written += static_cast<size_t>(count);
        else if (count == 0 || errno != EINTR)
            break;
    }
    return written > 0 ? static_cast<ssize_t>(written) : -1;
}

// The write of a stdio stream on an original. A short count or -1 makes stdio drop the rest.
ssize_t streamWrite(void* cookie, const char* data, size_t size)
{
    return writeWithoutWaiting(*static_cast<const Original*>(cookie), data, size);
}

// stream, which writes to descriptor 1 or 2, replaced by one that writes into its original.
void replaceStream(std::FILE*& stream, Original& original)
{
    cookie_io_functions_t functions {};
    functions.write = streamWrite;
    std::FILE* direct = ::fopencookie(&original, "w", functions);
    if (!direct)
        return;
    std::FILE* old = stream;
    if (&stream == &stderr)
        std::setvbuf(direct, nullptr, _IONBF, 0);
    // What the program wrote before and the old stream still holds goes on ahead of what follows,
    // without waiting either. The old stream stays open: code may still hold it.
    ::flockfile(old);
    if (const size_t pending = ::__fpending(old))
        std::fwrite(old->_IO_write_base, 1, pending, direct);
    ::__fpurge(old);
    ::funlockfile(old);
    stream = direct;
}

// The process's own stream, bound to a terminal, writes through fd (a non-blocking description
// of its own on the same terminal) from now on: a terminal on hold then drops what it cannot take
// instead of holding the program. std::cout and std::cerr write through the same stream.
void writeThrough(std::FILE* stream, int fd)
{
    ::flockfile(stream);
    stream->_fileno = fd;
    ::funlockfile(stream);
}

// The reading ends of the pipes that took the place of descriptors 1 and 2 (-1: not replaced).
int g_drained[2] = {-1, -1};

// A process that ends (exit, abort, a fatal signal) asks the drain thread to pass on what the
// pipes hold before it goes: one byte into g_flushAsked, answered by one byte into g_flushDone.
// Both non-blocking and close-on-exec, made before the thread starts and never closed.
int g_flushAsked[2] = {-1, -1};
int g_flushDone[2] = {-1, -1};
// The drain thread's kernel id while it runs; 0 once it has ended. Read by signal handlers. A
// process forked from this one (without exec) has no drain thread of its own.
std::atomic<pid_t> g_drainThread {0};
pid_t g_drainProcess = 0;
// How long an ending process waits for what the pipes hold to be passed on.
constexpr int kFlushLimitMs = 3000;

const sigset_t& brokenPipeSignal()
{
    static const sigset_t set = [] {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGPIPE);
        return signals;
    }();
    return set;
}

// Reads what pipe i holds (one buffer, or all of it: at most what a pipe can hold however big it
// was made, so that a child that never stops writing cannot keep it here) and passes it on to the
// original. False once every writer has closed it.
bool passOn(int i, int fd, bool all)
{
    static char buffer[65536]; // one thread: not on its stack, which a sanitizer may keep small
    for (int buffers = all ? 16 : 1; buffers > 0; --buffers) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            return true;
        if (count <= 0)
            return false; // every writer has closed it (the program closed its descriptor, no child holds it)
        if (writeWithoutWaiting(g_originals[i], buffer, size_t(count)) < 0 && errno == EPIPE) {
            // The reader has gone: the SIGPIPE that a write to a pipe raised, blocked here, is
            // taken, so that none waits on this thread.
            const timespec now {};
            ::sigtimedwait(&brokenPipeSignal(), nullptr, &now);
        }
    }
    return true;
}

// Reads the pipes as fast as anything writes into them, and passes on what the originals take.
extern "C" void* drainPipes(void*)
{
    ::pthread_setname_np(::pthread_self(), kStreamDrainThreadName);
    g_drainThread = ::gettid();
    pollfd polled[3] = {{g_drained[0], POLLIN, 0}, {g_drained[1], POLLIN, 0}, {g_flushAsked[0], POLLIN, 0}};
    for (;;) {
        if (polled[0].fd < 0 && polled[1].fd < 0)
            break;
        if (::poll(polled, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (polled[i].fd >= 0 && polled[i].revents != 0 && !passOn(i, polled[i].fd, false)) {
                ::close(polled[i].fd);
                polled[i].fd = -1;
            }
        }
        if (polled[2].revents != 0) {
            // Everything written before the request is in the pipes now: all of it goes on.
            char asked[64];
            while (::read(g_flushAsked[0], asked, sizeof asked) > 0) {
            }
            for (int i = 0; i < 2; ++i) {
                if (polled[i].fd >= 0 && !passOn(i, polled[i].fd, true)) {
                    ::close(polled[i].fd);
                    polled[i].fd = -1;
                }
            }
            const char done = 1;
            [[maybe_unused]] const ssize_t written = ::write(g_flushDone[1], &done, 1);
        }
    }
    g_drainThread = 0;
    return nullptr;
}

/* Waits (at most kFlushLimitMs) until the drain thread has passed on what the pipes hold now.
 * Async-signal-safe: system calls only. */
void flushDrainedPipes()
{
    const pid_t drain = g_drainThread;
    if (drain == 0 || drain == ::gettid() || ::getpid() != g_drainProcess)
        return;
    char byte;
    while (::read(g_flushDone[0], &byte, 1) > 0) {
        // an earlier request's answer, which came after its asker stopped waiting
    }
    const char ask = 1;
    if (::write(g_flushAsked[1], &ask, 1) != 1)
        return;
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t limit = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + kFlushLimitMs;
    for (;;) {
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t left = limit - (int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
        if (left <= 0 || g_drainThread == 0)
            return;
        pollfd done {g_flushDone[0], POLLIN, 0};
        const int ready = ::poll(&done, 1, int(left));
        if (ready > 0) {
            [[maybe_unused]] const ssize_t read = ::read(g_flushDone[0], &byte, 1);
            return;
        }
        if (ready < 0 && errno != EINTR)
            return;
    }
}

// At exit: what the program's streams still buffer goes into the pipes, and all of it on.
extern "C" void flushAtExit()
{
    std::fflush(nullptr);
    flushDrainedPipes();
}

// The signals whose default handling ends the process at once, caught only while nothing else
// (a sanitizer, the program) has them.
constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGQUIT, SIGXCPU, SIGXFSZ};

// The handler ran with the default handling back (SA_RESETHAND) and the signal not blocked
// (SA_NODEFER): raised again, it ends the process as it would have without the handler.
extern "C" void onFatalSignal(int signalNumber)
{
    flushDrainedPipes();
    ::raise(signalNumber);
}

void flushBeforeAnyEnd()
{
    std::atexit(flushAtExit);
    for (const int signalNumber : kFatalSignals) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO)
            || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

// A detached thread with every signal blocked (a signal meant for the program must never end up
// here). False when it could not start.
bool startDrainThread()
{
    if (::pipe2(g_flushAsked, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    if (::pipe2(g_flushDone, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(g_flushAsked[0]);
        ::close(g_flushAsked[1]);
        return false;
    }
    for (int* ends : {g_flushAsked, g_flushDone}) {
        ends[0] = aboveStandardStreams(ends[0]);
        ends[1] = aboveStandardStreams(ends[1]);
    }
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    // Set before the thread runs, taken back if it never does.
    g_drainProcess = ::getpid();
    g_drainThread = -1;
    const bool started = ::pthread_create(&thread, &attributes, drainPipes, nullptr) == 0;
    ::pthread_attr_destroy(&attributes);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (!started)
        g_drainThread = 0;
    return started;
}

// Whether fd is a pipe or socket that this process writes to and that may make a write wait.
bool canHold(const struct stat& inherited, int flags)
{
    return (S_ISFIFO(inherited.st_mode) || S_ISSOCK(inherited.st_mode)) && !(flags & O_NONBLOCK)
           && (flags & O_ACCMODE) != O_RDONLY;
}

// The original of fd (a pipe or socket that can hold) and a pipe that takes its place once the
// drain thread runs; false when there is none (the descriptor then stays as it is).
bool prepareDrain(int fd, const struct stat& inherited, int flags, int pipeEnds[2])
{
    Original& original = g_originals[fd - STDOUT_FILENO];
    original.socket = S_ISSOCK(inherited.st_mode);
    original.fd = original.socket ? ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)
                                  : openOwnDescription(fd, flags, inherited);
    if (original.socket && original.fd < 0)
        return false;
    // A pipe whose reader has gone has no description left to open: everything is dropped.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        if (original.fd >= 0)
            ::close(original.fd);
        original.fd = -1;
        return false;
    }
    pipeEnds[0] = aboveStandardStreams(pipeEnds[0]);
    pipeEnds[1] = aboveStandardStreams(pipeEnds[1]);
    if (pipeEnds[0] < 0 || pipeEnds[1] < 0) {
        for (const int fd : {pipeEnds[0], pipeEnds[1], original.fd})
            if (fd >= 0)
                ::close(fd);
        original.fd = -1;
        return false;
    }
    // The thread takes what is there and goes back to its poll: it never waits on one pipe.
    ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    g_drained[fd - STDOUT_FILENO] = pipeEnds[0];
    return true;
}

void protectAll()
{
    takeSignalsAtStart();
    int pipes[2][2] = {{-1, -1}, {-1, -1}};
    bool drained[2] = {false, false};
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat inherited {};
        const int flags = ::fcntl(fd, F_GETFL);
        if (::fstat(fd, &inherited) != 0 || flags < 0)
            continue;
        if (canHold(inherited, flags)) {
            drained[fd - 1] = prepareDrain(fd, inherited, flags, pipes[fd - 1]);
        } else if (::isatty(fd) && !(flags & O_NONBLOCK)) {
            // The descriptor stays as it is: a process started later, by a library too, shares
            // it and writes to the terminal as a program started from a shell does, blocking.
            const int own = openOwnDescription(fd, flags, inherited);
            if (own >= 0)
                writeThrough(fd == STDOUT_FILENO ? stdout : stderr, own);
        }
    }
    if (!drained[0] && !drained[1])
        return;
    const bool running = startDrainThread();
    if (running)
        flushBeforeAnyEnd();
    if (running && drained[1] && g_originals[1].fd >= 0 && __sanitizer_set_report_fd) {
        // A report is the last thing a dying process writes: it goes straight to the original,
        // not through a pipe whose reader dies with the process.
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(g_originals[1].fd)));
    }
    for (int i = 0; i < 2; ++i) {
        if (!drained[i])
            continue;
        if (running) {
            replaceStream(i == 0 ? stdout : stderr, g_originals[i]);
            ::dup2(pipes[i][1], STDOUT_FILENO + i); // without close-on-exec: every child inherits it
        } else {
            ::close(pipes[i][0]);
            if (g_originals[i].fd >= 0)
                ::close(g_originals[i].fd);
        }
        ::close(pipes[i][1]);
    }
}

} // namespace

void protectStandardStreams()
{
    static std::once_flag once;
    std::call_once(once, protectAll);
}

bool writeStandardOutput(const std::string& text)
{
    std::FILE* stream = stdout;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

} // namespace vell

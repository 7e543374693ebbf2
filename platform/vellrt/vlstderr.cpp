// Standard error that neither ends the program (SIGPIPE) nor holds it (a full pipe or terminal).
#include "vlstderr.h"

#include <csignal>
#include <fcntl.h>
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

// Descriptor 2 replaced by a non-blocking description of its own on the same pipe or terminal.
bool replaceWithOwnDescription()
{
    constexpr int kError = STDERR_FILENO;
    struct stat inherited {};
    if (::fstat(kError, &inherited) != 0 || !(S_ISFIFO(inherited.st_mode) || ::isatty(kError)))
        return false;
    const int flags = ::fcntl(kError, F_GETFL);
    // Already non-blocking (for whoever shares it), or not for writing at all: nothing to gain.
    if (flags < 0 || (flags & O_NONBLOCK) || (flags & O_ACCMODE) == O_RDONLY)
        return false;
    // Opening the descriptor's /proc entry opens the pipe or terminal itself anew (a FIFO whose
    // reader has gone refuses with ENXIO: a write then fails with EPIPE at once anyway). Never
    // as a controlling terminal: a process without one would take it.
    const int own = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (flags & O_APPEND));
    if (own < 0)
        return false;
    struct stat opened {};
    bool replaced = false;
    if (::fstat(own, &opened) == 0 && sameObject(inherited, opened))
        replaced = ::dup2(own, kError) == kError; // without close-on-exec, as the inherited one
    ::close(own);
    return replaced;
}

} // namespace

bool protectStandardError()
{
    catchBrokenPipe();
    return replaceWithOwnDescription();
}

} // namespace vell

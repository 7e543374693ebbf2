// The signal state at a program's start: no signal blocked, none ignored, SIGPIPE caught.
#include "vlsignals.h"

#include <csignal>
#include <pthread.h>

namespace vell {

namespace {

extern "C" void onBrokenPipe(int) {}

// The handling of signalNumber when it is ignored: its default, or for SIGPIPE the handler that
// does nothing. A handler of the program's (or a sanitizer's) stays.
void takeSignal(int signalNumber)
{
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO))
        return;
    const bool brokenPipe = signalNumber == SIGPIPE;
    if (current.sa_handler != SIG_IGN && !(brokenPipe && current.sa_handler == SIG_DFL))
        return;
    struct sigaction action {};
    action.sa_handler = brokenPipe ? onBrokenPipe : SIG_DFL;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

void takeSignalsAtStart()
{
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
    // The C library's own signals (thread cancellation) refuse sigaction and are passed over.
    for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
        if (signalNumber != SIGKILL && signalNumber != SIGSTOP)
            takeSignal(signalNumber);
    }
}

} // namespace vell

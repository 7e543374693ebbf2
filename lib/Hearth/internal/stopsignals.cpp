/* SIGTERM, SIGINT and SIGHUP through signalfd on a dedicated thread; an eventfd ends the thread. */
#include "stopsignals.h"

#include <vellrt/vlstdstreams.h>

#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace util::internal {

vl_status StopSignalWatcher::begin(std::function<void(int)> onSignal)
{
    if (m_thread.joinable())
        return VL_STATUS_ALREADY_STARTED;
    // Standard output and standard error (a console or journal that went away, a full pipe or
    // socket) must neither end the service nor hold its stop or its serving.
    vell::protectStandardStreams();
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // A console that closes hangs up: the service run in it with "--test" ends as on Ctrl+C.
    sigaddset(&stopSignals, SIGHUP);
    const int maskError = ::pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    if (maskError != 0)
        return vl_status_getSystemErrorStatusForCode(maskError);

    m_signalFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_signalFd < 0 || m_wakeFd < 0) {
        const vl_status status = vl_status_getSystemErrorStatus();
        finish();
        return status;
    }
    m_onSignal = std::move(onSignal);
    m_thread = std::thread([this] { watch(); });
    return VL_STATUS_SUCCESS;
}

void StopSignalWatcher::finish()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        while (::write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    if (m_signalFd >= 0)
        ::close(m_signalFd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_signalFd = m_wakeFd = -1;
}

void StopSignalWatcher::watch()
{
    for (;;) {
        pollfd fds[2] = {{m_signalFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents & POLLIN)
            return;
        signalfd_siginfo info {};
        while (::read(m_signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            m_onSignal(static_cast<int>(info.ssi_signo));
    }
}

} // namespace util::internal

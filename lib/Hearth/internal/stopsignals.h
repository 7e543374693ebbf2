/* Receives SIGTERM, SIGINT and SIGHUP on a thread of its own (signalfd), so that a stop request runs
 * ordinary code instead of a signal handler. Private to the service host. */
#ifndef HEARTH_INTERNAL_STOPSIGNALS_H
#define HEARTH_INTERNAL_STOPSIGNALS_H

#include <Basalt/vl_status.h>

#include <csignal>
#include <functional>
#include <thread>

namespace util::internal {

class StopSignalWatcher {
public:
    StopSignalWatcher() = default;
    StopSignalWatcher(const StopSignalWatcher&) = delete;
    StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;
    ~StopSignalWatcher() { finish(); }

    /* Blocks SIGTERM, SIGINT and SIGHUP in the calling thread (threads it starts later inherit the
     * mask) and starts the watching thread, which calls onSignal(signalNumber) for each one.
     * Also makes standard output and standard error safe (vell::protectStandardStreams). Call
     * from the main thread before other threads exist. */
    vl_status begin(std::function<void(int)> onSignal);
    // Ends the watching thread (waits for a running onSignal to return). The signals stay
    // blocked: one arriving while the process winds down must not kill it half-way.
    void finish();

private:
    void watch();

    std::function<void(int)> m_onSignal;
    std::thread m_thread;
    int m_signalFd = -1;
    int m_wakeFd = -1;
};

} // namespace util::internal

#endif

/* Runs one piece of blocking work (a projector exchange, connecting) on a thread of its own
 * while the window thread goes on handling its events, user input excepted, until the work has
 * returned. The window keeps painting while a Projector is slow to answer, and a Projector in
 * the same process (whose requests are applied on this very thread) is served meanwhile.
 *
 * The work must not touch windows, and the window thread must not touch what the work uses
 * until the call returns. Calls do not nest: a call made while another runs is refused
 * (returns false without running the work), so a timer cannot start a second exchange on the
 * same connection.
 *
 * Threads: the window thread. */
#ifndef REELCAST_OFFTHREAD_H
#define REELCAST_OFFTHREAD_H

#include <functional>

namespace reelcast {

class OffThread {
public:
    // True when the work ran; its result goes to *result.
    bool run(const std::function<bool()>& work, bool* result = nullptr);
    bool isBusy() const noexcept { return m_busy; }

private:
    bool m_busy = false;
};

} // namespace reelcast

#endif

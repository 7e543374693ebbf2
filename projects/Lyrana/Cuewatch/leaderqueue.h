/* LeaderQueue: the monitor's leader receiver. The listener's thread must not wait for the
 * window thread once per message (a flood would cost a thread wake-up a line), so each leader
 * message is copied, with its time of arrival, into a queue together with the connection
 * changes and the listener's own steps, in the order they came; the first entry put into an
 * empty queue posts one message (kMsgLeaderBatch) to the window, which then takes the whole
 * queue at once (take()). The queue holds at most kMaxQueued entries: past that the oldest
 * are dropped and counted, so a window that falls behind does not grow memory without bound.
 * Posting goes through the window registry: a batch for a window that has gone is dropped.
 *
 * Threads: the receiver calls and trace() on the listener's thread, take() on the window
 * thread; the queue has its own mutex and outlives the listener's thread. */
#ifndef CUEWATCH_LEADERQUEUE_H
#define CUEWATCH_LEADERQUEUE_H

#include <LeaderSync/leaderlistener.h>

#include <desktop/windowregistry.h>
#include <desktop/wintypes.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>
#include <vellrt/vltime.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <variant>

namespace cuewatch {

class LeaderQueue final : public leadersync::LeaderReceiver {
public:
    static constexpr UINT kMsgLeaderBatch = 0x8003;
    static constexpr size_t kMaxQueued = 100000;

    // A leader message, a connection change or a line of the listener's steps.
    struct Entry {
        vell::VLTime time;
        std::variant<vell::VLMsg, leadersync::LeaderConnection, vell::VLString> what;
    };
    struct Batch {
        uint64_t dropped = 0; // entries lost before the first of entries
        std::deque<Entry> entries;
    };

    explicit LeaderQueue(desktop::WindowId window) : m_window(window) {}

    bool leaderMessage(const vell::VLMsg& message, const KeepWaiting& keepWaiting) override;
    void connectionChanged(leadersync::LeaderConnection state, const KeepWaiting& keepWaiting) override;
    // A line: the leader has no place for this monitor.
    void leaderRefused(int32_t reason, const KeepWaiting& keepWaiting) override;
    void trace(const vell::VLString& line);

    // Everything queued so far, oldest first; the queue is empty afterwards.
    Batch take();

private:
    // False when the window has gone (the entry is dropped with everything queued).
    bool push(Entry entry);

    const desktop::WindowId m_window;
    std::mutex m_mutex;
    Batch m_queued;
};

} // namespace cuewatch

#endif

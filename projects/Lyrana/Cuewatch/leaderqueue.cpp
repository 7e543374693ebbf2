// The monitor's leader receiver: what the listener hands over, queued for the window in batches.
#include <Cuewatch/leaderqueue.h>

#include <LeaderSync/leaderprotocol.h>
#include <desktop/appmessage.h>

#include <utility>

namespace cuewatch {

bool LeaderQueue::leaderMessage(const vell::VLMsg& message, const KeepWaiting&)
{
    return push(Entry{vell::VLTime::now(), message});
}

void LeaderQueue::connectionChanged(leadersync::LeaderConnection state, const KeepWaiting&)
{
    push(Entry{vell::VLTime::now(), state});
}

void LeaderQueue::leaderRefused(int32_t reason, const KeepWaiting&)
{
    push(Entry{vell::VLTime::now(), leadersync::noPlaceText(reason)});
}

void LeaderQueue::trace(const vell::VLString& line)
{
    push(Entry{vell::VLTime::now(), line});
}

bool LeaderQueue::push(Entry entry)
{
    bool first = false;
    {
        std::lock_guard guard(m_mutex);
        first = m_queued.entries.empty();
        if (m_queued.entries.size() >= kMaxQueued) {
            m_queued.entries.pop_front();
            ++m_queued.dropped;
        }
        m_queued.entries.push_back(std::move(entry));
    }
    // Only the entry that starts a batch wakes the window: it takes the others with it.
    if (!first || desktop::postAppMessage(m_window, kMsgLeaderBatch, 0, 0))
        return true;
    // Nobody will take the queue any more.
    take();
    return false;
}

LeaderQueue::Batch LeaderQueue::take()
{
    std::lock_guard guard(m_mutex);
    return std::exchange(m_queued, Batch{});
}

} // namespace cuewatch

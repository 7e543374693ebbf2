// The monitor's leader queue: a window that does not keep up loses the oldest entries, counted,
// never the newest, and the queue stays bounded.
#include <Cuewatch/leaderqueue.h>

#include <LeaderSync/leaderprotocol.h>

#include <desktop/appmessage.h>
#include <desktop/offscreenapp.h>
#include <desktop/testing/qtapptest.h>
#include <desktop/windowregistry.h>

#include <QObject>

#include <thread>
#include <variant>

#include <gtest/gtest.h>

using namespace cuewatch;

namespace {

class LeaderQueueTest : public desktop::testing::QtAppTest {};

// A window that takes the whole queue each time it is woken, as the monitor's does, and counts
// its wake-ups.
class BatchWindow : public QObject, public desktop::AppMessageReceiver {
public:
    bool event(QEvent* event) override { return desktop::dispatchAppMessage(event, *this) || QObject::event(event); }
    void onAppMessage(UINT msg, WPARAM, LPARAM) override
    {
        if (msg != LeaderQueue::kMsgLeaderBatch || !queue)
            return;
        ++wakeUps;
        taken += queue->take().entries.size();
    }

    LeaderQueue* queue = nullptr;
    int wakeUps = 0;
    size_t taken = 0;
};

TEST_F(LeaderQueueTest, AFloodWakesTheWindowOncePerBatchNotOncePerMessage)
{
    BatchWindow peer;
    desktop::WindowRegistration window(&peer);
    LeaderQueue queue(window.id());
    peer.queue = &queue;
    constexpr size_t kFlood = 10000;
    for (int flood = 1; flood <= 2; ++flood) {
        SCOPED_TRACE(flood);
        // The listener's thread floods while the window is busy elsewhere (it handles no events
        // meanwhile): everything it queued is one batch, and one wake-up takes it.
        std::thread listener([&queue] {
            for (int32_t song = 0; song < int32_t(kFlood); ++song)
                queue.leaderMessage(leadersync::buildActionValue(leadersync::ACTION_SELECT_SONG, song), {});
        });
        listener.join();
        ASSERT_TRUE(desktop::processEventsUntil([&] { return peer.taken == kFlood * size_t(flood); }, 15000))
            << peer.taken;
        EXPECT_EQ(peer.wakeUps, flood) << "wake-ups for " << kFlood << " messages";
    }
}

TEST_F(LeaderQueueTest, AWindowThatFallsBehindLosesTheOldestEntriesCounted)
{
    QObject peer; // registered, but takes nothing until asked
    desktop::WindowRegistration window(&peer);
    LeaderQueue queue(window.id());
    constexpr int kOver = 5;
    for (int32_t song = 0; song < int32_t(LeaderQueue::kMaxQueued) + kOver; ++song)
        EXPECT_TRUE(queue.leaderMessage(leadersync::buildActionValue(leadersync::ACTION_SELECT_SONG, song), {}));
    queue.connectionChanged(leadersync::LeaderConnection::down, {});

    const LeaderQueue::Batch batch = queue.take();
    EXPECT_EQ(batch.dropped, uint64_t(kOver + 1));
    ASSERT_EQ(batch.entries.size(), LeaderQueue::kMaxQueued);
    const auto* oldest = std::get_if<vell::VLMsg>(&batch.entries.front().what);
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest->getInt(leadersync::kFieldValue, -1), kOver + 1);
    EXPECT_TRUE(std::holds_alternative<leadersync::LeaderConnection>(batch.entries.back().what));
    EXPECT_TRUE(queue.take().entries.empty());
}

TEST_F(LeaderQueueTest, NothingIsKeptForAWindowThatHasGone)
{
    QObject peer;
    desktop::WindowRegistration window(&peer);
    LeaderQueue queue(window.id());
    window.reset();
    EXPECT_FALSE(queue.leaderMessage(leadersync::buildActionOnly(leadersync::ACTION_CLEAR_SONGS), {}));
    EXPECT_TRUE(queue.take().entries.empty());
}

} // namespace

// The window side of the leader listener: what a fake leader on loopback sends reaches the notify
// window as sent messages, in order, and nothing reaches a window that is not there or stopping.
#include "fakeleader.h"

#include <LeaderSync/ui/leaderlistener.h>

#include <desktop/appmessage.h>
#include <desktop/testing/qtapptest.h>

#include <QWidget>

#include <atomic>
#include <vector>

namespace {

constexpr int kWaitMs = 20000;

// Records the sent messages: states as 0/1, refusals as minus their reason, leader messages as
// their action field + 100.
class RecordingWindow : public QWidget, public desktop::AppMessageReceiver {
public:
    std::vector<int> events;

    desktop::WindowId id() const { return m_registration.id(); }
    void onAppMessage(UINT, WPARAM, LPARAM) override {}
    LRESULT onSentMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == LeaderListener::kMsgConnectionState)
            events.push_back(static_cast<int>(wParam));
        else if (msg == LeaderListener::kMsgLeaderRefused)
            events.push_back(-static_cast<int>(wParam));
        else if (msg == LeaderListener::kMsgLeaderMessage)
            events.push_back(100 + reinterpret_cast<const vell::VLMsg*>(lParam)->getInt(leadersync::kFieldAction));
        return 0;
    }
    bool event(QEvent* e) override { return desktop::dispatchAppMessage(e, *this) || QWidget::event(e); }

private:
    desktop::WindowRegistration m_registration{this};
};

class WindowLeaderListenerTest : public desktop::testing::QtAppTest {
protected:
    bool waitFor(const std::function<bool()>& condition) { return desktop::processEventsUntil(condition, kWaitMs); }

    desktop::SyncHandover handover;
    RecordingWindow window;
};

TEST_F(WindowLeaderListenerTest, SendsMessagesAndConnectionStatesToTheWindowInOrder)
{
    std::atomic<int> connections = 0;
    leadertest::FakeLeader leader([&](vell::VLMsgSocket& socket) {
        if (++connections == 1) {
            socket.send(leadersync::buildActionValue(leadersync::ACTION_NO_PLACE, leadersync::NO_PLACE_FULL));
            return;
        }
        if (connections > 2)
            return leader.holdOpen(socket);
        for (int32_t action : {3, 4, 11})
            socket.send(leadertest::actionMessage(action));
    });
    LeaderListener listener(handover, window.id());
    listener.setRetryMs(100);
    listener.connect(leader.connection());
    ASSERT_EQ(listener.start(), VL_STATUS_SUCCESS);
    ASSERT_TRUE(waitFor([&] { return window.events.size() >= 7; }));
    EXPECT_EQ(std::vector<int>(window.events.begin(), window.events.begin() + 7),
              (std::vector<int>{-2, 1, 103, 104, 111, 0, 1}));
    listener.shutdown();
}

TEST_F(WindowLeaderListenerTest, WithoutAWindowMessagesAreDroppedAndAStoppingWindowIsNotTold)
{
    std::atomic<int> connections = 0;
    leadertest::FakeLeader leader([&](vell::VLMsgSocket& socket) {
        if (++connections == 1)
            for (int32_t action : {3, 4})
                socket.send(leadertest::actionMessage(action));
        else
            leader.holdOpen(socket);
    });
    LeaderListener listener(handover, desktop::WindowId::none);
    listener.setRetryMs(100);
    listener.connect(leader.connection());
    listener.start();
    ASSERT_TRUE(waitFor([&] { return leader.accepted() == 2 && listener.isConnected(); }));
    listener.setNotifyWnd(window.id());
    // The window thread is joining the listener, so the last drop waits and is then cancelled.
    listener.shutdown();
    EXPECT_TRUE(window.events.empty());
}

} // namespace

// Application messages posted to a window thread, and the synchronous hand-over from workers.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QObject>
#include <QString>

#include <desktop/appmessage.h>
#include <desktop/synchandover.h>
#include <desktop/testing/qtapptest.h>

namespace {

using desktop::processEventsUntil;

struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A minimal window-side object: hands application messages to its hook.
class Receiver : public QObject, public desktop::AppMessageReceiver {
public:
    std::vector<Received> received;
    std::vector<QString> texts;
    bool readsText = false;

    void onAppMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back({msg, wParam, lParam});
        if (readsText)
            texts.push_back(*reinterpret_cast<const QString*>(lParam));
    }
    bool event(QEvent* e) override
    {
        return desktop::dispatchAppMessage(e, *this) || QObject::event(e);
    }
};

class AppMessages : public desktop::testing::QtAppTest {};

TEST_F(AppMessages, DeliversPostedMessagesInOrderOnTheWindowThread)
{
    Receiver receiver;
    std::thread worker([&] {
        EXPECT_TRUE(desktop::postAppMessage(&receiver, 0x8000, 1, 10));
        EXPECT_TRUE(desktop::postAppMessage(&receiver, 0xBFFF, 2, -20));
    });
    worker.join();
    ASSERT_TRUE(processEventsUntil([&] { return receiver.received.size() == 2; }, 5000));
    EXPECT_EQ(receiver.received[0].msg, 0x8000u);
    EXPECT_EQ(receiver.received[0].wParam, 1u);
    EXPECT_EQ(receiver.received[0].lParam, 10);
    EXPECT_EQ(receiver.received[1].msg, 0xBFFFu);
    EXPECT_EQ(receiver.received[1].lParam, -20);
}

TEST_F(AppMessages, RefusesIdsOutsideTheApplicationRange)
{
    Receiver receiver;
    EXPECT_FALSE(desktop::postAppMessage(&receiver, 0x7FFF, 0, 0));
    EXPECT_FALSE(desktop::postAppMessage(&receiver, 0xC000, 0, 0));
    EXPECT_FALSE(desktop::postAppMessage(nullptr, 0x8000, 0, 0));
    processEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(receiver.received.empty());
}

TEST_F(AppMessages, PostedDataOutlivesTheWorker)
{
    Receiver receiver;
    receiver.readsText = true;
    std::thread worker([&] {
        auto text = std::make_shared<const QString>(QStringLiteral("from the worker"));
        desktop::postAppMessage(&receiver, 0x8004, 0, std::shared_ptr<const void>(text));
    }); // the worker's own reference is gone before the window thread reads the message
    worker.join();
    ASSERT_TRUE(processEventsUntil([&] { return receiver.texts.size() == 1; }, 5000));
    EXPECT_EQ(receiver.texts[0], QStringLiteral("from the worker"));
}

class SyncHandover : public desktop::testing::QtAppTest {};

TEST_F(SyncHandover, RunsTheCallOnTheWindowThreadAndReturnsItsResult)
{
    desktop::SyncHandover handover;
    Receiver receiver;
    std::atomic<bool> done = false;
    vl_status status = 1;
    LRESULT result = 0;
    std::thread::id ranOn;
    QString request = QStringLiteral("request"); // lParam may point at the worker's data
    std::thread worker([&] {
        status = handover.call(
            [&] {
                ranOn = std::this_thread::get_id();
                return LRESULT(42);
            },
            &result);
        if (status == VL_STATUS_SUCCESS)
            status = handover.sendAppMessage(&receiver, 0x8000, 7, reinterpret_cast<LPARAM>(&request));
        done = true;
    });
    ASSERT_TRUE(processEventsUntil([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(status, VL_STATUS_SUCCESS);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].wParam, 7u);
}

TEST_F(SyncHandover, ShutdownWakesAWaitingWorkerAndTheCallNeverRuns)
{
    desktop::SyncHandover handover;
    std::atomic<bool> ran = false;
    std::atomic<bool> started = false;
    vl_status status = VL_STATUS_SUCCESS;
    // The window thread does not process events here: the call stays queued, as when the
    // window is closing and joins its workers.
    std::thread worker([&] {
        started = true;
        status = handover.call([&] {
            ran = true;
            return LRESULT(0);
        });
    });
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    handover.shutdown();
    worker.join(); // would hang if shutdown did not wake the worker
    EXPECT_EQ(status, VL_STATUS_CLOSED);
    processEventsUntil([] { return false; }, 50);
    EXPECT_FALSE(ran);
    EXPECT_EQ(handover.call([] { return LRESULT(1); }), VL_STATUS_CLOSED);
}

TEST_F(SyncHandover, WorkerAskedToStopGivesUpAPendingCall)
{
    desktop::SyncHandover handover;
    std::atomic<bool> stop = false;
    std::atomic<bool> ran = false;
    vl_status status = VL_STATUS_SUCCESS;
    std::thread worker([&] {
        status = handover.call(
            [&] {
                ran = true;
                return LRESULT(0);
            },
            nullptr, [&] { return !stop.load(); }, 10);
    });
    stop = true;
    worker.join();
    EXPECT_EQ(status, VL_STATUS_CLOSED);
    processEventsUntil([] { return false; }, 50);
    EXPECT_FALSE(ran);
}

} // namespace

// Application messages posted to registered windows, and the synchronous hand-over from workers.
#include <atomic>
#include <memory>
#include <thread>

#include <QString>

#include <desktop/appmessage.h>
#include <desktop/synchandover.h>
#include <desktop/testing/qtapptest.h>

#include "testmain/kernelview.h"
#include "testwindow.h"

namespace {

using desktop::processEventsUntil;
using desktop::testing::TestWindow;

// The test thread doubles as the window thread here: a test posts messages, then runs the event
// loop through processEventsUntil before it looks at what the TestWindow recorded.
class AppMessages : public desktop::testing::QtAppTest {};

// The two ids are the ends of the accepted range, 0x8000 and 0xBFFF; the next test tries the
// neighbours just outside it. The negative lParam checks that the sign survives the trip.
TEST_F(AppMessages, DeliversPostedMessagesInOrderOnTheWindowThread)
{
    TestWindow window;
    const desktop::WindowId id = window.id();
    // The worker gets only the id, by value, so it never touches the window object itself.
    std::thread worker([id] {
        EXPECT_TRUE(desktop::postAppMessage(id, 0x8000, 1, 10));
        EXPECT_TRUE(desktop::postAppMessage(id, 0xBFFF, 2, -20));
    });
    // Joining first means both messages are posted before the loop is run, so the order seen is
    // the order of posting.
    worker.join();
    // An assertion, since the lines below index posted[0] and posted[1].
    ASSERT_TRUE(processEventsUntil([&] { return window.posted.size() == 2; }, 5000));
    EXPECT_EQ(window.posted[0].msg, 0x8000u);
    EXPECT_EQ(window.posted[0].wParam, 1u);
    EXPECT_EQ(window.posted[0].lParam, 10);
    EXPECT_EQ(window.posted[1].msg, 0xBFFFu);
    EXPECT_EQ(window.posted[1].lParam, -20);
    EXPECT_TRUE(window.sent.empty());
}

TEST_F(AppMessages, RefusesIdsOutsideTheApplicationRangeAndUnknownWindows)
{
    TestWindow window;
    EXPECT_FALSE(desktop::postAppMessage(window.id(), 0x7FFF, 0, 0));
    EXPECT_FALSE(desktop::postAppMessage(window.id(), 0xC000, 0, 0));
    EXPECT_FALSE(desktop::postAppMessage(desktop::WindowId::none, 0x8000, 0, 0));
    EXPECT_FALSE(desktop::postAppMessage(desktop::WindowId(~0ull), 0x8000, 0, 0));
    // The condition never holds, so this runs events for the whole 50 ms: a refused message that
    // had been queued after all would show up in posted.
    processEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(window.posted.empty());
}

TEST_F(AppMessages, PostedDataOutlivesTheWorker)
{
    TestWindow window;
    std::vector<QString> texts;
    // Copies the text while the message is being delivered, because lParam is a bare pointer to
    // data that the message keeps alive.
    window.onPosted = [&](const desktop::testing::Received& m) {
        texts.push_back(*reinterpret_cast<const QString*>(m.lParam));
    };
    const desktop::WindowId id = window.id();
    std::thread worker([id] {
        // Handing over a shared_ptr instead of a plain lParam lets the message share ownership of
        // the string.
        auto text = std::make_shared<const QString>(QStringLiteral("from the worker"));
        EXPECT_TRUE(desktop::postAppMessage(id, 0x8004, 0, std::shared_ptr<const void>(text)));
    }); // the worker's own reference is gone before the window thread reads the message
    worker.join();
    ASSERT_TRUE(processEventsUntil([&] { return texts.size() == 1; }, 5000));
    EXPECT_EQ(texts[0], QStringLiteral("from the worker"));
}

class SyncHandover : public desktop::testing::QtAppTest {};

// A single worker makes both kinds of hand-over in turn: call() runs a function, sendAppMessage()
// goes through the window. The different results, 42 and 99, show that each answer comes from its
// own route.
TEST_F(SyncHandover, RunsTheCallOnTheWindowThreadAndReturnsItsResult)
{
    desktop::SyncHandover handover;
    TestWindow window;
    window.sentResult = 99;
    const desktop::WindowId id = window.id();
    std::atomic<bool> done = false;
    vl_status callStatus = 1, sendStatus = 1;
    LRESULT result = 0, sentResult = 0;
    std::thread::id ranOn;
    QString request = QStringLiteral("request"); // lParam may point at the worker's data
    std::thread worker([&] {
        callStatus = handover.call(
            [&] {
                ranOn = std::this_thread::get_id();
                return LRESULT(42);
            },
            &result);
        sendStatus = handover.sendAppMessage(id, 0x8000, 7, reinterpret_cast<LPARAM>(&request),
                                             &sentResult);
        done = true;
    });
    // The worker blocks until this thread has served its calls, so events must be processed before
    // the join; joining first would leave both threads waiting. The join then makes the plain
    // variables that the worker wrote readable here.
    ASSERT_TRUE(processEventsUntil([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(callStatus, VL_STATUS_SUCCESS);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(sendStatus, VL_STATUS_SUCCESS);
    EXPECT_EQ(sentResult, 99);
    ASSERT_EQ(window.sent.size(), 1u);
    EXPECT_EQ(window.sent[0].wParam, 7u);
    EXPECT_TRUE(window.posted.empty()); // a sent message goes to the message map only
}

// The window may go before the send is queued or while it waits; either way the worker must get
// VL_STATUS_INVALID_HANDLE.
TEST_F(SyncHandover, SendingToAWindowThatWentDeliversNothing)
{
    desktop::SyncHandover handover;
    auto window = std::make_unique<TestWindow>();
    const desktop::WindowId id = window->id();
    std::atomic<bool> queued = false;
    // Starts as success, so the failure expected below must have been written by the call.
    vl_status status = VL_STATUS_SUCCESS;
    std::thread worker([&] {
        queued = true;
        status = handover.sendAppMessage(id, 0x8001, 0, 0);
    });
    // Shows only that the worker has reached the line before its send, not that the send is
    // queued.
    while (!queued)
        std::this_thread::yield();
    window.reset(); // the window goes while the worker's call may be queued
    std::atomic<bool> ended = false;
    // Waits for the worker on a thread of its own, which leaves this thread free to process the
    // events the send may need in order to end.
    std::thread watcher([&] {
        worker.join();
        ended = true;
    });
    ASSERT_TRUE(processEventsUntil([&] { return ended.load(); }, 10000));
    watcher.join();
    EXPECT_EQ(status, VL_STATUS_INVALID_HANDLE);
    EXPECT_EQ(handover.sendAppMessage(id, 0x8001, 0, 0), VL_STATUS_INVALID_HANDLE);
}

TEST_F(SyncHandover, ShutdownWakesAWaitingWorkerAndTheCallNeverRuns)
{
    desktop::SyncHandover handover;
    std::atomic<bool> ran = false;
    // Stays 0 until the worker stores its id, which it does before making the call that blocks it.
    std::atomic<pid_t> workerId = 0;
    vl_status status = VL_STATUS_SUCCESS;
    // The window thread does not process events here: the call stays queued, as when the
    // window is closing and joins its workers.
    std::thread worker([&] {
        workerId = suite_testing::currentThreadId();
        status = handover.call([&] {
            ran = true;
            return LRESULT(0);
        });
    });
    // Shut down once the worker waits for its call, so shutdown is what wakes it.
    EXPECT_TRUE(suite_testing::waitForKernel([&] { return suite_testing::blockedWaiting(workerId); }));
    handover.shutdown();
    worker.join(); // would hang if shutdown did not wake the worker
    EXPECT_EQ(status, VL_STATUS_CLOSED);
    // Runs the loop after the shutdown, so a call still left in the queue would get its chance to
    // run and set ran.
    processEventsUntil([] { return false; }, 50);
    EXPECT_FALSE(ran);
    EXPECT_EQ(handover.call([] { return LRESULT(1); }), VL_STATUS_CLOSED);
}

// No events are processed before the join, so the worker can only leave its call through the
// condition it passed, which turns false once stop is set. This holds whether stop is set before
// or after the call begins to wait.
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
    // The abandoned call must not run later either: its lambda refers to locals of this test.
    processEventsUntil([] { return false; }, 50);
    EXPECT_FALSE(ran);
}

} // namespace

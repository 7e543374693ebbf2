// Thread ownership: which thread the caller is on, and debug builds ending the process when a
// window-side call comes from another thread.
#include <thread>

#include <desktop/appmessage.h>
#include <desktop/threadcheck.h>
#include <desktop/windowregistry.h>
#include <desktop/testing/qtapptest.h>

#include "testwindow.h"

namespace {

using desktop::testing::TestWindow;

class ThreadCheck : public desktop::testing::QtAppTest {};

TEST_F(ThreadCheck, KnowsTheUiThreadAndTheObjectsThread)
{
    QObject object;
    EXPECT_TRUE(desktop::isUiThread());
    EXPECT_TRUE(desktop::isObjectThread(&object));
    bool uiThreadOnWorker = true, objectThreadOnWorker = true;
    std::thread worker([&] {
        uiThreadOnWorker = desktop::isUiThread();
        objectThreadOnWorker = desktop::isObjectThread(&object);
    });
    worker.join();
    EXPECT_FALSE(uiThreadOnWorker);
    EXPECT_FALSE(objectThreadOnWorker);
    EXPECT_FALSE(desktop::isObjectThread(nullptr));
}

#ifndef NDEBUG
// Runs fn on a new thread and waits for it; the death tests make their wrong-thread calls so.
template <typename Fn>
void onWorker(Fn fn)
{
    std::thread(fn).join();
}

TEST_F(ThreadCheck, WindowSideCallsFromAWorkerEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestWindow window;
    const desktop::WindowId id = window.id();
    EXPECT_DEATH(onWorker([id] { desktop::windowPeer(id); }), "must be called on the window's thread");
    EXPECT_DEATH(onWorker([id] { desktop::unregisterWindow(id); }), "must be called on the window's thread");
    EXPECT_DEATH(onWorker([] { desktop::processEventsUntil([] { return true; }, 0); }),
                 "must be called on the UI thread");
    // Posting is the one thing a worker may do.
    bool posted = false;
    onWorker([&] { posted = desktop::postAppMessage(id, 0x8000, 0, 0); });
    EXPECT_TRUE(posted);
}
#endif

} // namespace

// The live-window registry: ids of live windows, posts to windows that have gone, and workers
// posting while windows come and go.
#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include <desktop/appmessage.h>
#include <desktop/windowregistry.h>
#include <desktop/testing/qtapptest.h>

#include "testwindow.h"

namespace {

using desktop::processEventsUntil;
using desktop::WindowId;
using desktop::testing::TestWindow;

// Message data that counts its live copies, so that a message dropped anywhere shows as a leak.
struct Payload {
    static inline std::atomic<int> alive{0};
    explicit Payload(WindowId to) : target(to) { ++alive; }
    ~Payload() { --alive; }
    Payload(const Payload&) = delete;
    Payload& operator=(const Payload&) = delete;
    WindowId target;
};

std::shared_ptr<const void> payloadFor(WindowId id)
{
    return std::make_shared<const Payload>(id);
}

class WindowRegistry : public desktop::testing::QtAppTest {};

TEST_F(WindowRegistry, IdsNameLiveWindowsAndAreNeverReused)
{
    auto first = std::make_unique<TestWindow>();
    const WindowId firstId = first->id();
    EXPECT_NE(firstId, WindowId::none);
    EXPECT_TRUE(desktop::isWindow(firstId));
    EXPECT_EQ(desktop::windowPeer(firstId), first.get());
    first.reset();
    EXPECT_FALSE(desktop::isWindow(firstId));
    EXPECT_EQ(desktop::windowPeer(firstId), nullptr);

    TestWindow second;
    EXPECT_NE(second.id(), firstId);
    EXPECT_FALSE(desktop::isWindow(WindowId::none));
    EXPECT_EQ(desktop::registerWindow(nullptr), WindowId::none);
}

TEST_F(WindowRegistry, PeerDeletedWithoutUnregisteringLeavesTheRegistry)
{
    auto parent = std::make_unique<QWidget>();
    auto* child = new QWidget(parent.get());
    const WindowId id = desktop::registerWindow(child); // no registration object holds it
    ASSERT_TRUE(desktop::isWindow(id));
    parent.reset(); // deletes the child with its parent
    EXPECT_FALSE(desktop::isWindow(id));
    EXPECT_FALSE(desktop::postAppMessage(id, 0x8000, 0, payloadFor(id)));
    EXPECT_EQ(Payload::alive.load(), 0);
}

TEST_F(WindowRegistry, MessagesToAWindowThatWentAreRefusedOrDroppedAndFreed)
{
    auto window = std::make_unique<TestWindow>();
    const WindowId id = window->id();
    std::weak_ptr<const void> queued;
    {
        auto data = payloadFor(id);
        queued = data;
        ASSERT_TRUE(desktop::postAppMessage(id, 0x8001, 0, std::move(data)));
    }
    EXPECT_FALSE(queued.expired()); // held by the queued message
    window.reset();                 // the window closes before its thread reads the message
    EXPECT_TRUE(queued.expired());
    EXPECT_FALSE(desktop::postAppMessage(id, 0x8001, 0, payloadFor(id)));
    EXPECT_FALSE(desktop::postAppMessage(id, 0x8001, 0, 5));
    processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(Payload::alive.load(), 0);
}

TEST_F(WindowRegistry, MessagesQueuedBeforeUnregisteringNeverReachTheHooks)
{
    TestWindow window; // the peer stays while the window has left the registry
    ASSERT_TRUE(desktop::postAppMessage(window.id(), 0x8002, 0, payloadFor(window.id())));
    window.unregister();
    processEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(window.posted.empty());
    EXPECT_EQ(Payload::alive.load(), 0);
}

// Several workers post to windows that the window thread keeps creating and destroying. Posts
// to windows known to be gone must fail, every delivered message must reach the window it was
// addressed to, and every message's data must be freed (ASan reports the rest).
TEST_F(WindowRegistry, WorkersPostWhileWindowsComeAndGo)
{
    constexpr int kWorkers = 4;
    constexpr int kRounds = 150;
    std::mutex idsMutex;
    std::vector<WindowId> liveIds, goneIds;
    std::atomic<bool> stop = false;
    std::atomic<int> acceptedForGone = 0, accepted = 0, wrongWindow = 0, delivered = 0;

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            std::minstd_rand random(w + 1);
            while (!stop) {
                // Bounded, so that a loaded machine cannot leave the window thread an
                // ever-growing queue to work through.
                if (Payload::alive.load() > 512) {
                    std::this_thread::yield();
                    continue;
                }
                WindowId live = WindowId::none, gone = WindowId::none;
                {
                    std::lock_guard lock(idsMutex);
                    if (!liveIds.empty())
                        live = liveIds[random() % liveIds.size()];
                    if (!goneIds.empty())
                        gone = goneIds[random() % goneIds.size()];
                }
                if (live != WindowId::none && desktop::postAppMessage(live, 0x8010, 0, payloadFor(live)))
                    ++accepted;
                if (gone != WindowId::none && desktop::postAppMessage(gone, 0x8010, 0, payloadFor(gone)))
                    ++acceptedForGone;
                std::this_thread::yield();
            }
        });
    }

    std::vector<std::unique_ptr<TestWindow>> windows;
    std::minstd_rand random(99);
    for (int round = 0; round < kRounds; ++round) {
        auto window = std::make_unique<TestWindow>();
        window->onPosted = [&delivered, &wrongWindow, id = window->id()](const auto& m) {
            ++delivered;
            if (static_cast<const Payload*>(reinterpret_cast<const void*>(m.lParam))->target != id)
                ++wrongWindow;
        };
        {
            std::lock_guard lock(idsMutex);
            liveIds.push_back(window->id());
        }
        windows.push_back(std::move(window));
        QCoreApplication::processEvents();
        if (windows.size() > 3) {
            const std::size_t victim = random() % windows.size();
            const WindowId id = windows[victim]->id();
            {
                std::lock_guard lock(idsMutex);
                std::erase(liveIds, id);
            }
            windows.erase(windows.begin() + std::ptrdiff_t(victim)); // destroys the window
            std::lock_guard lock(idsMutex);
            goneIds.push_back(id); // listed only once it is gone
        }
    }
    // Let the workers run against a stable set for a moment, with the events flowing.
    processEventsUntil([&] { return delivered.load() > 100; }, 10000);
    stop = true;
    for (auto& worker : workers)
        worker.join();
    windows.clear();
    processEventsUntil([] { return false; }, 50);

    EXPECT_GT(accepted.load(), 0);
    EXPECT_GT(delivered.load(), 0);
    EXPECT_EQ(acceptedForGone.load(), 0);
    EXPECT_EQ(wrongWindow.load(), 0);
    EXPECT_EQ(Payload::alive.load(), 0);
}

} // namespace

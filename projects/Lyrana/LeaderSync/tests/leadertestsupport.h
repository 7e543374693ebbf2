// The leader's side for the tests: the owner's thread as a plain queue that the test drains,
// a leader state that counts its snapshots, and a started manager on a loopback port.
#ifndef LEADERSYNC_TESTS_LEADERTESTSUPPORT_H
#define LEADERSYNC_TESTS_LEADERTESTSUPPORT_H

#include "ownerqueue.h"
#include "testfollower.h"

#include <LeaderSync/followermanager.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace leadertest {

// Waits for done() without running the owner's queue.
inline bool waitUntil(const std::function<bool()>& done, int32_t timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline leadersync::FollowerManagerOptions loopbackOptions()
{
    leadersync::FollowerManagerOptions options;
    options.host = "127.0.0.1";
    options.port = 0;
    options.acceptTimeoutMs = 100;
    options.advertise = false;
    options.program = util::VLAppInfo(0x4C59, 0, "Cuecaller", 1, 0, 11, 100);
    return options;
}

inline std::shared_ptr<const vell::VLString> songText(const char* title)
{
    return std::make_shared<const vell::VLString>(
        vell::VLString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><song><title>") + vell::VLString(title)
        + vell::VLString("</title></song>"));
}

// A leader on loopback: its state, the owner's queue, the manager and its state reports; log
// (when given) outlives it.
struct Leader {
    explicit Leader(leadersync::FollowerManagerOptions options = loopbackOptions(), vell::VLLog* log = nullptr)
        : manager(
              std::move(options), [this](std::function<void()> task) { return owner.post(std::move(task)); },
              [this] {
                  ++snapshotsTaken;
                  return std::make_shared<const leadersync::SyncSnapshot>(state);
              },
              log)
    {
        manager.setStateListener([this](const leadersync::FollowerServerState& s) { reports.push_back(s); });
    }
    ~Leader() { manager.stop(); }

    bool start()
    {
        const bool listening = manager.start();
        owner.runPending();
        return listening;
    }
    uint16_t port() const { return manager.port(); }
    // A follower that is admitted and has its whole sync (syncLength messages).
    std::unique_ptr<TestFollower> join(size_t syncLength)
    {
        auto follower = std::make_unique<TestFollower>(port());
        EXPECT_TRUE(follower->connected());
        EXPECT_TRUE(owner.runUntil([&] { return follower->count() >= syncLength; }));
        return follower;
    }
    size_t emptySyncLength() const { return 5; }
    bool waitForFollowers(size_t n)
    {
        return owner.runUntil([&] { return manager.followerCount() == n && manager.connectionCount() == n; });
    }

    OwnerQueue owner;
    leadersync::SyncSnapshot state;
    std::atomic<int> snapshotsTaken{0};
    std::vector<leadersync::FollowerServerState> reports;
    leadersync::FollowerManager manager;
};

} // namespace leadertest

#endif

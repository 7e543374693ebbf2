// Condition variables: wake exactly one, wake all, time-outs that keep the caller's depth,
// close, and destroy while the caller holds the guarding mutex.
#include <Basalt/vl_cond.h>
#include <Basalt/vl_mutex.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Starts `count` threads that each wait once on cond and record their result. Returns once
// every one of them is inside its wait: each takes the guarding mutex before it counts itself
// ready and gives it up only inside the wait, so holding the mutex here proves it.
struct Waiters {
    std::vector<std::thread> threads;
    std::vector<std::atomic<vl_status>> results;
    std::atomic<int> ready{0};
    std::atomic<int> done{0};

    Waiters(vl_condvar_t cond, int count) : results(count)
    {
        for (auto& r : results)
            r = 0xFFFFFFFFu;
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([this, cond, i] {
                vl_condvar_acquireMutex(cond);
                ++ready;
                results[i] = vl_condvar_wait(cond);
                const bool held = vl_condvar_mutexHasLock(cond);
                vl_condvar_releaseMutex(cond);
                if (!held)
                    results[i] = 0xDEADu;
                ++done;
            });
        }
        while (ready < count)
            std::this_thread::sleep_for(1ms);
        vl_condvar_acquireMutex(cond);
        vl_condvar_releaseMutex(cond);
    }
    ~Waiters()
    {
        for (auto& t : threads)
            t.join();
    }
    int count(vl_status s) const
    {
        int n = 0;
        for (const auto& r : results)
            n += r == s;
        return n;
    }
    void waitUntilDone(int n) const
    {
        for (int i = 0; i < 5000 && done < n; ++i)
            std::this_thread::sleep_for(1ms);
    }
};

TEST(Condvar, OneSignalWakesExactlyOneOfThreeAndBroadcastTheRest)
{
    vl_condvar_t cond = vl_condvar_create(0);
    ASSERT_NE(cond, nullptr);
    {
        Waiters waiters(cond, 3);
        EXPECT_EQ(vl_condvar_signal(cond), 0u);
        waiters.waitUntilDone(1);
        std::this_thread::sleep_for(100ms); // room for a wrongly woken second waiter
        EXPECT_EQ(waiters.done.load(), 1);
        EXPECT_EQ(waiters.count(0), 1);
        EXPECT_EQ(vl_condvar_broadcast(cond), 0u);
        waiters.waitUntilDone(3);
        EXPECT_EQ(waiters.count(0), 3);
    }
    EXPECT_EQ(vl_condvar_destroy(cond), 0u);
}

TEST(Condvar, SignalWithoutWaiterIsNotRememberedAndTimeoutKeepsTheDepth)
{
    vl_mutex_t guard = vl_mutex_create(VL_MUTEX_RECURSIVE, nullptr);
    vl_condvar_t cond = vl_condvar_create_ex(0, guard);
    EXPECT_EQ(vl_condvar_getMutex(cond), guard);
    EXPECT_EQ(vl_condvar_signal(cond), 0u);
    vl_mutex_lock(guard);
    vl_mutex_lock(guard);
    EXPECT_EQ(vl_condvar_timedWait(cond, 100), VL_STATUS_TIMEOUT);
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_TIMEOUT);
    EXPECT_EQ(vl_mutex_forceUnlock(guard), 2);

    // Without holding the mutex, the wait takes it and gives it back.
    EXPECT_EQ(vl_condvar_timedWait(cond, 20), VL_STATUS_TIMEOUT);
    EXPECT_FALSE(vl_mutex_isLocked(guard));

    EXPECT_EQ(vl_condvar_destroy(cond), 0u);
    // The caller's mutex outlives the condition variable.
    EXPECT_EQ(vl_mutex_lock(guard), 0u);
    vl_mutex_unlock(guard);
    vl_mutex_destroy(guard);
}

TEST(Condvar, CloseWakesEveryWaiterAndRefusesLaterUse)
{
    vl_condvar_t cond = vl_condvar_create(0);
    {
        Waiters waiters(cond, 2);
        EXPECT_EQ(vl_condvar_close(cond), 0u);
        waiters.waitUntilDone(2);
        EXPECT_EQ(waiters.count(VL_STATUS_CLOSED), 2);
    }
    EXPECT_TRUE(vl_condvar_isClosed(cond));
    vl_status_setLastError(VL_STATUS_BUSY);
    EXPECT_EQ(vl_condvar_wait(cond), VL_STATUS_CLOSED);
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_BUSY); // returned, not reported
    EXPECT_EQ(vl_condvar_signal(cond), VL_STATUS_CLOSED);
    EXPECT_EQ(vl_condvar_broadcast(cond), VL_STATUS_CLOSED);
    EXPECT_EQ(vl_condvar_close(cond), 0u);
    vl_condvar_destroy(cond);
}

TEST(Condvar, DestroyLeavesTheCallersMutexHeld)
{
    vl_mutex_t guard = vl_mutex_create(VL_MUTEX_RECURSIVE, nullptr);
    vl_condvar_t cond = vl_condvar_create_ex(0, guard);
    Waiters waiters(cond, 2);
    vl_mutex_lock(guard);
    vl_mutex_lock(guard);
    EXPECT_EQ(vl_condvar_destroy(cond), 0u);
    waiters.waitUntilDone(2);
    EXPECT_EQ(waiters.count(VL_STATUS_CLOSED), 2);
    EXPECT_EQ(vl_mutex_forceUnlock(guard), 2);
    vl_mutex_destroy(guard);
}

TEST(Condvar, InvalidHandles)
{
    vl_mutex_t notACond = vl_mutex_create(0, nullptr);
    for (void* bad : {static_cast<void*>(nullptr), notACond}) {
        EXPECT_EQ(vl_condvar_wait(bad), VL_STATUS_INVALID_HANDLE);
        EXPECT_EQ(vl_condvar_signal(bad), VL_STATUS_INVALID_HANDLE);
        EXPECT_EQ(vl_condvar_destroy(bad), VL_STATUS_INVALID_HANDLE);
        EXPECT_TRUE(vl_condvar_isClosed(bad));
        EXPECT_FALSE(vl_condvar_isValidHandle(bad));
        EXPECT_EQ(vl_condvar_getMutex(bad), nullptr);
        EXPECT_EQ(vl_condvar_acquireMutex(bad), 0u);
    }
    vl_condvar_t other = vl_condvar_create(0);
    EXPECT_EQ(vl_condvar_create_ex(0, other), nullptr);
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_INVALID_HANDLE);
    vl_condvar_destroy(other);
    vl_mutex_destroy(notACond);
}

} // namespace

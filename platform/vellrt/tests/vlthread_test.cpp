// Worker thread life cycle: start, cooperative stop, join, restart, destruction under a run.
#include <vellrt/vlthread.h>
#include <vellrt/vlthreadcollection.h>
#include <vellrt/vllockableobject.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vell;

namespace {

// Loops in short steps until stopped, as the suite's servers do.
class LoopingThread : public VLThread {
public:
    ~LoopingThread() override { stop(true); }
    int32_t run() override
    {
        while (runnable())
        {
            ++passes;
            sleepUnlessStopped(1000);
        }
        return 7;
    }
    std::atomic<int> passes{0};
};

class CountingThread : public VLThread {
public:
    explicit CountingThread(std::atomic<int>& ended) : m_ended(ended) {}
    ~CountingThread() override { stop(true); }
    int32_t run() override
    {
        while (runnable())
            sleep(5);
        ++m_ended;
        return 0;
    }

private:
    std::atomic<int>& m_ended;
};

} // namespace

TEST(VLThread, StopWakesALongSleepAndWaitJoins)
{
    LoopingThread thread;
    EXPECT_TRUE(thread.stopped());
    ASSERT_EQ(thread.start(), VL_STATUS_SUCCESS);
    EXPECT_FALSE(thread.stopped());
    EXPECT_EQ(thread.start(), VL_STATUS_ALREADY_STARTED);
    while (thread.passes.load() == 0)
        VLThread::sleep(1);

    auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(thread.stop(true), VL_STATUS_SUCCESS);
    // The run loop sleeps 1000 ms per pass; stop must cut that sleep short.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(900));
    EXPECT_TRUE(thread.stopped());
    EXPECT_EQ(thread.exitCode(), 7);
}

TEST(VLThread, WaitUntilStoppedWaitsForTheRealEnd)
{
    class SlowEnd : public VLThread {
    public:
        ~SlowEnd() override { stop(true); }
        int32_t run() override
        {
            while (runnable())
                sleep(2);
            sleep(400); // longer than any fixed grace period a caller might assume
            finished = true;
            return 0;
        }
        std::atomic<bool> finished{false};
    } thread;
    ASSERT_EQ(thread.start(), VL_STATUS_SUCCESS);
    thread.stop(false);
    EXPECT_EQ(thread.waitUntilStopped(0), VL_STATUS_TIMEOUT);
    EXPECT_EQ(thread.waitUntilStopped(), VL_STATUS_SUCCESS);
    EXPECT_TRUE(thread.finished.load());
}

TEST(VLThread, CanBeStartedAgainAfterItEnded)
{
    LoopingThread thread;
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_EQ(thread.start(), VL_STATUS_SUCCESS);
        EXPECT_TRUE(thread.runnable());
        thread.stop(true);
        EXPECT_TRUE(thread.stopped());
    }
}

TEST(VLThread, DestroyingARunningThreadJoinsIt)
{
    auto* thread = new LoopingThread;
    ASSERT_EQ(thread->start(), VL_STATUS_SUCCESS);
    delete thread; // must neither hang nor leave the run loop on freed memory (ASan watches)
}

TEST(VLThread, KnowsItsOwnThread)
{
    class Probe : public VLThread {
    public:
        ~Probe() override { stop(true); }
        int32_t run() override
        {
            onOwnThread = isCurrentThread();
            return 0;
        }
        std::atomic<bool> onOwnThread{false};
    } thread;
    EXPECT_FALSE(thread.isCurrentThread());
    ASSERT_EQ(thread.start(), VL_STATUS_SUCCESS);
    ASSERT_EQ(thread.waitUntilStopped(), VL_STATUS_SUCCESS);
    EXPECT_TRUE(thread.onOwnThread.load());
    EXPECT_FALSE(thread.isCurrentThread());
}

#ifndef NDEBUG
TEST(VLThreadDeathTest, DestroyingARunningThreadEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No stop in the subclass's destructor: run() would go on using a destroyed subclass.
    class Forgetful : public VLThread {
    public:
        int32_t run() override
        {
            while (runnable())
                sleepUnlessStopped(10);
            return 0;
        }
    };
    EXPECT_DEATH(
        {
            auto* thread = new Forgetful;
            thread->start();
            delete thread;
        },
        "a stopped VLThread");
}

TEST(VLThreadDeathTest, WrongThreadCallsEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(LoopingThread().sleepUnlessStopped(0), "the VLThread's own thread");
    // An object that records its owner, called from another thread.
    struct Owned {
        VLThreadOwner owner;
        void touch() const { VL_ASSERT_OWNING_THREAD(owner); }
    } owned;
    owned.touch();
    EXPECT_DEATH(std::thread([&] { owned.touch(); }).join(), "must be called on the owning thread");
    // Handed over: the adopting thread owns it, and the maker no longer does.
    std::thread([&] {
        owned.owner.adoptCurrentThread();
        owned.touch();
    }).join();
    EXPECT_FALSE(owned.owner.isOwningThread());
    EXPECT_DEATH(owned.touch(), "must be called on the owning thread");
}
#endif

TEST(VLThreadCollection, ShutdownStopsJoinsAndDeletesEveryThread)
{
    std::atomic<int> ended{0};
    VLThreadCollection collection;
    for (int i = 0; i < 4; ++i)
    {
        auto* thread = new CountingThread(ended);
        ASSERT_EQ(thread->start(), VL_STATUS_SUCCESS);
        collection.add(thread);
    }
    collection.add(nullptr);
    EXPECT_EQ(collection.size(), 4u);
    collection.shutdown();
    EXPECT_EQ(ended.load(), 4);
    EXPECT_EQ(collection.size(), 0u);
}

TEST(VLLockableObject, LockIsRecursiveTimedAndOwned)
{
    VLLockableObject object;
    ASSERT_EQ(object.lock(), VL_STATUS_SUCCESS);
    ASSERT_EQ(object.lock(0), VL_STATUS_SUCCESS);
    EXPECT_TRUE(object.hasLock());

    vl_status fromOther = 0, unlockFromOther = 0;
    std::thread other([&] {
        fromOther = object.lock(50);
        unlockFromOther = object.unlock();
    });
    other.join();
    EXPECT_EQ(fromOther, VL_STATUS_TIMEOUT);
    EXPECT_EQ(unlockFromOther, VL_STATUS_NOT_OWNER);

    EXPECT_EQ(object.unlock(), VL_STATUS_SUCCESS);
    EXPECT_EQ(object.unlock(), VL_STATUS_SUCCESS);
    EXPECT_EQ(object.unlock(), VL_STATUS_NOT_OWNER);
    EXPECT_FALSE(object.hasLock());
}

// The blocking queue: order, time limits, capacity, and close waking every getter.
#include <vellrt/vlqueue.h>

#include <gtest/gtest.h>

#include "testmain/kernelview.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace vell;

// Drives VLQueue from a single thread and from several at once. An add answers with a status
// instead of waiting, while get waits for an item and gives false when its time limit runs out;
// take tells the same outcomes apart as statuses. Checks that expect an item already queued pass a
// limit of 0, so a missing one fails at once. Where other threads take part, they are joined
// before their results are read.
TEST(VLQueue, KeepsOrderAndTimesOutWhenEmpty)
{
    VLQueue<int> queue;
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(queue.add(i), VL_STATUS_SUCCESS);
    int value = 0;
    for (int i = 1; i <= 3; ++i)
    {
        ASSERT_TRUE(queue.get(value, 0));
        EXPECT_EQ(value, i);
    }
    EXPECT_FALSE(queue.get(value, 20));
    EXPECT_EQ(queue.take(value, 0), VL_STATUS_TIMEOUT);
}

TEST(VLQueue, CloseWakesEveryBlockedGetterWithTheQueueException)
{
    VLQueue<int> queue;
    std::atomic<int> woken{0};
    std::vector<std::thread> getters;
    // An atomic can't be moved, so the vector gets its full size here and must not grow.
    std::vector<std::atomic<pid_t>> ids(3);
    for (int i = 0; i < 3; ++i)
        getters.emplace_back([&, i] {
            // i is captured by value because the loop goes on changing it while this thread
            // starts.
            ids[i] = suite_testing::currentThreadId();
            int value = 0;
            try
            {
                queue.get(value); // no time limit: only close can end it
            }
            catch (const VLQueueException&)
            {
                ++woken;
            }
        });
    // Closed only once every getter sleeps in its wait, so close is what wakes them.
    EXPECT_TRUE(suite_testing::waitForKernel([&] {
        return suite_testing::allBlocked({ids[0], ids[1], ids[2]}, suite_testing::blockedWaiting);
    }));
    queue.close();
    for (auto& getter : getters)
        getter.join();
    EXPECT_EQ(woken.load(), 3);
    EXPECT_EQ(queue.add(1), VL_STATUS_CLOSED);
    int value = 0;
    // Empty and closed gives CLOSED, where the open, empty queue of the first test gave TIMEOUT.
    EXPECT_EQ(queue.take(value, 0), VL_STATUS_CLOSED);
}

TEST(VLQueue, BoundedQueueRefusesWhenFullAndOwnsMoveOnlyItems)
{
    VLQueue<std::unique_ptr<int>> queue(2);
    EXPECT_EQ(queue.add(std::make_unique<int>(1)), VL_STATUS_SUCCESS);
    EXPECT_EQ(queue.add(std::make_unique<int>(2)), VL_STATUS_SUCCESS);
    EXPECT_EQ(queue.add(std::make_unique<int>(3)), VL_STATUS_BUSY);
    EXPECT_EQ(queue.size(), 2u);

    std::unique_ptr<int> item;
    ASSERT_TRUE(queue.get(item, 0));
    EXPECT_EQ(*item, 1);
    queue.close();
    auto rest = queue.drain();
    // Closing keeps what was queued: 1 was taken, 3 was refused, so drain hands over just 2.
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(*rest[0], 2);
}

TEST(VLQueue, HandsEveryItemOverBetweenThreads)
{
    VLQueue<int> queue(16);
    constexpr int kCount = 2000;
    long long sum = 0;
    std::thread consumer([&] {
        int value = 0;
        for (int received = 0; received < kCount;)
            if (queue.get(value, 1000))
            {
                sum += value;
                ++received;
            }
    });
    // The queue holds 16 of the 2000 numbers, so add may be refused; i moves on only after
    // success, and no number is skipped.
    for (int i = 1; i <= kCount;)
        if (queue.add(i) == VL_STATUS_SUCCESS)
            ++i;
        else
            std::this_thread::yield();
    consumer.join();
    EXPECT_EQ(sum, static_cast<long long>(kCount) * (kCount + 1) / 2);
}

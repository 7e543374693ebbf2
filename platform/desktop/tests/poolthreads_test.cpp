// The end of a program's main: no thread of the process may still be leaving when the leak
// checker stops them all. Each case runs in a process of its own, where the test's thread is
// the only other one.
#include <desktop/poolthreads.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <pthread.h>

namespace {

int threadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

class EndOfMainTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EndOfMainTest, ReturnsTheStatusOnceEveryOtherThreadHasEnded)
{
    EXPECT_EXIT(
        {
            std::atomic<bool> release{false};
            // Detached, as Qt's own threads are: nobody joins it, and it takes a moment to end
            // once let go.
            std::thread([&release] {
                while (!release.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }).detach();
            release.store(true);
            const int status = desktop::endOfMain(3);
            std::_Exit(status == 3 && threadCount() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(EndOfMainTest, NamesAThreadThatDoesNotEnd)
{
    EXPECT_EXIT(
        {
            std::atomic<bool> named{false};
            std::thread([&named] {
                pthread_setname_np(pthread_self(), "stays");
                named.store(true);
                for (;;)
                    std::this_thread::sleep_for(std::chrono::seconds(1));
            }).detach();
            while (!named.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::_Exit(desktop::endOfMain(0));
        },
        ::testing::ExitedWithCode(0), std::string(desktop::kThreadsLeftLine) + " \"stays\"");
}

} // namespace

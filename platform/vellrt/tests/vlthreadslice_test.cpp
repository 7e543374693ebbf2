// Time slices: a thread that asks for a short slice gets it (where the kernel has them), and
// only that thread.
#include <vellrt/vlthreadslice.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

namespace {

// The calling thread's slice as the kernel reports it (sched_attr's runtime), 0 when unknown.
uint64_t currentSliceNs()
{
    struct {
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    } attr{};
    attr.size = sizeof attr;
    return ::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) == 0 ? attr.runtime : 0;
}

} // namespace

TEST(VLThreadSlice, TheCallingThreadGetsTheSliceItAskedFor)
{
    uint64_t asked = 0, other = 0;
    bool granted = false;
    std::thread thread([&] {
        granted = vell::requestTimeSlice(2000);
        asked = currentSliceNs();
        std::thread([&] { other = currentSliceNs(); }).join();
    });
    thread.join();
    if (!granted)
        GTEST_SKIP() << "this kernel has no per-thread slices";
    EXPECT_EQ(asked, 2000u * 1000u);
    EXPECT_NE(other, asked) << "a thread started later asked for nothing";
    EXPECT_FALSE(vell::requestTimeSlice(0));
}

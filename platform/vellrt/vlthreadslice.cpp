// Per-thread time slices through sched_setattr (Linux 6.12 and later honour sched_runtime for
// normal threads as their slice; older kernels ignore it).
#include <vellrt/vlthreadslice.h>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>


namespace vell {

namespace {

// The kernel's struct sched_attr (glibc 2.36 declares no wrapper).
struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtimeNs;
    uint64_t deadlineNs;
    uint64_t periodNs;
};

constexpr uint64_t kResetOnFork = 0x01; // SCHED_FLAG_RESET_ON_FORK

} // namespace

bool requestTimeSlice(int32_t sliceUs)
{
    if (sliceUs <= 0)
        return false;
    SchedAttr attr{};
    attr.size = sizeof attr;
    if (::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0 || attr.policy != SCHED_OTHER)
        return false;
    attr.size = sizeof attr;
    // Threads and processes this one starts later take the default again.
    attr.flags = kResetOnFork;
    attr.runtimeNs = uint64_t(sliceUs) * 1000u;
    return ::syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
}

} // namespace vell

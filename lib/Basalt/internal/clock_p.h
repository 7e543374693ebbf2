// Deadlines on the monotonic clock: every time limit of the base layer is turned into one
// deadline when the operation begins, so wake-ups and retries never restart the limit.
#ifndef BASALT_INTERNAL_CLOCK_P_H
#define BASALT_INTERNAL_CLOCK_P_H

#include <cstdint>
#include <ctime>

namespace basalt {

inline timespec monotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

inline timespec deadlineAfterMs(uint64_t timeoutMs)
{
    timespec deadline = monotonicNow();
    // Seconds of any 64-bit millisecond count fit in time_t without overflow.
    deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000);
    deadline.tv_nsec += static_cast<long>((timeoutMs % 1000) * 1000000);
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

inline bool deadlinePassed(const timespec& deadline)
{
    const timespec now = monotonicNow();
    return now.tv_sec > deadline.tv_sec
        || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// Milliseconds left until the deadline, 0 when it has passed.
inline int64_t msUntil(const timespec& deadline)
{
    const timespec now = monotonicNow();
    const int64_t leftNs = (static_cast<int64_t>(deadline.tv_sec) - now.tv_sec) * 1000000000LL
        + (deadline.tv_nsec - now.tv_nsec);
    return leftNs > 0 ? (leftNs + 999999) / 1000000 : 0;
}

} // namespace basalt

#endif

// Priority bands of the thread interface and the Linux nice values that carry them.
#ifndef BASALT_INTERNAL_PRIORITY_P_H
#define BASALT_INTERNAL_PRIORITY_P_H

#include <algorithm>
#include <cstdint>

namespace basalt {

// Band value (-127..127, clamped) to nice value: lowest, below normal, normal, above normal,
// highest.
constexpr int niceForPriority(int32_t priority)
{
    priority = std::clamp<int32_t>(priority, -127, 127);
    if (priority <= -84) return 15;
    if (priority <= -42) return 5;
    if (priority <= 41) return 0;
    if (priority <= 83) return -5;
    return -15;
}

// Nice value to the band value that, set again, gives the same level.
constexpr int32_t priorityForNice(int nice)
{
    if (nice >= 10) return -84;
    if (nice >= 3) return -42;
    if (nice > -3) return 0;
    if (nice > -10) return 42;
    return 84;
}

} // namespace basalt

#endif

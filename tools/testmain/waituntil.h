/* waitUntil: how the tests wait for another process or thread to get somewhere: condition is
 * polled in short steps until it holds or the limit has passed, with a last look at the limit so
 * that a condition that came true during the final step still counts. The limit guards against
 * a hang; it is no expectation of speed. Any thread. */
#ifndef SUITE_TESTMAIN_WAITUNTIL_H
#define SUITE_TESTMAIN_WAITUNTIL_H

#include <chrono>
#include <functional>
#include <thread>

namespace suite_testing {

inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                      std::chrono::milliseconds step = std::chrono::milliseconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        std::this_thread::sleep_for(step);
    }
    return true;
}

} // namespace suite_testing

#endif

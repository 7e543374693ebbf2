/* Helpers for log lines about what came from outside: escapeForLog keeps a peer's text from
 * forging lines (control characters are written as escapes), LogRateLimiter turns a flood
 * of one warning into one line per interval with a count of what it left out, and
 * PerHostLogLimiter does so for each host apart, so one host's flood never hides another's.
 *
 * Threads: escapeForLog from any thread; a limiter belongs to one thread. */
#ifndef HEARTH_LOGTEXT_H
#define HEARTH_LOGTEXT_H

#include <vellrt/vlstring.h>

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace util {

// UTF-8 of text with every control character (below 0x20, 0x7F and the C1 range) written as
// "\n", "\r", "\t" or "\xNN", and backslashes doubled, so one value is always one line.
std::string escapeForLog(const vell::VLString& text);

class LogRateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit LogRateLimiter(std::chrono::milliseconds interval = std::chrono::seconds(10))
        : m_interval(interval)
    {
    }

    /* Counts one occurrence at now. True when it is to be logged (the first, then the first
     * after each interval); skipped is then how many were left out since the last line. */
    bool allow(uint64_t& skipped, Clock::time_point now = Clock::now());
    // Whether an occurrence at now would be logged.
    bool due(Clock::time_point now) const { return !m_logged || now - m_lastLogged >= m_interval; }

private:
    std::chrono::milliseconds m_interval;
    Clock::time_point m_lastLogged{};
    bool m_logged = false;
    uint64_t m_skipped = 0;
};

/* A LogRateLimiter per host (an IPv4 address as a number). At most maxHosts are followed at
 * once: hosts whose interval has passed are forgotten to make room, and while maxHosts hosts
 * were all logged within the interval a further host is not logged (its caller still counts
 * it), so a flood from many addresses cannot grow the table or the log without bound. */
class PerHostLogLimiter {
public:
    using Clock = LogRateLimiter::Clock;

    explicit PerHostLogLimiter(std::chrono::milliseconds interval = std::chrono::seconds(10), size_t maxHosts = 256)
        : m_interval(interval), m_maxHosts(maxHosts)
    {
    }

    // As LogRateLimiter::allow, for host's own line.
    bool allow(uint32_t host, uint64_t& skipped, Clock::time_point now = Clock::now());

private:
    std::chrono::milliseconds m_interval;
    size_t m_maxHosts;
    std::unordered_map<uint32_t, LogRateLimiter> m_hosts;
};

} // namespace util

#endif

/* Helpers for log lines about what came from outside: escapeForLog keeps a peer's text from
 * forging lines (control characters are written as escapes), and LogRateLimiter turns a flood
 * of one warning into one line per interval with a count of what it left out.
 *
 * Threads: escapeForLog from any thread; a LogRateLimiter belongs to one thread. */
#ifndef HEARTH_LOGTEXT_H
#define HEARTH_LOGTEXT_H

#include <vellrt/vlstring.h>

#include <chrono>
#include <cstdint>
#include <string>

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

private:
    std::chrono::milliseconds m_interval;
    Clock::time_point m_lastLogged{};
    bool m_logged = false;
    uint64_t m_skipped = 0;
};

} // namespace util

#endif

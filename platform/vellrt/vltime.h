// VLTime (an instant, 64-bit microseconds since 1970 UTC) and VLLocalTime (a calendar date and
// time of day, in the local zone or in UTC). Formatting for the user's locale is not here.
#ifndef VELLRT_VLTIME_H
#define VELLRT_VLTIME_H

#include <vellrt/vlstring.h>

#include <compare>
#include <cstdint>

namespace vell {

// A point in wall-clock time. Durations and timeouts belong on the monotonic clock instead:
// wall-clock time jumps when the system clock is set. A plain value type; any thread.
class VLTime {
public:
    constexpr VLTime() noexcept = default;

    static VLTime now() noexcept;
    static constexpr VLTime fromSeconds(int64_t seconds) noexcept { return VLTime(seconds * 1000000); }
    static constexpr VLTime fromMilliseconds(int64_t ms) noexcept { return VLTime(ms * 1000); }
    static constexpr VLTime fromMicroseconds(int64_t us) noexcept { return VLTime(us); }

    // Truncated toward minus infinity, so that times before 1970 keep whole-second steps.
    constexpr int64_t seconds() const noexcept { return floorDiv(m_us, 1000000); }
    constexpr int64_t milliseconds() const noexcept { return floorDiv(m_us, 1000); }
    constexpr int64_t microseconds() const noexcept { return m_us; }

    constexpr VLTime addSeconds(int64_t seconds) const noexcept { return VLTime(m_us + seconds * 1000000); }
    constexpr VLTime addMilliseconds(int64_t ms) const noexcept { return VLTime(m_us + ms * 1000); }
    constexpr VLTime addMicroseconds(int64_t us) const noexcept { return VLTime(m_us + us); }
    // other - this, in milliseconds (negative when other is earlier).
    constexpr int64_t msecsTo(const VLTime& other) const noexcept { return floorDiv(other.m_us - m_us, 1000); }

    // The zero time (1970-01-01 00:00:00 UTC) doubles as "not set".
    constexpr bool isNull() const noexcept { return m_us == 0; }

    friend constexpr auto operator<=>(const VLTime&, const VLTime&) noexcept = default;

private:
    constexpr explicit VLTime(int64_t us) noexcept : m_us(us) {}
    static constexpr int64_t floorDiv(int64_t a, int64_t b) noexcept
    {
        return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
    }

    int64_t m_us = 0;
};

// A calendar date and time of day. Made from a VLTime it is broken down in the local zone (or
// UTC when asked); made from fields it is normalised like mktime (month 13 is January of the
// next year). The default value is null (year 0). A plain value type; any thread.
class VLLocalTime {
public:
    VLLocalTime() noexcept = default;
    explicit VLLocalTime(const VLTime& time, bool utc = false) noexcept;
    VLLocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                int millisecond = 0, bool utc = false) noexcept;

    static VLLocalTime now() noexcept { return VLLocalTime(VLTime::now()); }

    bool isNull() const noexcept { return m_year == 0; }
    bool isUtc() const noexcept { return m_utc; }
    int year() const noexcept { return m_year; }
    int month() const noexcept { return m_month; }           // 1..12
    int day() const noexcept { return m_day; }               // 1..31
    int hour() const noexcept { return m_hour; }             // 0..23
    int minute() const noexcept { return m_minute; }         // 0..59
    int second() const noexcept { return m_second; }         // 0..60 (leap second)
    int millisecond() const noexcept { return m_millisecond; }
    int dayOfWeek() const noexcept { return m_dayOfWeek; }   // 0 = Sunday
    int dayOfYear() const noexcept { return m_dayOfYear; }   // 1..366
    bool isDaylightSaving() const noexcept { return m_dst; }

    // The instant this date and time names (the null time for a null value).
    VLTime toTime() const noexcept;

    // "YYYY-MM-DD HH:MM:SS", or empty for a null value.
    VLString toString() const;
    // Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM", "YYYY-MM-DD HH:MM:SS" (a "T" may stand for the
    // blank) with an optional ".mmm"; false, out untouched, for anything else or a date that
    // does not exist (February 30th).
    static bool parse(const VLString& text, VLLocalTime& out, bool utc = false);

    // Ordered by the instant they name.
    friend bool operator==(const VLLocalTime& a, const VLLocalTime& b) noexcept { return a.toTime() == b.toTime(); }
    friend auto operator<=>(const VLLocalTime& a, const VLLocalTime& b) noexcept { return a.toTime() <=> b.toTime(); }

private:
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    int m_millisecond = 0;
    int m_dayOfWeek = 0;
    int m_dayOfYear = 0;
    bool m_dst = false;
    bool m_utc = false;
};

} // namespace vell

#endif

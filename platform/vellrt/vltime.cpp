// VLTime and VLLocalTime: the clock, breaking instants down and putting dates together.
#include <vellrt/vltime.h>

#include <cstdio>
#include <ctime>

namespace vell {

VLTime VLTime::now() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return VLTime(static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000);
}

VLLocalTime::VLLocalTime(const VLTime& time, bool utc) noexcept : m_utc(utc)
{
    time_t seconds = static_cast<time_t>(time.seconds());
    tm parts{};
    bool ok = utc ? gmtime_r(&seconds, &parts) != nullptr : localtime_r(&seconds, &parts) != nullptr;
    if (!ok)
        return; // beyond what the C library can break down: stays null
    m_year = parts.tm_year + 1900;
    m_month = parts.tm_mon + 1;
    m_day = parts.tm_mday;
    m_hour = parts.tm_hour;
    m_minute = parts.tm_min;
    m_second = parts.tm_sec;
    m_millisecond = static_cast<int>(time.milliseconds() - time.seconds() * 1000);
    m_dayOfWeek = parts.tm_wday;
    m_dayOfYear = parts.tm_yday + 1;
    m_dst = parts.tm_isdst > 0;
}

VLLocalTime::VLLocalTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, bool utc) noexcept
{
    // Normalise through the C library, carrying whole seconds out of the milliseconds.
    int carry = millisecond >= 0 ? millisecond / 1000 : -((999 - millisecond) / 1000);
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second + carry;
    parts.tm_isdst = -1;
    parts.tm_wday = -1; // set by a successful conversion; -1 seconds is a valid answer
    time_t seconds = utc ? timegm(&parts) : mktime(&parts);
    if (parts.tm_wday < 0)
        return; // not representable: stays null
    *this = VLLocalTime(VLTime::fromSeconds(seconds).addMilliseconds(millisecond - carry * 1000), utc);
}

VLTime VLLocalTime::toTime() const noexcept
{
    if (isNull())
        return VLTime();
    tm parts{};
    parts.tm_year = m_year - 1900;
    parts.tm_mon = m_month - 1;
    parts.tm_mday = m_day;
    parts.tm_hour = m_hour;
    parts.tm_min = m_minute;
    parts.tm_sec = m_second;
    // Keep the zone offset this value was broken down with, so the hour that repeats when
    // daylight saving ends maps back to the same instant.
    parts.tm_isdst = m_utc ? 0 : (m_dst ? 1 : 0);
    time_t seconds = m_utc ? timegm(&parts) : mktime(&parts);
    return VLTime::fromSeconds(seconds).addMilliseconds(m_millisecond);
}

VLString VLLocalTime::toString() const
{
    if (isNull())
        return VLString();
    return VLString::format("%04d-%02d-%02d %02d:%02d:%02d", m_year, m_month, m_day, m_hour,
                            m_minute, m_second);
}

bool VLLocalTime::parse(const VLString& text, VLLocalTime& out, bool utc)
{
    std::string s = text.trimmed().toUtf8();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    int used = 0;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || used != 10)
        return false;
    size_t position = static_cast<size_t>(used);
    if (position < s.size()) {
        if (s[position] != ' ' && s[position] != 'T')
            return false;
        ++position;
        int n = 0;
        if (std::sscanf(s.c_str() + position, "%2d:%2d%n", &hour, &minute, &n) != 2 || n != 5)
            return false;
        position += 5;
        if (position < s.size()) {
            if (std::sscanf(s.c_str() + position, ":%2d%n", &second, &n) != 1 || n != 3)
                return false;
            position += 3;
        }
        if (position < s.size()) {
            if (std::sscanf(s.c_str() + position, ".%3d%n", &millisecond, &n) != 1 || n != 4)
                return false;
            position += 4;
        }
        if (position != s.size())
            return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0
        || minute > 59 || second < 0 || second > 60 || millisecond < 0)
        return false;
    VLLocalTime value(year, month, day, hour, minute, second, millisecond, utc);
    // Normalisation moves a day that does not exist (February 30th) into the next month.
    if (value.isNull() || value.year() != year || value.month() != month || value.day() != day)
        return false;
    out = value;
    return true;
}

} // namespace vell

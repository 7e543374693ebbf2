// Locale facts through newlocale/nl_langinfo_l, so no process-wide locale is ever switched.
#include "vllocale.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <string>

namespace vell {
namespace {

// The name the locale was made from: the one asked for, else the environment's, else "C".
const char* chosenName(const char* name)
{
    if (name && *name)
        return name;
    // An empty variable counts as unset, so LC_ALL="" with LANG="de_DE.UTF-8" yields
    // "de_DE.UTF-8". LC_ALL comes first because it overrides the others.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return "C";
}

// Returns a handle the caller must free and stores the matching name in chosen. An empty name
// makes newlocale read the environment.
locale_t makeLocale(const char* name, std::string& chosen)
{
    locale_t made = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (!made)
    {
        // The environment names a locale that is not installed: fall back to "C".
        name = "C";
        made = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    }
    // After a fallback name is "C", so the stored name describes the locale in use and not the
    // environment's uninstalled one.
    chosen.assign(chosenName(name));
    return made;
}

// The locale must not be null; callers test m_locale first.
VLString langinfo(locale_t locale, nl_item item)
{
    const char* text = ::nl_langinfo_l(item, locale);
    return text ? VLString::fromUtf8(text, std::strlen(text)) : VLString();
}

} // namespace

// Assigned in the body because m_locale is declared before m_name: in an initializer list
// makeLocale would write to a string not yet constructed.
VLLocale::VLLocale() { m_locale = makeLocale("", m_name); }

VLLocale::VLLocale(const char* name) { m_locale = makeLocale(name ? name : "C", m_name); }

VLLocale::VLLocale(const VLLocale& other) : m_name(other.m_name)
{
    // Each object needs a handle of its own, since each destructor frees one.
    m_locale = other.m_locale ? ::duplocale(other.m_locale) : nullptr;
}

VLLocale& VLLocale::operator=(const VLLocale& other)
{
    if (this != &other)
    {
        // Duplicated before the old handle is freed; a null handle stays null.
        locale_t copy = other.m_locale ? ::duplocale(other.m_locale) : nullptr;
        if (m_locale)
            ::freelocale(m_locale);
        m_locale = copy;
        m_name = other.m_name;
    }
    return *this;
}

VLLocale::~VLLocale()
{
    if (m_locale)
        ::freelocale(m_locale);
}

VLString VLLocale::name() const { return VLString(m_name); }

VLString VLLocale::dateSeparator() const
{
    // The short date pattern, e.g. "%d.%m.%Y" or "%m/%d/%y": the first character after a
    // day, month or year conversion that is not itself a conversion.
    std::string pattern = m_locale ? langinfo(m_locale, D_FMT).toUtf8() : std::string();
    // Stops two short of the end because a match needs a character after the conversion:
    // "%d.%m.%Y" matches at 0 and gives ".".
    for (size_t i = 0; i + 2 < pattern.size(); ++i)
        if (pattern[i] == '%' && std::strchr("dmyYe", pattern[i + 1]) && pattern[i + 2] != '%')
            return VLString(std::string(1, pattern[i + 2]));
    return VLString("/");
}

VLLocale::DateOrder VLLocale::dateOrder() const
{
    std::string pattern = m_locale ? langinfo(m_locale, D_FMT).toUtf8() : std::string();
    // Offsets of the conversions in the pattern; their order is the date order. "%m/%d/%y" gives
    // month 0, day 3, year 6, hence OrderMonthDayYear.
    size_t day = std::string::npos, month = std::string::npos, year = std::string::npos;
    for (size_t i = 0; i + 1 < pattern.size(); ++i)
    {
        if (pattern[i] != '%')
            continue;
        char conversion = pattern[i + 1];
        if ((conversion == 'd' || conversion == 'e'))
            day = i;
        else if (conversion == 'm' || conversion == 'b' || conversion == 'B')
            month = i;
        else if (conversion == 'y' || conversion == 'Y')
            year = i;
        // Steps over the conversion letter, so in "%%d" the second "%" isn't taken for the start
        // of "%d".
        ++i;
    }
    // Must come before the comparisons: npos is the largest size_t, so a missing year would
    // otherwise pass as the last part.
    if (day == std::string::npos || month == std::string::npos || year == std::string::npos)
        return OrderUnknown;
    if (month < day && day < year)
        return OrderMonthDayYear;
    if (day < month && month < year)
        return OrderDayMonthYear;
    if (year < month && month < day)
        return OrderYearMonthDay;
    return OrderUnknown;
}

VLString VLLocale::timeSeparator() const
{
    std::string pattern = m_locale ? langinfo(m_locale, T_FMT).toUtf8() : std::string();
    for (size_t i = 0; i + 2 < pattern.size(); ++i)
        if (pattern[i] == '%' && std::strchr("HIMkl", pattern[i + 1]) && pattern[i + 2] != '%')
            return VLString(std::string(1, pattern[i + 2]));
    return VLString(":");
}

VLString VLLocale::currencySymbol() const
{
    if (!m_locale)
        return VLString();
    // CRNCYSTR is the symbol with a leading sign telling where it goes ("-", "+" or ".").
    VLString text = langinfo(m_locale, CRNCYSTR);
    // "-$" becomes "$".
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+' || text[0] == u'.'))
        text = text.mid(1);
    return text;
}

VLString VLLocale::monthName(int month, bool abbreviated) const
{
    if (month < 1 || month > 12 || !m_locale)
        return VLString();
    // Relies on the month items being numbered consecutively: month 3 is MON_1 + 2, March.
    nl_item item = (abbreviated ? ABMON_1 : MON_1) + (month - 1);
    return langinfo(m_locale, item);
}

VLString VLLocale::dayName(int weekday, bool abbreviated) const
{
    if (weekday < 0 || weekday > 6 || !m_locale)
        return VLString();
    // DAY_1 is Sunday, so weekday needs no shift.
    nl_item item = (abbreviated ? ABDAY_1 : DAY_1) + weekday;
    return langinfo(m_locale, item);
}

int VLLocale::monthFromName(const VLString& text) const
{
    VLString wanted = text.trimmed();
    // Without this, empty text would equal the empty names monthName returns when there is no
    // locale, and give 1.
    if (wanted.isEmpty())
        return 0;
    for (int month = 1; month <= 12; ++month)
        if (monthName(month).equalsNoCase(wanted) || monthName(month, true).equalsNoCase(wanted))
            return month;
    return 0;
}

VLString VLLocale::formatTime(const VLString& format, int64_t unixSeconds, bool utc) const
{
    std::string pattern = format.toUtf8();
    // An empty pattern always formats to length 0, which the loop below would take for a short
    // buffer.
    if (pattern.empty() || !m_locale)
        return VLString();
    time_t seconds = static_cast<time_t>(unixSeconds);
    std::tm parts {};
    // The _r forms fill the local parts instead of a shared static buffer, which concurrent const
    // calls need.
    if (utc)
        ::gmtime_r(&seconds, &parts);
    else
        ::localtime_r(&seconds, &parts);
    // strftime gives 0 both for "too small" and for an empty result; grow a few times.
    std::string buffer(pattern.size() * 4 + 64, '\0');
    // A 14-character pattern starts at 120 bytes and reaches 122880 on the sixth try. A result
    // that is truly empty runs through all six and ends as an empty string.
    for (int attempt = 0; attempt < 6; ++attempt)
    {
        size_t length = ::strftime_l(buffer.data(), buffer.size(), pattern.c_str(), &parts, m_locale);
        if (length > 0)
            return VLString::fromUtf8(buffer.data(), length);
        buffer.resize(buffer.size() * 4);
    }
    return VLString();
}

} // namespace vell

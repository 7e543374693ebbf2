/* The user's locale as the suite needs it: date order and separators, currency symbol, month
 * and day names, and date/time formatting with strftime conversions in that locale.
 * Built from the environment (LC_ALL, LC_TIME, LANG ...); the "C" locale when that fails.
 * A VLLocale is immutable after construction; const use from any thread is safe. */
#ifndef VELLRT_VLLOCALE_H
#define VELLRT_VLLOCALE_H

#include <vellrt/vlstring.h>

#include <cstdint>
#include <locale.h>

namespace vell {

class VLLocale {
public:
    // Date order codes, as the suite's date settings store them.
    enum DateOrder : int { OrderUnknown = -1, OrderMonthDayYear = 0, OrderDayMonthYear = 1, OrderYearMonthDay = 2 };

    // The user's locale from the environment.
    VLLocale();
    // A named locale ("de_DE.UTF-8", "C"); the "C" locale when the name is not installed.
    explicit VLLocale(const char* name);
    VLLocale(const VLLocale& other);
    VLLocale& operator=(const VLLocale& other);
    ~VLLocale();

    // The locale's name as the system gave it ("C" when nothing else was found).
    VLString name() const;
    // The separator between date parts in the locale's short date ("/" when none is found).
    VLString dateSeparator() const;
    DateOrder dateOrder() const;
    // The separator between hours and minutes (":" when none is found).
    VLString timeSeparator() const;
    // The local currency symbol; empty when the locale gives none.
    VLString currencySymbol() const;
    // month 1..12, weekday 0 (Sunday)..6; empty outside those ranges.
    VLString monthName(int month, bool abbreviated = false) const;
    VLString dayName(int weekday, bool abbreviated = false) const;
    // 1..12 for a month name or abbreviation, compared without case; 0 when none matches.
    int monthFromName(const VLString& text) const;

    // Formats a time with strftime conversions ("%d.%m.%Y %H:%M") in this locale;
    // unixSeconds is seconds since 1970, shown as local time unless utc is set.
    VLString formatTime(const VLString& format, int64_t unixSeconds, bool utc = false) const;

private:
    locale_t m_locale = nullptr;
    std::string m_name;
};

} // namespace vell

#endif

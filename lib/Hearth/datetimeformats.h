/* Date, time and timestamp formats: the stored form users write (DD/MM/YYYY, HH:mm:ss), its
 * conversion to strftime patterns (for vell::VLLocale::formatTime), writing dates in the stored
 * form and reading dates that users type. Pure functions; any thread. */
#ifndef HEARTH_DATETIMEFORMATS_H
#define HEARTH_DATETIMEFORMATS_H

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>
#include <vellrt/vltime.h>

namespace util {

class VLDateTimeFormats {
public:
    // How a two-digit year is placed: 0 the nearest century, 1 in the past, 2 in the future.
    enum DateHint { HintNearest = 0, HintPast = 1, HintFuture = 2 };

    /* Stored form -> strftime pattern. Each replacement is made at every occurrence, in order:
     *   date:      DD %d, MM %m, YYYY %Y, YY %y
     *   time:      HH %H, H %k, hh %I, h %l, mm %M, m %M, ss %S, s %S, tt %P, t %p
     *   timestamp: both, where "MM" is the month and "mm"/"m" the minutes.
     * A placeholder keeps a converted "%m" or "%H" from being converted again. */
    static vell::VLString toPatternDate(const vell::VLString& stored);
    static vell::VLString toPatternTime(const vell::VLString& stored);
    static vell::VLString toPatternTimestamp(const vell::VLString& stored);

    // The default stored date format for a locale's date-order code: "0" month-day-year,
    // "1" day-month-year, "2" year-month-day, any other code "" and no code (empty) DD sep MM
    // sep YYYY. An empty separator means "/".
    static vell::VLString datePatternForOrder(const vell::VLString& orderCode,
                                              const vell::VLString& separator);
    // HH sep mm sep ss; an empty separator means ":".
    static vell::VLString timePatternFor(const vell::VLString& separator);

    // The date written in a stored date format: DD, MM two digits, YYYY four, YY two.
    static vell::VLString formatStoredDate(const vell::VLLocalTime& date,
                                           const vell::VLString& storedFormat);

    /* Reads a date typed by a user by a stored date format.
     *   - the text is cut into at most three parts at "/", ".", "-" or ",";
     *   - the format's tokens (cut at the same characters) say which part is the day (D...),
     *     the month (M...: a number or one of monthNames, any case) and the year (Y...);
     *   - no year and no third part: currentYear; a year below 100 goes into currentYear's
     *     century and is moved by the hint (nearest: within 50 years; past: not after
     *     currentYear; future: not before it).
     * An empty text gives a null date and true. A day, month or year that does not make a
     * date gives false and leaves date untouched. monthNames: January first (may be empty). */
    static bool parseDate(const vell::VLString& text, const vell::VLString& storedFormat,
                          const vell::VLStringArray& monthNames, int currentYear, DateHint hint,
                          vell::VLLocalTime& date);

    // Days since 1970-01-01 of a date's calendar day (time of day and zone ignored).
    static int64_t dayNumber(const vell::VLLocalTime& date);
};

} // namespace util

#endif

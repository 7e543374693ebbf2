// Conversion of the stored date and time formats, date formatting and reading typed dates.
#include <Hearth/datetimeformats.h>

#include <string>

namespace util {

using vell::VLLocalTime;
using vell::VLString;
using vell::VLStringArray;

namespace {

// Runs the steps in list order over the whole text, so a later step also sees what earlier ones
// inserted. The callers' lists depend on that order.
VLString replaceAll(VLString text, std::initializer_list<std::pair<const char*, const char*>> steps)
{
    for (const auto& [before, after] : steps)
        text.replace(before, after);
    return text;
}

bool isDateSeparator(char16_t c)
{
    return c == u'/' || c == u'.' || c == u'-' || c == u',';
}

// Cuts text at the date separators: every piece before a separator, then the rest.
// At most maxParts pieces; the last piece keeps what follows (separators included).
VLStringArray splitAtDateSeparators(const VLString& text, int maxParts)
{
    VLStringArray parts;
    int start = 0;
    // Stops one piece short of maxParts so that the final add takes the remainder whole: with 3,
    // "1/2/3/4" gives "1", "2" and "3/4". An empty text still gives one empty piece.
    while (parts.size() < maxParts - 1) {
        int end = start;
        while (end < text.length() && !isDateSeparator(text[end]))
            ++end;
        if (end >= text.length())
            break;
        parts.add(text.mid(start, end - start));
        start = end + 1;
    }
    parts.add(text.mid(start));
    return parts;
}

// The decimal number at the start of text (after blanks); 0 when there is none. Bounded so that
// a long run of digits cannot overflow.
int leadingNumber(const VLString& text)
{
    VLString trimmed = text.trimmed();
    int value = 0;
    for (int i = 0; i < trimmed.length() && trimmed[i] >= u'0' && trimmed[i] <= u'9'; ++i) {
        // Checked before the next digit is added, so the result never passes 1000009 and fits an
        // int. A number cut short here is still far above 9999, so parseDate refuses it as a year,
        // month or day.
        if (value > 100000)
            return value;
        value = value * 10 + (trimmed[i] - u'0');
    }
    return value;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12, since it indexes the table directly; parseDate tests the range first.
int daysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isLeapYear(year))
        return 29;
    return days[month - 1];
}

VLString twoDigits(int value)
{
    return VLString::format("%02d", value % 100);
}

} // namespace

VLString VLDateTimeFormats::toPatternDate(const VLString& stored)
{
    // YYYY has to go before YY, which would otherwise turn it into "%y%y".
    return replaceAll(stored, {{"DD", "%d"}, {"MM", "%m"}, {"YYYY", "%Y"}, {"YY", "%y"}});
}

VLString VLDateTimeFormats::toPatternTime(const VLString& stored)
{
    // HH waits as "%!" while the single H is converted, because that step would also hit the H of
    // a finished "%H". Double letters go before single ones for the same reason: "HH:mm" becomes
    // "%!:mm", then "%H:mm", then "%H:%M".
    return replaceAll(stored, {{"HH", "%!"}, {"H", "%k"}, {"%!", "%H"}, {"hh", "%I"},
                               {"h", "%l"}, {"mm", "%M"}, {"m", "%M"}, {"ss", "%S"},
                               {"s", "%S"}, {"tt", "%P"}, {"t", "%p"}});
}

VLString VLDateTimeFormats::toPatternTimestamp(const VLString& stored)
{
    // The month waits as "%!" until the minutes are done, since the "m" step would turn a finished
    // "%m" into "%%M". It must be restored before HH borrows the same placeholder, or months and
    // hours would mix.
    return replaceAll(stored, {{"DD", "%d"}, {"YYYY", "%Y"}, {"YY", "%y"}, {"MM", "%!"},
                               {"mm", "%M"}, {"m", "%M"}, {"%!", "%m"}, {"HH", "%!"},
                               {"H", "%k"}, {"%!", "%H"}, {"hh", "%I"}, {"h", "%l"},
                               {"ss", "%S"}, {"s", "%S"}, {"tt", "%P"}, {"t", "%p"}});
}

VLString VLDateTimeFormats::datePatternForOrder(const VLString& orderCode, const VLString& separator)
{
    const VLString sep = separator.isEmpty() ? VLString("/") : separator;
    if (orderCode.isEmpty() || orderCode == "1")
        return "DD" + sep + "MM" + sep + "YYYY";
    if (orderCode == "0")
        return "MM" + sep + "DD" + sep + "YYYY";
    if (orderCode == "2")
        return "YYYY" + sep + "MM" + sep + "DD";
    return VLString();
}

VLString VLDateTimeFormats::timePatternFor(const VLString& separator)
{
    const VLString sep = separator.isEmpty() ? VLString(":") : separator;
    return "HH" + sep + "mm" + sep + "ss";
}

VLString VLDateTimeFormats::formatStoredDate(const VLLocalTime& date, const VLString& storedFormat)
{
    if (date.isNull())
        return VLString();
    // The inserted digits match no later placeholder, so only YYYY before YY matters here.
    VLString text = storedFormat;
    text.replace("DD", twoDigits(date.day()));
    text.replace("MM", twoDigits(date.month()));
    text.replace("YYYY", VLString::format("%04d", date.year()));
    text.replace("YY", twoDigits(date.year()));
    return text;
}

// Pairs format tokens with typed parts by position: the first token starting with D, M or Y takes
// the first part, and so on. Tokens with other first letters use up no part.
bool VLDateTimeFormats::parseDate(const VLString& text, const VLString& storedFormat,
                                  const VLStringArray& monthNames, int currentYear,
                                  DateHint hint, VLLocalTime& date)
{
    if (text.isEmpty()) {
        date = VLLocalTime();
        return true;
    }

    const VLStringArray parts = splitAtDateSeparators(text, 3);
    // The large limit keeps every format token separate, unlike the typed text, whose third part
    // may carry a tail that leadingNumber ignores.
    const VLStringArray tokens = splitAtDateSeparators(storedFormat, 1 << 16);
    int day = 0;
    int month = 0;
    int year = 0;
    int partIndex = 0;
    for (int t = 0; t < tokens.size() && partIndex < 3; ++t) {
        const VLString token = tokens[t].trimmed();
        if (token.isEmpty())
            continue;
        const char16_t kind = vell::vl_toUpperChar(token[0]);
        if (kind != u'D' && kind != u'M' && kind != u'Y')
            continue;
        const VLString part = partIndex < parts.size() ? parts[partIndex].trimmed() : VLString();
        if (kind == u'D') {
            day = leadingNumber(part);
        } else if (kind == u'M') {
            month = leadingNumber(part);
            // Names are tried only when the part gave no number.
            for (int m = 0; month == 0 && m < monthNames.size() && m < 12; ++m) {
                if (!part.isEmpty() && part.equalsNoCase(monthNames[m].trimmed()))
                    month = m + 1;
            }
        } else {
            year = leadingNumber(part);
        }
        ++partIndex;
    }

    const bool thirdPartEmpty = parts.size() < 3 || parts[2].trimmed().isEmpty();
    if (year == 0 && thirdPartEmpty) {
        year = currentYear;
    } else if (year < 100) {
        // With currentYear 2024, a typed 99 first becomes 2099; nearest and past then move it to
        // 1999, while future keeps it. A typed 20 becomes 2020, which future moves to 2120. A
        // distance of exactly 50 years stays put under nearest.
        year += currentYear / 100 * 100;
        switch (hint) {
        case HintNearest:
            if (currentYear - year > 50)
                year += 100;
            else if (year - currentYear > 50)
                year -= 100;
            break;
        case HintPast:
            if (year > currentYear)
                year -= 100;
            break;
        case HintFuture:
            if (year < currentYear)
                year += 100;
            break;
        }
    }

    // The month test must precede daysInMonth, which relies on the short circuit for a valid
    // index.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return false;
    date = VLLocalTime(year, month, day);
    return true;
}

int64_t VLDateTimeFormats::dayNumber(const VLLocalTime& date)
{
    // Rebuilding the calendar day as midnight UTC keeps daylight saving shifts out of the division
    // by 86400.
    const VLLocalTime midnightUtc(date.year(), date.month(), date.day(), 0, 0, 0, 0, true);
    const int64_t seconds = midnightUtc.toTime().seconds();
    // Rounds down for days before 1970, where plain division would round towards zero: -86400
    // seconds gives -1.
    return seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
}

} // namespace util

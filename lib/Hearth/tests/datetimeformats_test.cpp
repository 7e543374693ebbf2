// Stored date/time formats: conversion to strftime patterns, formatting fixed dates and reading
// dates that users type.
#include <Hearth/datetimeformats.h>

#include <vellrt/vllocale.h>

#include <gtest/gtest.h>

using util::VLDateTimeFormats;
using vell::VLLocalTime;
using vell::VLString;

TEST(VLDateTimeFormats, ConvertsStoredFormsToPatterns)
{
    EXPECT_EQ(VLDateTimeFormats::toPatternDate("DD.MM.YYYY"), VLString("%d.%m.%Y"));
    EXPECT_EQ(VLDateTimeFormats::toPatternDate("MM/DD/YY"), VLString("%m/%d/%y"));
    EXPECT_EQ(VLDateTimeFormats::toPatternTime("hh:mm tt"), VLString("%I:%M %P"));
    EXPECT_EQ(VLDateTimeFormats::toPatternTime("HH:mm:ss"), VLString("%H:%M:%S"));
    // Minutes have no unpadded code here, so a single "m" still becomes %M. One "t" gives %p and
    // two give %P, the lower-case form.
    EXPECT_EQ(VLDateTimeFormats::toPatternTime("H:m:s t"), VLString("%k:%M:%S %p"));
    EXPECT_EQ(VLDateTimeFormats::toPatternTime("h.mm"), VLString("%l.%M"));
    // In a timestamp "MM" is the month and "mm" the minutes.
    EXPECT_EQ(VLDateTimeFormats::toPatternTimestamp("DD/MM/YYYY HH:mm:ss"),
              VLString("%d/%m/%Y %H:%M:%S"));
    EXPECT_EQ(VLDateTimeFormats::toPatternTimestamp("YY-MM-DD h:m tt"),
              VLString("%y-%m-%d %l:%M %P"));
}

// The order arrives as a digit in text: "0" puts the month first, "1" the day and "2" the year.
// The separator is placed between the parts as given.
TEST(VLDateTimeFormats, DefaultPatternsFollowTheLocaleOrder)
{
    EXPECT_EQ(VLDateTimeFormats::datePatternForOrder("1", "."), VLString("DD.MM.YYYY"));
    EXPECT_EQ(VLDateTimeFormats::datePatternForOrder("0", "/"), VLString("MM/DD/YYYY"));
    EXPECT_EQ(VLDateTimeFormats::datePatternForOrder("2", "-"), VLString("YYYY-MM-DD"));
    // An empty order and separator fall back to day first with slashes, but an unknown order such
    // as "7" gives an empty pattern instead of a guess.
    EXPECT_EQ(VLDateTimeFormats::datePatternForOrder("", ""), VLString("DD/MM/YYYY"));
    EXPECT_EQ(VLDateTimeFormats::datePatternForOrder("7", "/"), VLString());
    EXPECT_EQ(VLDateTimeFormats::timePatternFor(""), VLString("HH:mm:ss"));
    EXPECT_EQ(VLDateTimeFormats::timePatternFor("."), VLString("HH.mm.ss"));
}

// Feeds the converted patterns to the real formatter, so a pattern that looks right but prints
// wrongly is caught too.
TEST(VLDateTimeFormats, ConvertedPatternsFormatAFixedDate)
{
    // 2021-04-03 14:05:09 UTC
    const int64_t seconds = VLLocalTime(2021, 4, 3, 14, 5, 9, 0, true).toTime().seconds();
    // The plain C locale pins the "pm" text, whatever locale the machine runs in.
    const vell::VLLocale c("C");
    const struct {
        const char* stored;
        VLString (*convert)(const VLString&);
        const char* expected;
    } cases[] = {
        {"DD.MM.YYYY", VLDateTimeFormats::toPatternDate, "03.04.2021"},
        {"MM/DD/YY", VLDateTimeFormats::toPatternDate, "04/03/21"},
        {"HH:mm:ss", VLDateTimeFormats::toPatternTime, "14:05:09"},
        {"hh:mm tt", VLDateTimeFormats::toPatternTime, "02:05 pm"},
        {"DD/MM/YYYY HH:mm", VLDateTimeFormats::toPatternTimestamp, "03/04/2021 14:05"},
    };
    // The time was built as UTC and is formatted as UTC; if only one side were UTC, the hours
    // would shift with the machine's time zone.
    for (const auto& k : cases)
        EXPECT_EQ(c.formatTime(k.convert(k.stored), seconds, true), VLString(k.expected)) << k.stored;

    EXPECT_EQ(VLDateTimeFormats::formatStoredDate(VLLocalTime(2021, 4, 3), "DD/MM/YYYY"),
              VLString("03/04/2021"));
    EXPECT_EQ(VLDateTimeFormats::formatStoredDate(VLLocalTime(1985, 12, 25), "YY-MM-DD"),
              VLString("85-12-25"));
}

// The current year is passed in as 2026, so the two-digit years resolve the same way whenever the
// test runs. For 85, the nearest choice is 1985, 41 years back, over 2085, 59 years ahead. With
// the past hint 30 becomes 1930, because 2030 is still to come, and with the future hint 20
// becomes 2120.
TEST(VLDateTimeFormats, ReadsTypedDatesInTheYear2026)
{
    // A typed month name is turned into its number by its place in this list, so the order
    // matters: "aPRIL" matches the fourth entry, whatever its case.
    vell::VLStringArray months;
    for (const char* name : {"January", "February", "March", "April", "May", "June", "July",
                             "August", "September", "October", "November", "December"})
        months.add(name);
    using H = VLDateTimeFormats::DateHint;
    // Typed separators need not be those of the format, and a missing year means the current one.
    // Refused rows cover days that the month lacks, month 13, unknown names and a day too large
    // for 32 bits.
    const struct {
        const char* text;
        const char* format;
        H hint;
        int year, month, day;   // year 0: refused
    } cases[] = {
        {"3-4-21", "DD/MM/YYYY", H::HintNearest, 2021, 4, 3},
        {"3/4/85", "DD/MM/YYYY", H::HintNearest, 1985, 4, 3},
        {"3/4/85", "DD/MM/YYYY", H::HintPast, 1985, 4, 3},
        {"3/4/85", "DD/MM/YYYY", H::HintFuture, 2085, 4, 3},
        {"3/4/30", "DD/MM/YYYY", H::HintPast, 1930, 4, 3},
        {"3/4/20", "DD/MM/YYYY", H::HintFuture, 2120, 4, 3},
        {"3/4", "DD/MM/YYYY", H::HintNearest, 2026, 4, 3},
        {"3.aPRIL.2021", "DD/MM/YYYY", H::HintNearest, 2021, 4, 3},
        {"12,25,1999", "MM/DD/YYYY", H::HintNearest, 1999, 12, 25},
        {"2024-02-29", "YYYY-MM-DD", H::HintNearest, 2024, 2, 29},
        {"31/2/2020", "DD/MM/YYYY", H::HintNearest, 0, 0, 0},
        {"29/2/2023", "DD/MM/YYYY", H::HintNearest, 0, 0, 0},
        {"3/13/2020", "DD/MM/YYYY", H::HintNearest, 0, 0, 0},
        {"3/Smarch/2020", "DD/MM/YYYY", H::HintNearest, 0, 0, 0},
        {"x/y/z", "DD/MM/YYYY", H::HintNearest, 0, 0, 0},
        {"99999999999/4/2020", "DD/MM/YYYY", H::HintNearest, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A refused text must leave the caller's date as it was, so each row starts from a known
        // date and compares against it afterwards.
        const VLLocalTime untouched(2000, 1, 1);
        VLLocalTime date = untouched;
        const bool ok = VLDateTimeFormats::parseDate(c.text, c.format, months, 2026, c.hint, date);
        if (c.year == 0) {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_EQ(date, untouched) << c.text;
            continue;
        }
        ASSERT_TRUE(ok) << c.text;
        EXPECT_EQ(date.year(), c.year) << c.text;
        EXPECT_EQ(date.month(), c.month) << c.text;
        EXPECT_EQ(date.day(), c.day) << c.text;
    }

    // Empty text is accepted and means no date. Starting from a real date shows that the call
    // itself sets the null value.
    VLLocalTime date(2000, 1, 1);
    EXPECT_TRUE(VLDateTimeFormats::parseDate("", "DD/MM/YYYY", months, 2026, H::HintNearest, date));
    EXPECT_TRUE(date.isNull());
}

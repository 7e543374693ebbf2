// VLTime and VLLocalTime: 64-bit instants, breaking down and putting together dates.
#include <vellrt/vltime.h>

#include <gtest/gtest.h>

#include "vlstring_print.h"

using namespace vell;

TEST(VLTime, Keeps64BitInstants)
{
    VLTime later = VLTime::fromSeconds(int64_t{1} << 33); // after 2038
    EXPECT_EQ(later.seconds(), int64_t{1} << 33);
    EXPECT_EQ(later.addMilliseconds(1500).msecsTo(later), -1500);
    EXPECT_EQ(VLTime::fromMilliseconds(-1).seconds(), -1); // floors before 1970
    EXPECT_EQ(VLTime::fromMicroseconds(-1).milliseconds(), -1);
    EXPECT_LT(VLTime::fromSeconds(1), VLTime::fromSeconds(2));
    EXPECT_TRUE(VLTime().isNull());
    EXPECT_GT(VLTime::now().seconds(), 1600000000); // after September 2020
}

TEST(VLLocalTime, BreaksDownInUtc)
{
    VLLocalTime t(VLTime::fromMilliseconds(951782400123), true); // 2000-02-29 00:00:00.123
    EXPECT_EQ(t.year(), 2000);
    EXPECT_EQ(t.month(), 2);
    EXPECT_EQ(t.day(), 29);
    EXPECT_EQ(t.millisecond(), 123);
    EXPECT_EQ(t.dayOfWeek(), 2); // a Tuesday
    EXPECT_EQ(t.dayOfYear(), 60);
    EXPECT_EQ(t.toString(), VLString("2000-02-29 00:00:00"));
    EXPECT_EQ(t.toTime(), VLTime::fromMilliseconds(951782400123));

    VLLocalTime far(VLTime::fromSeconds(4102444800), true); // 2100-01-01
    EXPECT_EQ(far.year(), 2100);
    EXPECT_EQ(VLLocalTime(2100, 1, 1, 0, 0, 0, 0, true).toTime().seconds(), 4102444800);
}

TEST(VLLocalTime, NormalisesFieldsAndRoundTripsLocally)
{
    VLLocalTime t(2023, 13, 1, 25, 0, 0, 1500, true); // month 13, hour 25, 1.5 s
    EXPECT_EQ(t.toString(), VLString("2024-01-02 01:00:01"));
    EXPECT_EQ(t.millisecond(), 500);

    VLTime now = VLTime::now();
    VLLocalTime local(now);
    EXPECT_EQ(local.toTime(), now.addMicroseconds(-(now.microseconds() % 1000)));
    EXPECT_EQ(VLLocalTime(1969, 12, 31, 23, 59, 59, 0, true).toTime().seconds(), -1);
    EXPECT_TRUE(VLLocalTime().isNull());
    EXPECT_EQ(VLLocalTime().toString(), VLString());
}

TEST(VLLocalTime, ParsesIsoForms)
{
    struct Case {
        const char* text;
        const char* written; // null: rejected
    };
    const Case cases[] = {
        {"2024-03-05", "2024-03-05 00:00:00"},
        {"2024-03-05 07:08", "2024-03-05 07:08:00"},
        {"2024-03-05T07:08:09", "2024-03-05 07:08:09"},
        {" 2024-03-05 07:08:09.250 ", "2024-03-05 07:08:09"},
        {"2024-02-30", nullptr},
        {"2024-13-01", nullptr},
        {"2024-3-5", nullptr},
        {"2024-03-05 7:08", nullptr},
        {"2024-03-05 07:08:09x", nullptr},
        {"yesterday", nullptr},
    };
    for (const Case& c : cases) {
        VLLocalTime out;
        EXPECT_EQ(VLLocalTime::parse(c.text, out, true), c.written != nullptr) << c.text;
        if (c.written)
            EXPECT_EQ(out.toString(), VLString(c.written)) << c.text;
        else
            EXPECT_TRUE(out.isNull()) << c.text;
    }
}

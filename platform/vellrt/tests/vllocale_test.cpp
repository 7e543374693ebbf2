// Locale facts and date/time formatting.
#include <vellrt/vllocale.h>

#include <gtest/gtest.h>

using namespace vell;

TEST(VLLocale, CLocaleFactsAndFormatting)
{
    // The C locale gives the same answers on every machine, so exact values can be expected here.
    VLLocale locale("C");
    EXPECT_EQ(locale.dateOrder(), VLLocale::OrderMonthDayYear);
    EXPECT_EQ(locale.dateSeparator(), VLString("/"));
    EXPECT_EQ(locale.timeSeparator(), VLString(":"));
    EXPECT_EQ(locale.monthName(4), VLString("April"));
    // Months count from 1, so 13 is out of range and yields an empty string.
    EXPECT_EQ(locale.monthName(13), VLString());
    EXPECT_EQ(locale.monthFromName("aPRiL"), 4);
    EXPECT_EQ(locale.monthFromName("Sep"), 9);
    // Zero means no such month; case is ignored and "Sep" is enough.
    EXPECT_EQ(locale.monthFromName("Smarch"), 0);
    // 2021-04-03 14:05:09 UTC
    EXPECT_EQ(locale.formatTime("%d.%m.%Y %H:%M:%S %B", 1617458709, true),
              VLString("03.04.2021 14:05:09 April"));
    EXPECT_EQ(locale.formatTime("%Y%m%d%H%M%S", 1617458709, true), VLString("20210403140509"));
    // An unknown name falls back to "C".
    VLLocale unknown("xx_NOWHERE.UTF-8");
    EXPECT_EQ(unknown.name(), VLString("C"));
    VLLocale user;
    EXPECT_FALSE(user.name().isEmpty());
}

// Text-to-number rules, code-page conversion and file times (64-bit, past 2038).
#include <Basalt/vl_string.h>
#include <Basalt/vl_time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(StringToNumber, OverflowSignAndBaseRules)
{
    // expected holds the 32-bit pattern in both modes, so a signed result of -42 is compared as
    // 2^32 - 42 = 0xFFFFFFD6.
    struct Case {
        const char* text;
        int32_t base;
        bool unsignedMode;
        uint32_t expected;
    };
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit of the base. Base 0 chooses by prefix: 0x or 0X means 16 and a leading 0 means 8, so
    // "017" is 15. An explicit base 16 skips only the lowercase 0x, so "0X1F" stops at the X and
    // gives 0. Bases 1 and 37 give 0. Values out of range are clamped to the nearest limit of the
    // chosen mode.
    const Case cases[] = {
        {"  -42", 10, false, static_cast<uint32_t>(-42)},
        {"  -42", 10, true, 0xFFFFFFD6u},
        {"\t+17x", 10, false, 17},
        {"0x1F", 0, false, 31},
        {"0X1F", 0, false, 31},
        {"017", 0, false, 15},
        {"0X1F", 16, false, 0},
        {"0x1F", 16, false, 31},
        {"z", 36, false, 35},
        {"12", 37, false, 0},
        {"12", 1, false, 0},
        {"", 10, false, 0},
        {"4294967295", 10, true, 0xFFFFFFFFu},
        {"4294967296", 10, true, 0xFFFFFFFFu},
        {"-1", 10, true, 0xFFFFFFFFu},
        {"2147483648", 10, false, 2147483647u},
        {"-2147483648", 10, false, 0x80000000u},
        {"-2147483649", 10, false, 0x80000000u},
        {"99999999999", 10, false, 2147483647u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vl_string_convertStringToULong(c.text, c.base, c.unsignedMode), c.expected)
            << c.text << " base " << c.base;
        // Widening char by char is correct only because the texts are plain ASCII.
        const std::u16string wide(c.text, c.text + std::char_traits<char>::length(c.text));
        EXPECT_EQ(vl_string_convertWStringToULong(wide.c_str(), c.base, c.unsignedMode), c.expected) << c.text;
    }
    // Each text lies one past a limit: 2^64, 2^63 and -2^63 - 1. The last clamps to -2^63, whose
    // bit pattern is 1 << 63.
    EXPECT_EQ(vl_string_convertStringToUInt64("18446744073709551616", 10, true), ~uint64_t{0});
    EXPECT_EQ(vl_string_convertStringToUInt64("9223372036854775808", 10, false), uint64_t{INT64_MAX});
    EXPECT_EQ(vl_string_convertWStringToUInt64(u"-9223372036854775809", 10, false), uint64_t{1} << 63);
    EXPECT_EQ(vl_string_convertStringToUInt64(nullptr, 10, false), 0u);
}

TEST(CodePage, ConvertsBothWaysAndFailsCleanly)
{
    // "Grüße" in UTF-8 and in Windows-1252.
    const char utf8[] = "Gr\xC3\xBC\xC3\x9F" "e";
    // The literal is split before the e, which would otherwise be read as another digit of the hex
    // escape.
    const char cp1252[] = "Gr\xFC\xDF" "e";
    char16_t wide[16];
    // The result counts UTF-16 units without the terminator: seven UTF-8 bytes give 5.
    EXPECT_EQ(vl_mbstowcs(wide, utf8, 16, 65001), 5);
    EXPECT_EQ(std::u16string(wide), u"Grüße");
    // With a null destination the call only reports the length needed.
    EXPECT_EQ(vl_mbstowcs(nullptr, cp1252, 0, 1252), 5);
    EXPECT_EQ(vl_mbstowcs(wide, "", 16, 0), 0);
    EXPECT_EQ(vl_mbstowcs(wide, "\xFF\xFE", 16, 0), -1); // not UTF-8

    // A buffer of exactly the converted length gets no terminator.
    char16_t exact[5];
    for (auto& c : exact)
        c = u'#';
    EXPECT_EQ(vl_mbstowcs(exact, "abc", 3, 0), 3);
    EXPECT_EQ(exact[3], u'#');
    // Text that does not fit is refused, not cut off.
    EXPECT_EQ(vl_mbstowcs(exact, "abcdef", 3, 0), -1);

    char narrow[16] = {};
    EXPECT_EQ(vl_wcstombs(narrow, u"Grüße", sizeof narrow, 1252), 5);
    EXPECT_EQ(std::string(narrow, 5), cp1252);
    // Page 0 behaves as UTF-8 here: five characters need 7 bytes because ü and ß take two each.
    EXPECT_EQ(vl_wcstombs(nullptr, u"Grüße", 0, 0), 7);
    EXPECT_EQ(vl_wcstombs(narrow, u"\u4E2D", sizeof narrow, 1252), -1); // no substitution
    EXPECT_EQ(vl_wcstombs(narrow, u"x", sizeof narrow, 99999), -1);     // unknown page

    // Both copy functions hand over memory that the caller releases with free.
    char16_t* copy = wcsCopyString(utf8, 0);
    EXPECT_EQ(std::u16string(copy), u"Grüße");
    char* back = strCopyWString(copy, 65001);
    EXPECT_STREQ(back, utf8);
    std::free(copy);
    std::free(back);
    // A failed conversion gives an empty string, not null, and it must be freed too.
    char* failed = strCopyWString(u"\u4E2D", 1252);
    EXPECT_STREQ(failed, "");
    std::free(failed);
    // Parsing stops at the x: -12.5 * 10 = -125.
    EXPECT_DOUBLE_EQ(watof(u"  -12.5e1xyz"), -125.0);
    EXPECT_DOUBLE_EQ(watof(u"none"), 0.0);
}

TEST(FileTime, SixtyFourBitSecondsBothWays)
{
    struct Case {
        int64_t unixSeconds;
        uint64_t fileTime;
    };
    // File times count 100 ns steps from 1601, and 1970 lies 11644473600 seconds later; times
    // 10000000 that is the offset in the first row.
    const Case cases[] = {
        {0, 116444736000000000ULL},
        {-11644473600LL, 0},
        {2147483648LL, 116444736000000000ULL + 2147483648ULL * 10000000ULL}, // past 2038
        {4102444800LL, 116444736000000000ULL + 4102444800ULL * 10000000ULL}, // 2100
    };
    for (const Case& c : cases) {
        vl_filetime ft{};
        UnixTimeToFileTime(c.unixSeconds, &ft);
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        EXPECT_EQ((uint64_t{ft.high} << 32) | ft.low, c.fileTime) << c.unixSeconds;
        int64_t back = 0;
        FileTimeToUnixTime(&ft, &back);
        EXPECT_EQ(back, c.unixSeconds);
    }
    // Truncation toward zero before 1970.
    const uint64_t halfSecondBefore = 116444736000000000ULL - 5000000ULL;
    const vl_filetime ft{static_cast<uint32_t>(halfSecondBefore), static_cast<uint32_t>(halfSecondBefore >> 32)};
    // The 99 shows that the 0 was really written. Half a second before 1970 is -0.5, which
    // rounding down would turn into -1.
    int64_t seconds = 99;
    FileTimeToUnixTime(&ft, &seconds);
    EXPECT_EQ(seconds, 0);
    vl_filetime clamped{};
    // This moment lies before 1601, which an unsigned file time cannot express, so it is clamped
    // to 0.
    UnixTimeToFileTime(-20000000000LL, &clamped);
    EXPECT_EQ(clamped.low | clamped.high, 0u);

    // The C library's broken-down time is 64-bit as well.
    const time_t after2038 = 2147483648LL;
    tm broken{};
    ASSERT_NE(gmtime_r(&after2038, &broken), nullptr);
    // 2^31 seconds is 19 January 2038, 03:14:08 UTC; tm_year counts from 1900 and tm_mon from 0.
    EXPECT_EQ(broken.tm_year, 138);
    EXPECT_EQ(broken.tm_mon, 0);
    EXPECT_EQ(broken.tm_mday, 19);
    EXPECT_EQ(broken.tm_hour, 3);
    EXPECT_EQ(broken.tm_sec, 8);
}

} // namespace

// VLString: UTF-8/UTF-16 conversion, case-insensitive comparison, search, numbers, format.
#include <vellrt/vlstring.h>

#include <vellrt/vlexception.h>

#include <gtest/gtest.h>

#include "vlstring_print.h"

#include <climits>
#include <unordered_set>

using namespace vell;

// Checks VLString against tables and single expected values. Plain literals go in as UTF-8 and u
// literals as UTF-16; utf16 and toUtf8 bring the text out again, and lengths and positions count
// UTF-16 units. Malformed input is turned into U+FFFD instead of being refused. The number readers
// return a value and, through an optional pointer, tell whether the whole text was a number in
// range, so both need checking.
TEST(VLString, ConvertsUtf8ToUtf16AndBack)
{
    struct Case {
        const char* utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"Amazing grace", u"Amazing grace"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},          // a surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},          // the last code point
    };
    for (const Case& c : cases) {
        VLString s(c.utf8);
        EXPECT_EQ(s.utf16(), c.utf16) << c.utf8;
        EXPECT_EQ(s.toUtf8(), c.utf8);
    }
}

// Runs of ASCII are written eight units at a time: a character beyond ASCII, a surrogate pair
// or a lone surrogate must come out right at every position of a run and at every distance
// from the end of the text.
TEST(VLString, ConvertsCharactersAtEveryPositionOfAnAsciiRun)
{
    const struct {
        std::u16string units;
        std::string utf8;
    } specials[] = {
        {u"\u00E9", "\xC3\xA9"},
        {u"\u2019", "\xE2\x80\x99"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
    };
    for (const auto& special : specials) {
        // 0 to 17 covers two full groups of eight and one unit more. With 7 units before it, the
        // surrogate pair takes units 7 and 8 and so straddles the border between two groups.
        for (size_t before = 0; before <= 17; ++before) {
            for (size_t after = 0; after <= 17; ++after) {
                const VLString text(std::u16string(before, u'a') + special.units + std::u16string(after, u'z'));
                const std::string expected = std::string(before, 'a') + special.utf8 + std::string(after, 'z');
                EXPECT_EQ(text.toUtf8(), expected) << before << " before, " << after << " after";
            }
        }
    }
}

TEST(VLString, ReplacesInvalidUtf8)
{
    struct Case {
        // A std::string carries its length, which the last row needs: a char pointer would end at
        // the NUL.
        std::string utf8;
        std::u16string utf16;
    };
    // A sequence that starts well and is cut short gives one U+FFFD, so E2 82 becomes one. Bytes
    // that can't belong together are replaced one by one: C0 never starts a character, ED can't be
    // followed by A0, nor F4 by 90, which gives two, three and four replacements.
    const Case cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\x80z", u"a\uFFFDz"},                      // stray continuation byte
        {"a\xE2\x82", u"a\uFFFD"},                    // cut short at the end
        {"a\xE2\x82z", u"a\uFFFDz"},                  // cut short in the middle: one replacement
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},      // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)}, // NUL is a character here
    };
    for (const Case& c : cases)
        EXPECT_EQ(VLString::fromUtf8(c.utf8).utf16(), c.utf16);
}

TEST(VLString, WritesLoneSurrogatesAsReplacement)
{
    // The \x escape ends at z, which is not a hex digit.
    EXPECT_EQ(VLString(u"a\xD800z").toUtf8(), "a\xEF\xBF\xBDz");
    // Low before high is the wrong order for a pair, so each unit is replaced on its own.
    EXPECT_EQ(VLString(std::u16string{0xDC00, 0xD800}).toUtf8(), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(VLString(u"\xD83D").toUtf8(), "\xEF\xBF\xBD"); // high surrogate at the end
}

TEST(VLString, Local8BitIsUtf8InTheDefaultLocale)
{
    // Only the way there and back is compared, not the bytes in between; it needs a local encoding
    // that has both letters.
    VLString text(u"Gr\u00FC\u00DF Gott");
    EXPECT_EQ(VLString::fromLocal8Bit(text.toLocal8Bit()), text);
}

TEST(VLString, ComparesWithoutRegardToCase)
{
    // Both sides of a row must also share one lower-case and one upper-case form, since the loop
    // compares those too. The partner of U+00FF is U+0178, outside Latin-1, so a fixed distance
    // between cases would not do.
    const std::pair<const char16_t*, const char16_t*> equal[] = {
        {u"Amazing Grace", u"aMAZING gRACE"},
        {u"\u00C0\u00C9\u00CE\u00D5\u00DC\u00DE", u"\u00E0\u00E9\u00EE\u00F5\u00FC\u00FE"},  // Latin-1
        {u"\u0141\u00F3d\u017A", u"\u0142\u00D3D\u0179"},            // Latin Extended-A
        {u"\u00FF", u"\u0178"},
        {u"\u1EA0\u1EF9", u"\u1EA1\u1EF8"},                          // Vietnamese
        {u"\u0391\u0392\u0393\u0386", u"\u03B1\u03B2\u03B3\u03AC"},  // Greek
        {u"\u041F\u0420\u0418\u0412\u0415\u0422", u"\u043F\u0440\u0438\u0432\u0435\u0442"}, // Cyrillic
        {u"\u0401\u0436", u"\u0451\u0416"},
        {u"\u0531", u"\u0561"},                                      // Armenian
    };
    for (const auto& [a, b] : equal) {
        EXPECT_TRUE(VLString(a).equalsNoCase(VLString(b))) << VLString(a).toUtf8();
        EXPECT_EQ(VLString(a).compareNoCase(VLString(b)), 0);
        EXPECT_EQ(VLString(a).toLower(), VLString(b).toLower());
        EXPECT_EQ(VLString(a).toUpper(), VLString(b).toUpper());
    }
    // Final sigma folds to sigma for comparison; its lower-case form stays as written.
    VLString capitals(u"\u03A3\u039F\u03A6\u039F\u03A3"), small(u"\u03C3\u03BF\u03C6\u03BF\u03C2");
    EXPECT_TRUE(capitals.equalsNoCase(small));
    EXPECT_EQ(small.toUpper(), capitals);
    EXPECT_FALSE(VLString("abc").equalsNoCase("abd"));
    EXPECT_FALSE(VLString("abc").equalsNoCase("abcd"));
    // Without case, a comes before b; with case, the unit of a (0x61) is above that of B (0x42),
    // so the order turns round.
    EXPECT_LT(VLString("apple").compareNoCase("Banana"), 0);
    EXPECT_GT(VLString("apple").compare("Banana"), 0);
    EXPECT_LT(VLString("ab").compareNoCase("ABC"), 0);
    EXPECT_EQ(VLString("x").toUpper(), VLString("X"));
    EXPECT_EQ(VLString(u"\u00DF").toUpper(), VLString(u"\u00DF")); // no one-unit capital form
}

TEST(VLString, FindsAndCutsPieces)
{
    // The words start at 0, 6 and 12 and the length is 16; the positions below rest on this.
    VLString s("Holy, holy, holy");
    EXPECT_EQ(s.find("holy"), 6);
    EXPECT_EQ(s.find("holy", 7), 12);
    EXPECT_EQ(s.find("Lord"), -1);
    EXPECT_EQ(s.find(u','), 4);
    EXPECT_EQ(s.rfind("holy"), 12);
    // The position limits where a match may start, so the one at 12 is passed over.
    EXPECT_EQ(s.rfind("holy", 11), 6);
    EXPECT_EQ(s.rfind(u'H'), 0);
    EXPECT_EQ(s.findNoCase("HOLY", 1), 6);
    // The text sought has 22 units, more than the 16 searched.
    EXPECT_EQ(s.findNoCase("holy, HOLY, holy, holy"), -1);
    EXPECT_TRUE(s.startsWith("holy", false));
    EXPECT_FALSE(s.startsWith("holy"));
    EXPECT_TRUE(s.endsWith("HOLY", false));

    EXPECT_EQ(s.mid(6, 4), VLString("holy"));
    EXPECT_EQ(s.mid(12), VLString("holy"));
    // A negative start uses up part of the count: -2 to 1 is asked for, and only units 0 and 1
    // exist.
    EXPECT_EQ(s.mid(-2, 4), VLString("Ho"));
    EXPECT_EQ(s.mid(100), VLString());
    EXPECT_EQ(s.left(4), VLString("Holy"));
    EXPECT_EQ(s.left(100), s);
    EXPECT_EQ(s.right(4), VLString("holy"));
    EXPECT_EQ(s.right(-1), VLString());
    EXPECT_EQ(VLString(" \t x y \r\n").trimmed(), VLString("x y"));
    EXPECT_EQ(VLString(" \t").trimmed(), VLString());

    EXPECT_EQ(s.at(0), u'H');
    // Unlike mid, left and right, which clip to the text, at throws; the length itself is already
    // out of range.
    EXPECT_THROW(s.at(s.length()), VLIndexOutOfBoundsException);
    EXPECT_THROW(s.at(-1), VLIndexOutOfBoundsException);
}

TEST(VLString, ReplacesAndSplits)
{
    VLString s("a-b--c");
    // Each replace works on a copy, so s is the same for every check.
    EXPECT_EQ(VLString(s).replace("-", "+"), VLString("a+b++c"));
    EXPECT_EQ(VLString(s).replace("--", "-"), VLString("a-b-c"));
    EXPECT_EQ(VLString("aAa").replace("a", "aa", false), VLString("aaaaaa")); // no re-scan of output
    // An empty search text matches nowhere and leaves the string as it was.
    EXPECT_EQ(VLString(s).replace("", "x"), s);

    EXPECT_EQ(s.split("-").join("|"), VLString("a|b||c"));
    EXPECT_EQ(s.split("-", false).join("|"), VLString("a|b|c"));
    // Separators at both ends give an empty piece on each side of a. Empty text likewise counts as
    // one empty piece, unless empty pieces are dropped.
    EXPECT_EQ(VLString("-a-").split("-").size(), 3);
    EXPECT_EQ(VLString("").split(",").size(), 1);
    EXPECT_EQ(VLString("").split(",", false).size(), 0);
}

TEST(VLString, ReadsIntegers)
{
    struct Case {
        const char* text;
        int base;
        int64_t asInt;
        bool ok;
    };
    // Trailing letters keep the number read so far but clear ok, so 12abc gives 12 and false.
    // Values out of range stop at the nearest limit, also with false. Base 0 goes by the prefix:
    // 0x1F is 31, and 017 is 1 * 8 + 7 = 15. Base 37 has no digits to match and gives 0.
    const Case cases[] = {
        {"42", 10, 42, true},
        {"  -42", 10, -42, true},
        {"+7 ", 10, 7, true},
        {"12abc", 10, 12, false},
        {"", 10, 0, false},
        {"-", 10, 0, false},
        {"2147483647", 10, INT_MAX, true},
        {"2147483648", 10, INT_MAX, false},
        {"-2147483648", 10, INT_MIN, true},
        {"-2147483649", 10, INT_MIN, false},
        {"99999999999999999999999", 10, INT_MAX, false},
        {"0x1F", 0, 31, true},
        {"0X1F", 0, 31, true},
        {"017", 0, 15, true},
        {"0", 0, 0, true},
        {"ff", 16, 255, true},
        {"z", 36, 35, true},
        {"1", 37, 0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the check fails if toInt leaves it alone.
        bool ok = !c.ok;
        EXPECT_EQ(VLString(c.text).toInt(&ok, c.base), c.asInt) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    bool ok = false;
    EXPECT_EQ(VLString("4294967295").toUInt(&ok), 0xFFFFFFFFu);
    EXPECT_TRUE(ok);
    // One past the largest 32-bit value: it stops at the limit instead of wrapping to 0.
    EXPECT_EQ(VLString("4294967296").toUInt(&ok), 0xFFFFFFFFu);
    EXPECT_FALSE(ok);
    // A minus sign is accepted and wraps round, so -1 becomes 2^32 - 1.
    EXPECT_EQ(VLString("-1").toUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(VLString("-9223372036854775808").toInt64(&ok), INT64_MIN);
    EXPECT_TRUE(ok);
    EXPECT_EQ(VLString("18446744073709551616").toUInt64(&ok), UINT64_MAX);
    EXPECT_FALSE(ok);
}

TEST(VLString, ReadsAndWritesDoubles)
{
    bool ok = false;
    EXPECT_DOUBLE_EQ(VLString("1.5").toDouble(&ok), 1.5);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(VLString(" -2.5e3 ").toDouble(&ok), -2500.0);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(VLString("+0.25").toDouble(&ok), 0.25);
    EXPECT_TRUE(ok);
    // A comma is no decimal point here: reading stops at it with 1.0, and ok turns false.
    EXPECT_DOUBLE_EQ(VLString("1,5").toDouble(&ok), 1.0);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(VLString("abc").toDouble(&ok), 0.0);
    EXPECT_FALSE(ok);

    EXPECT_EQ(VLString::number(0.1), VLString("0.1"));
    EXPECT_EQ(VLString::number(3.14159, 'f', 2), VLString("3.14"));
    EXPECT_EQ(VLString::number(1500.0, 'e', 1), VLString("1.5e+03"));
    EXPECT_EQ(VLString::number(-7), VLString("-7"));
    EXPECT_EQ(VLString::number(UINT64_MAX), VLString("18446744073709551615"));

    // valueOf writes the shortest text that reads back as the very same double.
    for (double value : {24.5, 0.1, -3.0, 1e100, 123456.789012345, 5e-324})
    {
        VLString text = VLString::valueOf(value);
        // Compares exactly, not within a tolerance; 5e-324 is the smallest double above zero and
        // would be lost by any rounding.
        EXPECT_EQ(text.toDouble(&ok), value) << text.toUtf8();
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(VLString::valueOf(24.5), VLString("24.5"));
    EXPECT_EQ(VLString::valueOf(12.0), VLString("12"));
}

TEST(VLString, FormatsPrintfStyle)
{
    // The bytes given for %s are read as UTF-8, so the two bytes C3 A4 become one unit.
    EXPECT_EQ(VLString::format("%s=%d %.2f %x", "\xC3\xA4", 5, 1.5, 255u), VLString(u"\u00E4=5 1.50 ff"));
    std::string longText(1000, 'x');
    VLString formatted = VLString::format("[%s]", longText.c_str());
    // 1000 letters and two brackets: long output must not be cut.
    EXPECT_EQ(formatted.length(), 1002);
    EXPECT_EQ(formatted.mid(1, 1000).toUtf8(), longText);
}

TEST(VLString, HashesByContent)
{
    // The first two entries are the same text from UTF-8 and from UTF-16, so the set keeps two of
    // three.
    std::unordered_set<VLString> set{VLString("a"), VLString(u"a"), VLString("b")};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(VLString("song").hash(), VLString(u"song").hash());

    VLString moved("keep");
    VLString target(std::move(moved));
    EXPECT_EQ(target, VLString("keep"));
    // std::vector moves its elements when it grows only if that can't throw, and otherwise copies
    // them.
    static_assert(std::is_nothrow_move_constructible_v<VLString>);
    static_assert(std::is_nothrow_move_assignable_v<VLString>);
}

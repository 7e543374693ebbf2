// Barcode encoders: module sequences against the symbologies' tables and check characters,
// refused texts, the module array's limit, and the drawn columns.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Trellis/barcode/barcode128.h>
#include <Trellis/barcode/barcode39.h>
#include <Trellis/barcode/barcode93.h>
#include <Trellis/barcode/barcodeean13.h>
#include <Trellis/barcode/barcodei2of5.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"

namespace {

using vell::VLString;

// The modules as element widths: each run of equal bar/space modules gives its length, a wide
// module counting as "w" (for the symbologies that use the wide bit).
std::string runs(const Barcode& code)
{
    std::string out;
    int i = 0;
    while (i < code.GetBufferLength()) {
        const uint8_t m = code.GetAt(i);
        if (m & BARCODE_WIDE) {
            out += 'w';
            ++i;
            continue;
        }
        int n = 0;
        while (i < code.GetBufferLength() && (code.GetAt(i) & BARCODE_BAR) == (m & BARCODE_BAR)
               && !(code.GetAt(i) & BARCODE_WIDE)) {
            ++n;
            ++i;
        }
        out += char('0' + n);
    }
    return out;
}

// Reads Code 128 symbols (11 modules each) back into widths, to compare with the table.
std::vector<std::string> symbols128(const Barcode& code)
{
    std::vector<std::string> out;
    for (int start = 0; start + 11 <= code.GetBufferLength(); start += 11) {
        std::string widths;
        int i = start;
        while (i < start + 11) {
            int n = 0;
            const uint8_t m = code.GetAt(i);
            while (i < start + 11 && code.GetAt(i) == m) {
                ++n;
                ++i;
            }
            widths += char('0' + n);
        }
        out.push_back(widths);
    }
    return out;
}

VLString latin1(std::initializer_list<int> codes)
{
    std::u16string text;
    for (int c : codes)
        text += char16_t(c);
    return VLString(text);
}

TEST(BarcodeBase, RatioAndEmptyBase)
{
    Barcode128 code;
    EXPECT_EQ(code.GetRatio(), 3);
    EXPECT_EQ(code.SetRatio(0), 3);
    EXPECT_EQ(code.GetRatio(), 1);
    code.SetRatio(-5);
    EXPECT_EQ(code.GetRatio(), 1);
    Barcode base;
    EXPECT_FALSE(base.Encode(VLString("1")));
    EXPECT_EQ(base.GetBufferLength(), 0);
}

TEST(Barcode128Test, SymbolValuesAndCheck)
{
    // Widths of the values used below, from the symbology's table.
    const std::string startB = "211214", startC = "211232", a = "111323", b = "131123", fnc1 = "411131";
    const std::string v12 = "112232", v34 = "131123", v82 = "121241", codeB = "114131", v1 = "123221";
    const std::string stop = "2331112";
    struct Case {
        Barcode128::Barcode128Type set;
        VLString text;
        std::vector<std::string> symbols; // the 11-module symbols before the stop
    };
    const Case cases[] = {
        {Barcode128::SetB, VLString("AB"), {startB, a, b, fnc1}},        // check 102
        {Barcode128::SetC, VLString("1234"), {startC, v12, v34, v82}},   // check 82
        {Barcode128::SetB, VLString(""), {startB, "222122"}},            // check 104 % 103 = 1
        // "123": 12, then CODE B and "3" (value 19) in set B; check (105 + 12 + 200 + 57) % 103 = 65.
        {Barcode128::SetC, VLString("123"), {startC, v12, codeB, "221132", "121124"}},
        // "1" alone in set C: CODE B, "1" (17); check (105 + 100 + 34) % 103 = 33.
        {Barcode128::SetC, VLString("1"), {startC, codeB, v1, "111323"}},
    };
    for (const Case& c : cases) {
        Barcode128 code(c.set);
        ASSERT_TRUE(code.Encode(c.text)) << c.text.toUtf8();
        ASSERT_EQ(code.GetBufferLength(), int(c.symbols.size()) * 11 + 13) << c.text.toUtf8();
        std::vector<std::string> got = symbols128(code);
        got.pop_back(); // the last whole 11 modules belong to the stop
        EXPECT_EQ(got, c.symbols) << c.text.toUtf8();
        EXPECT_EQ(runs(code).substr(runs(code).size() - 7), stop);
    }
}

TEST(Barcode128Test, SetChangesAndFunctionCharacters)
{
    // Set A takes control characters; CODE B (200) then lower case; CODE C (199) then pairs.
    Barcode128 code(Barcode128::SetA);
    ASSERT_TRUE(code.Encode(latin1({'A', 9, 200, 'a', 199, '4', '2'})));
    // start A, A=33, HT=73, CODE B=100, a=65, CODE C=99, 42, check 44 ("132131").
    ASSERT_EQ(code.GetBufferLength(), 8 * 11 + 13);
    EXPECT_EQ(symbols128(code)[7], "132131");

    // After SHIFT in set A, the next character is read in set B, so "a" is allowed once.
    Barcode128 shifted(Barcode128::SetA);
    EXPECT_TRUE(shifted.Encode(latin1({'A', 198, 'a'})));
    EXPECT_FALSE(shifted.Encode(latin1({'A', 198, 'a', 'b'})));
}

TEST(Barcode128Test, RefusesCharactersOutsideTheSet)
{
    struct Case {
        Barcode128::Barcode128Type set;
        VLString text;
    };
    const Case cases[] = {
        {Barcode128::SetA, VLString("a")},        // lower case is not in set A
        {Barcode128::SetB, latin1({9})},          // control characters are not in set B
        {Barcode128::SetB, latin1({127})},
        {Barcode128::SetB, latin1({0xE9})},       // é
        {Barcode128::SetB, latin1({206})},        // the stop is never data
        {Barcode128::SetB, latin1({203})},        // nor a start
        {Barcode128::SetB, VLString(u"\u20AC")},  // beyond one byte
        {Barcode128::SetC, VLString("1a")},       // a pair must be two digits
        {Barcode128::SetC, VLString("+5")},
        {Barcode128::SetC, VLString(" 5")},
        {Barcode128::SetC, VLString("12AB")},
    };
    for (const Case& c : cases) {
        Barcode128 code(c.set);
        ASSERT_TRUE(code.Encode(VLString("00")));
        EXPECT_FALSE(code.Encode(c.text)) << c.text.toUtf8();
        EXPECT_EQ(code.GetBufferLength(), 0);
    }
}

TEST(Barcode128Test, FailsInsteadOfOutgrowingTheModuleArray)
{
    // (4096 - 11 start - 11 check - 13 stop) / 11 = 369 data symbols fit.
    Barcode128 code(Barcode128::SetB);
    EXPECT_TRUE(code.Encode(VLString(std::string(369, 'x'))));
    EXPECT_EQ(code.GetBufferLength(), 371 * 11 + 13);
    EXPECT_FALSE(code.Encode(VLString(std::string(370, 'x'))));
    EXPECT_EQ(code.GetBufferLength(), 0);
    EXPECT_FALSE(code.Encode(VLString(std::string(5000, 'x'))));
}

TEST(Barcode39Test, CharactersAndRefusals)
{
    Barcode39 code;
    ASSERT_TRUE(code.Encode(VLString("ab")));
    Barcode39 upper;
    ASSERT_TRUE(upper.Encode(VLString("AB")));
    EXPECT_EQ(runs(code), runs(upper));
    // *, A, B, *: each five bars and four spaces plus the gap.
    EXPECT_EQ(code.GetBufferLength(), 40);
    const char* star = "1w11w1w11"; // n w n n w n w n n, then the gap
    EXPECT_EQ(runs(code).substr(0, 9), star);
    EXPECT_EQ(code.GetAt(9), 0);
    // Each character has three wide elements of nine.
    int wide = 0;
    for (int i = 0; i < code.GetBufferLength(); ++i)
        wide += (code.GetAt(i) & BARCODE_WIDE) ? 1 : 0;
    EXPECT_EQ(wide, 12);

    ASSERT_TRUE(code.Encode(VLString("")));
    EXPECT_EQ(code.GetBufferLength(), 20);
    for (const char* bad : {"A*B", "*", "a_b", "#", "\xC3\xA9"}) {
        EXPECT_FALSE(code.Encode(VLString(bad))) << bad;
        EXPECT_EQ(code.GetBufferLength(), 0);
    }
}

TEST(Barcode93Test, ShiftsAndCheckCharacters)
{
    // Values of the text (without checks) and the check characters computed by hand.
    Barcode93 code;
    ASSERT_TRUE(code.Encode(VLString("")));
    EXPECT_EQ(code.GetBufferLength(), 9 * 3 + 10); // start, C, K, stop with its bar

    // "a" is (+)A: values 46, 10. C: 46 * 2 + 10 * 1 = 102 % 47 = 8.
    // K over 46, 10, 8: 46 * 3 + 10 * 2 + 8 = 166 % 47 = 25.
    ASSERT_TRUE(code.Encode(VLString("a")));
    EXPECT_EQ(code.GetBufferLength(), 9 * 5 + 10);
    const std::string widths = runs(code);
    EXPECT_EQ(widths.substr(0, 6), "111141");   // start
    EXPECT_EQ(widths.substr(6, 6), "122211");   // (+)
    EXPECT_EQ(widths.substr(12, 6), "211113");  // A
    EXPECT_EQ(widths.substr(18, 6), "131211");  // C = 8
    EXPECT_EQ(widths.substr(24, 6), "131121");  // K = 25 (P)
    EXPECT_EQ(widths.substr(30), "1111411");    // stop and termination bar

    // Weights of C restart after 20.
    ASSERT_TRUE(code.Encode(VLString(std::string(21, '1'))));
    const std::string many = runs(code);
    // C = (sum 1..20 + 1) % 47 = 211 % 47 = 23 ("N" 111321).
    EXPECT_EQ(many.substr(6 + 21 * 6, 6), "111321");

    EXPECT_FALSE(code.Encode(VLString("\xC3\xA9")));
    EXPECT_EQ(code.GetBufferLength(), 0);
}

TEST(BarcodeEan13Test, TwelveDigitsOrThirteenWithTheRightCheck)
{
    BarcodeEan13 twelve, thirteen;
    ASSERT_TRUE(twelve.Encode(VLString("590123412345")));
    ASSERT_TRUE(thirteen.Encode(VLString("5901234123457")));
    EXPECT_EQ(twelve.GetBufferLength(), 95);
    EXPECT_EQ(runs(twelve), runs(thirteen));
    EXPECT_EQ(BarcodeEan13::P_GetCheckSumDigit("590123412345"), 7);
    // Guards reach down to the guard end.
    for (int i : {0, 1, 2, 45, 46, 47, 48, 49, 92, 93, 94})
        EXPECT_TRUE(twelve.GetAt(i) & BARCODE_GUARD) << i;
    EXPECT_FALSE(twelve.GetAt(3) & BARCODE_GUARD);
    // Digit 2 ("9") in the odd set: 0001011.
    std::string second;
    for (int i = 3; i < 10; ++i)
        second += (twelve.GetAt(i) & BARCODE_BAR) ? '1' : '0';
    EXPECT_EQ(second, "0001011");

    for (const char* bad : {"", "59012341234", "5901234123458", "59012341234A", "59012341234578",
                            "590123412345 "}) {
        EXPECT_FALSE(twelve.Encode(VLString(bad))) << bad;
        EXPECT_EQ(twelve.GetBufferLength(), 0);
    }
}

TEST(BarcodeI2of5Test, PairsAndRefusals)
{
    BarcodeI2of5 code;
    ASSERT_TRUE(code.Encode(VLString("")));
    EXPECT_EQ(code.GetBufferLength(), 7);
    ASSERT_TRUE(code.Encode(VLString("12")));
    // start 1010, "1" in bars w n n n w, "2" in spaces n w n n w, stop w n 1.
    const uint8_t expected[] = {1, 0, 1, 0, 3, 0, 1, 2, 1, 0, 1, 0, 3, 2, 3, 0, 1};
    ASSERT_EQ(code.GetBufferLength(), int(sizeof expected));
    for (int i = 0; i < code.GetBufferLength(); ++i)
        EXPECT_EQ(code.GetAt(i), expected[i]) << i;
    for (const char* bad : {"1", "123", "1:", "12a4", "+1"}) {
        EXPECT_FALSE(code.Encode(VLString(bad))) << bad;
        EXPECT_EQ(code.GetBufferLength(), 0);
    }
}

class BarcodeDrawing : public desktop::testing::QtAppTest {};

TEST_F(BarcodeDrawing, WideAndGuardColumnsAndWidth)
{
    BarcodeI2of5 code;
    ASSERT_TRUE(code.Encode(VLString("12")));
    code.SetRatio(3);
    ASSERT_EQ(code.GetEncodeLength(), 17 + 5 * 2);
    EXPECT_EQ(code.GetWidth(2), code.GetEncodeLength() * 2);

    Canvas canvas(200, 60, Qt::green);
    code.Draw(*canvas.xdc, 10, 5, 40, 50, RGB(0, 0, 0), RGB(255, 255, 255), 2);
    const QImage& image = canvas.finish();
    // The drawn area is exactly GetWidth wide; spaces are painted white, bars black.
    EXPECT_EQ(inkBox(image, qRgb(0, 255, 0)), QRect(10, 5, code.GetWidth(2), 35));
    // The fifth module (index 4) is a wide bar: 3 columns of 2 from x = 10 + 4 * 2.
    for (int x = 18; x < 24; ++x)
        EXPECT_EQ(image.pixel(x, 20) & 0xFFFFFF, 0u) << x;
    EXPECT_EQ(image.pixel(24, 20) & 0xFFFFFF, 0xFFFFFFu);

    // Guard modules of EAN-13 reach further down.
    BarcodeEan13 ean;
    ASSERT_TRUE(ean.Encode(VLString("590123412345")));
    Canvas guard(200, 60);
    ean.Draw(*guard.xdc, 0, 0, 30, 40, RGB(0, 0, 0), RGB(255, 255, 255), 1);
    const QImage& g = guard.finish();
    EXPECT_EQ(g.pixel(0, 35) & 0xFFFFFF, 0u);
    EXPECT_EQ(g.pixel(3, 35) & 0xFFFFFF, 0xFFFFFFu);  // below a digit: the background
    EXPECT_EQ(g.pixel(94, 35) & 0xFFFFFF, 0u);

    // Nothing is drawn after a failed encode.
    EXPECT_FALSE(ean.Encode(VLString("x")));
    Canvas none(200, 60);
    ean.Draw(*none.xdc, 0, 0, 30, 40, RGB(0, 0, 0), RGB(255, 255, 255), 1);
    EXPECT_TRUE(inkBox(none.finish()).isNull());
}

TEST(BarcodeCopies, CopyTheModulesAndTheStartSet)
{
    Barcode128 code(Barcode128::SetC);
    code.SetRatio(2);
    ASSERT_TRUE(code.Encode(VLString("1234")));
    Barcode128 copy(code);
    EXPECT_EQ(copy.type(), Barcode128::SetC);
    EXPECT_EQ(copy.GetRatio(), 2);
    EXPECT_EQ(runs(copy), runs(code));
    Barcode128 assigned;
    assigned = code;
    EXPECT_EQ(assigned.type(), Barcode128::SetC);
    EXPECT_EQ(runs(assigned), runs(code));
}

} // namespace

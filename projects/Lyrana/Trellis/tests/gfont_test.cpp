// The font description: sizes, style bits, face length, copies.
#include <gtest/gtest.h>

#include <Trellis/gfont.h>

#include <cmath>
#include <limits>

namespace {

using vell::VLString;

// Checks the font description as plain data, with no window or application. Fonts are built or
// changed through setters that share their names with the getters, then read back. The size lives
// in the height as whole tenths of a point, the style as bits tied to the weight, and the colour
// is kept apart from the LOGFONT record.
TEST(GFont, StoresSizeInTenthsTruncated)
{
    // 12.75 * 10 = 127.5 is cut to 127, not rounded, so the size reads back as 12.7.
    EXPECT_DOUBLE_EQ(GFont(VLString("Arial"), 12.75, 0, 0).size(), 12.7);
    EXPECT_EQ(GFont(VLString("Arial"), 12.75, 0, 0).height(), 127);
    EXPECT_DOUBLE_EQ(GFont(VLString("Arial"), 10, 0, 0).size(), 10.0);
    GFont font;
    font.width(7);
    // Setting a size also resets the width of 7 given above to 0.
    font.size(9.55);
    EXPECT_EQ(font.height(), 95);
    EXPECT_EQ(font.width(), 0);

    // Sizes read from outside cannot overflow the record: they are capped, NaN counts as 0.
    constexpr LONG kLargest = std::numeric_limits<LONG>::max();
    EXPECT_EQ(GFont(VLString("Arial"), std::numeric_limits<int>::max(), 0, 0).height(), kLargest);
    EXPECT_EQ(GFont(VLString("Arial"), 1e300, 0, 0).height(), kLargest);
    font.size(-1e300);
    // The lower cap is the negated maximum, not the smallest LONG, so the height can change sign
    // without overflow.
    EXPECT_EQ(font.height(), -kLargest);
    font.size(std::nan(""));
    EXPECT_EQ(font.height(), 0);
}

TEST(GFont, StyleBitsRoundTrip)
{
    EXPECT_EQ(GFont(VLString("Arial"), 10, 5, 0).style(), 5);
    EXPECT_EQ(GFont(VLString("Arial"), 10, 15, 0).style(), 15);
    GFont font(VLString("Arial"), 10, 0, 0);
    font.weight(600);
    EXPECT_EQ(font.style() & GFONT_BOLD, GFONT_BOLD);
    font.weight(500);
    EXPECT_EQ(font.style() & GFONT_BOLD, 0);
    // The light weight is not remembered: adding bold and removing it again ends at 400, not 300.
    font.weight(300);
    font.addStyle(GFONT_BOLD | GFONT_ITALIC);
    font.removeStyle(GFONT_BOLD);
    EXPECT_EQ(font.weight(), 400);
    EXPECT_EQ(font.style(), GFONT_ITALIC);
}

TEST(GFont, CutsTheFaceTo31Characters)
{
    const VLString longFace("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"); // 40 characters
    GFont font(longFace, 10, 0, 0);
    // The face name in a LOGFONT has 32 places, one of them for the terminator.
    EXPECT_EQ(font.name(), longFace.left(31));
    font.name(VLString("Times New Roman"));
    EXPECT_EQ(font.name(), VLString("Times New Roman"));
}

TEST(GFont, CopiesCarryTheDescriptionOnly)
{
    GFont original(VLString("Arial"), 14, GFONT_BOLD, RGB(1, 2, 3));
    GFont copy(original);
    EXPECT_EQ(copy.name(), VLString("Arial"));
    EXPECT_EQ(copy.height(), 140);
    EXPECT_EQ(copy.color(), RGB(1, 2, 3));
    EXPECT_TRUE(copy.isPointFont());

    LOGFONT record = original;
    record.lfHeight = -20;
    GFont fromRecord(record);
    EXPECT_FALSE(fromRecord.isPointFont());
    // A LOGFONT has no colour, so a font made from one starts at 0.
    EXPECT_EQ(fromRecord.color(), 0u);
    copy = record;
    EXPECT_FALSE(copy.isPointFont());
    EXPECT_EQ(copy.color(), RGB(1, 2, 3)); // assigning a record keeps the colour
}

} // namespace

// Grey and shade, and the colour names the toolkit header offers.
#include <gtest/gtest.h>

#include <Trellis/colors.h>

namespace {

using vell::VLString;

// The toolkit offers the colour-name functions of the utility library under their own names.
TEST(ColorNames, AreOfferedByTheToolkitHeader)
{
    EXPECT_EQ(GetColorByName(VLString("navy"), 5), RGB(0, 0, 128));
    EXPECT_EQ(GetColorName(RGB(255, 0, 0), true), VLString("#ff0000"));
}

TEST(ColorMath, GreyAndShade)
{
    EXPECT_EQ(GetGrayscale(RGB(255, 0, 0)), RGB(76, 76, 76));
    EXPECT_EQ(GetGrayscale(RGB(128, 128, 128)), RGB(127, 127, 127)); // sum falls just below 128
    EXPECT_EQ(GetGrayscale(RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_EQ(GetShade(RGB(200, 100, 50), -2.0), RGB(0, 0, 0));
    EXPECT_EQ(GetShade(RGB(200, 100, 50), 1.5), RGB(255, 150, 75));
    EXPECT_EQ(GetShade(RGB(200, 100, 51), 0.5), RGB(100, 50, 25));
}

} // namespace

// Colour names both ways, grey and shade.
#include <gtest/gtest.h>

#include <Trellis/colors.h>

namespace {

using vell::VLString;

TEST(ColorNames, NamesGiveTheirColours)
{
    constexpr DWORD kDefault = 5;
    const struct {
        const char* name;
        DWORD expected;
    } cases[] = {
        {"#abc", RGB(0xAA, 0xBB, 0xCC)},
        {"#1a9", RGB(0x11, 0xAA, 0x99)},
        {"#0000ff", RGB(0, 0, 255)},
        {"#ff8000", RGB(255, 128, 0)},
        {"#12ff8000", RGB(255, 128, 0)}, // a longer text gives its low 24 bits
        {"None", CLR_NONE},
        {"NONE", CLR_NONE},
        {"default", CLR_DEFAULT},
        {"Default", CLR_DEFAULT},
        {"", kDefault},
        {"no such colour", kDefault},
        {"7up", kDefault},
        {"#", kDefault},
        {"#xyz", kDefault},
        {"DARKGREY", RGB(169, 169, 169)},
        {"dark grey", RGB(169, 169, 169)},
        {"alice blue", RGB(240, 248, 255)},
        {"AliceBlue", RGB(240, 248, 255)},
        {"alice  blue", kDefault}, // spaces count
        {"gray100", kDefault},     // not in the table
        {"gray99", RGB(252, 252, 252)},
        {"maroon", RGB(176, 48, 96)}, // X11 values, not the web's
        {"purple", RGB(160, 32, 240)},
        {"gray", RGB(190, 190, 190)},
        {"green", RGB(0, 255, 0)},
        {"gray50", RGB(127, 127, 127)},
        {"YellowGreen", RGB(154, 205, 50)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetColorByName(VLString(c.name), kDefault), c.expected) << c.name;
}

TEST(ColorNames, ColoursGiveTheirFirstSpaceFreeName)
{
    const struct {
        DWORD color;
        bool hexOnly;
        const char* expected;
    } cases[] = {
        {RGB(0, 0, 0), false, "black"},
        {RGB(255, 255, 255), false, "white"},
        {RGB(190, 190, 190), false, "gray"},
        {RGB(169, 169, 169), false, "DarkGray"},
        {RGB(139, 69, 19), false, "chocolate4"},
        {RGB(0, 0, 128), false, "navy"},
        {RGB(240, 248, 255), false, "AliceBlue"},
        {RGB(1, 2, 3), false, "#010203"},
        {RGB(255, 0, 0), true, "#ff0000"},
        {CLR_NONE, false, "none"},
        // A transparent colour stays "none" in the hexadecimal form too, so that it reads back
        // as transparent instead of white.
        {CLR_NONE, true, "none"},
        // The default colour ("keep the font's colour") is no black: it is written by name in
        // both forms, so that it reads back as the default.
        {CLR_DEFAULT, false, "default"},
        {CLR_DEFAULT, true, "default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetColorName(c.color, c.hexOnly), VLString(c.expected))
            << std::hex << c.color << " hexOnly " << c.hexOnly;
    }
}

TEST(ColorNames, EveryWrittenNameReadsBack)
{
    for (DWORD color : {RGB(0, 0, 0), RGB(12, 34, 56), RGB(255, 250, 250), RGB(127, 127, 127), CLR_NONE,
                        CLR_DEFAULT}) {
        for (bool hexOnly : {false, true})
            EXPECT_EQ(GetColorByName(GetColorName(color, hexOnly), 7), color) << std::hex << color;
    }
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

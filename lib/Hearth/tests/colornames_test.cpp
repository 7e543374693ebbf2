// Colour names both ways.
#include <gtest/gtest.h>

#include <Hearth/colornames.h>

#include <ios>

namespace {

using util::GetColorByName;
using util::GetColorName;
using vell::VLString;
using DWORD = std::uint32_t;

constexpr DWORD CLR_NONE = util::kColorNone;
constexpr DWORD CLR_DEFAULT = util::kColorDefault;

// 0x00BBGGRR, as the desktop layer's RGB.
constexpr DWORD RGB(int r, int g, int b)
{
    return DWORD(r) | (DWORD(g) << 8) | (DWORD(b) << 16);
}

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

} // namespace

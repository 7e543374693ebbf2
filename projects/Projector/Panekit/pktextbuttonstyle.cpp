// Text button looks: the defaults, the default state table and deriving state looks.
#include "pktextbuttonstyle.h"

#include <algorithm>

#include <Trellis/colors.h>

PKTextButtonStyle::PKTextButtonStyle() : font(vell::VLString(u"Arial"), 10, 0, 0) {}

namespace pk {

namespace {

struct StateLook {
    DWORD border;
    int borderWidth;
    DWORD fill;
    DWORD text;
    int radius;
};

constexpr StateLook kDefaultLooks[kButtonStateCount] = {
    {0x969696, 2, 0xC8C8C8, 0xDCDCDC, 2}, // 0 disabled
    {0x969696, 2, 0xF0F0F0, 0x000000, 2}, // 1 normal
    {0x969696, 2, 0xFFFFFF, 0x1414FF, 2}, // 2 mouse over
    {0x323232, 3, 0x80FFFF, 0x1414FF, 2}, // 3 pressed
    {0x000000, 1, 0xC8C8C8, 0x000000, 0}, // 4 selected, disabled (never drawn)
    {0x969696, 2, 0xF0F0F0, 0x000000, 2}, // 5 selected
    {0x969696, 2, 0xFFFFFF, 0x1414FF, 2}, // 6 selected, mouse over
    {0x323232, 3, 0x80FFFF, 0x1414FF, 2}, // 7 selected, pressed
};

} // namespace

TextButtonStyles defaultTextButtonStyles(const GFont& font)
{
    TextButtonStyles styles;
    for (int state = 0; state < kButtonStateCount; ++state) {
        const StateLook& look = kDefaultLooks[state];
        PKTextButtonStyle& style = styles[size_t(state)];
        if (state != 4)
            style.font = font;
        style.borderColor = look.border;
        style.borderWidth = look.borderWidth;
        style.fillColor = look.fill;
        style.textColor = look.text;
        style.cornerRadius = look.radius;
    }
    return styles;
}

PKTextButtonStyle deriveTextButtonStyle(const PKTextButtonStyle& base, int state, bool shade)
{
    const int kind = state % 4; // 0 disabled, 1 normal, 2 mouse over, 3 pressed
    if (kind == 1 || ((kind == 2 || kind == 3) && !shade))
        return base;
    // "No colour" stays no colour: a box without a border keeps none in every state.
    auto change = [&](DWORD color) -> DWORD {
        if (color == CLR_NONE)
            return color;
        return kind == 0 ? GetGrayscale(color) : GetShade(color, kind == 2 ? 1.1 : 0.9);
    };
    PKTextButtonStyle style = base;
    style.textColor = change(base.textColor);
    style.fillColor = change(base.fillColor);
    style.borderColor = change(base.borderColor);
    return style;
}

void deriveTextButtonStyles(TextButtonStyles& styles, const PKTextButtonStyle& base, bool shade, int first,
                            int last)
{
    for (int state = std::max(first, 0); state <= last && state < kButtonStateCount; ++state)
        styles[size_t(state)] = deriveTextButtonStyle(base, state, shade);
}

} // namespace pk

/* PKTextButtonStyle, the look of one text button state (font, text, fill and border colours,
 * border width, corner radius), and what the text buttons share: the state index of a
 * button's flags, the default table of the eight state looks, and deriving state looks from
 * one base look. Values and pure functions: any thread that owns the values. */
#ifndef PANEKIT_PKTEXTBUTTONSTYLE_H
#define PANEKIT_PKTEXTBUTTONSTYLE_H

#include <array>

#include <Trellis/gfont.h>
#include <desktop/wintypes.h>

class PKTextButtonStyle {
public:
    PKTextButtonStyle();
    PKTextButtonStyle(const PKTextButtonStyle&) = default;
    PKTextButtonStyle& operator=(const PKTextButtonStyle&) = default;
    ~PKTextButtonStyle() = default;

    GFont font;                 // "Arial" 10 pt, plain, black
    DWORD textColor = 0x000000;
    DWORD fillColor = 0xC8C8C8;
    DWORD borderColor = 0x000000;
    int borderWidth = 1;
    int cornerRadius = 0;
};

namespace pk {

inline constexpr int kButtonStateCount = 8;
using TextButtonStyles = std::array<PKTextButtonStyle, kButtonStateCount>;

/* The state index of a button (the same for text and image buttons): disabled gives 0,
 * selected or not; otherwise selected x 4 + (3 pressed, else 2 mouse over, else 1). */
constexpr int buttonState(bool disabled, bool selected, bool pressed, bool mouseOver) noexcept
{
    if (disabled)
        return 0;
    return (selected ? 4 : 0) + (pressed ? 3 : mouseOver ? 2 : 1);
}

constexpr bool isButtonState(int state) noexcept
{
    return state >= 0 && state < kButtonStateCount;
}

/* The table both text buttons start with: every state but 4 in the given font. */
TextButtonStyles defaultTextButtonStyles(const GFont& font);

/* The look of state from a base look: disabled states the grey of its three colours, normal
 * states the base, mouse-over states shaded by 1.1 and pressed ones by 0.9 (with shade false
 * both keep the base colours). Font, border width and radius always come from the base. */
PKTextButtonStyle deriveTextButtonStyle(const PKTextButtonStyle& base, int state, bool shade);
/* Derives the looks of states first to last (within 0-7) in ascending order. */
void deriveTextButtonStyles(TextButtonStyles& styles, const PKTextButtonStyle& base, bool shade, int first,
                            int last);

} // namespace pk

#endif

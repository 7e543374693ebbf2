/* Colour values and colour names: X11 names, "#rgb", "#rrggbb" and "none", the grey and shade
 * of a colour, and the colour dialog. Colours are 0x00BBGGRR; 0xFFFFFFFF is "none". The name
 * functions read constant data and may be called from any thread; SelectColor only from the
 * GUI thread. */
#ifndef TRELLIS_COLORS_H
#define TRELLIS_COLORS_H

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class QWidget;

/* One colour value. */
class GColor {
public:
    GColor(int r = 0, int g = 0, int b = 0) noexcept : m_color(RGB(r, g, b)) {}
    GColor(const DWORD& color) noexcept : m_color(color) {}
    GColor(const GColor&) noexcept = default;
    virtual ~GColor() = default;
    GColor& operator=(const GColor&) noexcept = default;
    GColor& operator=(const DWORD& color) noexcept { m_color = color; return *this; }
    operator const DWORD&() const noexcept { return m_color; }

private:
    DWORD m_color;
};

/* The colour of a name: "#" with hexadecimal digits (three digits are doubled, otherwise the
 * low 24 bits give red, green, blue), "none" (0xFFFFFFFF), "default" (0xFF000000) or an X11
 * colour name, compared without regard to case. Anything else (the empty text, an unknown
 * name, "#" without a hexadecimal digit) gives defaultColor. */
DWORD GetColorByName(const vell::VLString& name, DWORD defaultColor);

/* The name of a colour: "none" for 0xFFFFFFFF and "default" for 0xFF000000 (also with
 * hexOnly, so that each reads back as itself and not as white or black); otherwise, unless
 * hexOnly, the alphabetically first space-free X11 name of that colour; else "#rrggbb" in
 * lower case. */
vell::VLString GetColorName(DWORD color, bool hexOnly = false);

/* The grey of equal luminance: 0.59 G + 0.30 R + 0.11 B, truncated. */
DWORD GetGrayscale(DWORD color);

/* Each channel multiplied by factor (negative counts as 0), capped at 255, truncated. */
DWORD GetShade(DWORD color, double factor);

/* Runs the colour dialog preset to color, owned by parent. On OK stores the choice in color
 * and returns true; on cancel returns false and leaves color. GUI thread. */
bool SelectColor(DWORD& color, QWidget* parent = nullptr);

#endif

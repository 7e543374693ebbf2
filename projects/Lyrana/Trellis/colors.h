/* Colour values and colour names: X11 names, "#rgb", "#rrggbb" and "none", the grey and shade
 * of a colour, and the colour dialog. Colours are 0x00BBGGRR; 0xFFFFFFFF is "none". The name
 * functions read constant data and may be called from any thread; SelectColor only from the
 * GUI thread. */
#ifndef TRELLIS_COLORS_H
#define TRELLIS_COLORS_H

#include <Hearth/colornames.h>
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

/* The colour-name functions live below the toolkit, where the song model reads and writes
 * colour names without a GUI library (Hearth/colornames.h documents them); the toolkit offers
 * them under their own names. */
using util::GetColorByName;
using util::GetColorName;

/* The grey of equal luminance: 0.59 G + 0.30 R + 0.11 B, truncated. */
DWORD GetGrayscale(DWORD color);

/* Each channel multiplied by factor (negative counts as 0), capped at 255, truncated. */
DWORD GetShade(DWORD color, double factor);

/* Runs the colour dialog preset to color, owned by parent. On OK stores the choice in color
 * and returns true; on cancel returns false and leaves color. GUI thread. */
bool SelectColor(DWORD& color, QWidget* parent = nullptr);

#endif

// Singer colours and repeat marks of lines and blocks.
#include "repeatmark.h"

#include <Stanzaview/songtextmeasurer.h>

#include <Cantica/songdisplayprofile.h>
#include <Trellis/gfont.h>
#include <Trellis/xdc.h>

#include <algorithm>

namespace stanzaview {

// Supplies the text colour for a singer code and the two halves of a repeat mark: the text whose
// width reserves the room, and the drawing itself. repeatMarginText() spells out bracket, spaces
// and count, the same pieces drawRepeatMark() measures and draws in the caller's font.
DWORD singerColor(const cantica::SongDisplayProfile* profile, int singers, DWORD fallback)
{
    // A singer code from a song file may name a colour the profile lacks: keep the style's.
    if (!profile || singers <= 0 || singers >= profile->lineColorCount())
        return fallback;
    return profile->getLineColor(singers);
}

vell::VLString repeatMarginText(int count)
{
    return vell::VLString::format(" ] x %d ", count);
}

void drawRepeatMark(XDC& xdc, SongTextMeasurer& measurer, GFont& font, DWORD color, int x, int top, int bottom,
                    int count)
{
    if (!xdc.dc())
        return;
    font.select(xdc);
    xdc.SetTextColor(color);
    const int bracketWidth = measurer.extent(font, vell::VLString("]")).cx;
    const int spaceWidth = measurer.extent(font, vell::VLString(" ")).cx;
    // Half a millimetre in device dots, rounded down: 11 at 600 dpi, 1 at 96 dpi. The lower limit
    // keeps the pen at one dot on coarse devices.
    const int penWidth = std::max(1, int(measurer.dpiX() * 0.5 / 25.4));
    const CPen pen(PS_SOLID, penWidth, color);
    const CPen previous = xdc.SelectObject(&pen);
    xdc.MoveTo(x, top);
    xdc.LineTo(x + bracketWidth, top);
    xdc.LineTo(x + bracketWidth, bottom - penWidth);
    xdc.LineTo(x, bottom - penWidth);
    // The old pen goes back before the local pen is destroyed, which must not happen while it is
    // selected.
    xdc.SelectObject(&previous);

    const vell::VLString text = vell::VLString::format("x %d", count);
    const int left = x + bracketWidth + spaceWidth;
    CRect box(left, top, left + measurer.extent(font, text).cx, bottom);
    xdc.drawText(text, box, XDC_VCENTER | XDC_NOWRAP);
}

} // namespace stanzaview

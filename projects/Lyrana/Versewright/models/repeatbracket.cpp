// Drawing the repeat mark of lines and sections.
#include "repeatbracket.h"

#include <Trellis/xdc.h>

#include <algorithm>

namespace versewright {

vell::VLString repeatMarkText(int count)
{
    return vell::VLString::format(" ] x %d ", count);
}

int halfMillimetrePen(const XDC& dc)
{
    const int dpi = dc.dc() ? dc.dc()->logicalDpiX() : 96;
    // The fraction is cut off: 96 dpi gives 1.89 and so 1, 600 dpi gives 11. Below about 51 dpi
    // the result would be 0, which the minimum prevents.
    return std::max(1, int(dpi * 0.5 / 25.4));
}

void drawRepeatBracket(XDC& dc, int x, int top, int bottom, int count, COLORREF colour, int blank)
{
    const int penWidth = halfMillimetrePen(dc);
    const int w = dc.GetTextExtent(vell::VLString(u"]")).cx;
    const CPen pen(PS_SOLID, penWidth, colour);
    const CPen previous = dc.SelectObject(&pen);
    dc.MoveTo(x, top);
    dc.LineTo(x + w, top);
    // The lower arm is raised by the pen's width so that a thick stroke stays within the span.
    dc.LineTo(x + w, bottom - penWidth);
    dc.LineTo(x, bottom - penWidth);
    dc.SelectObject(&previous);

    const vell::VLString mark = vell::VLString::format("x %d", count);
    const CSize extent = dc.GetTextExtent(mark);
    // For a span from 0 to 40 and a text 16 high, the count starts at 12.
    const int markTop = top + (bottom - top - extent.cy) / 2;
    CRect box(x + w + blank, markTop, x + w + blank + extent.cx, markTop + extent.cy);
    dc.SetTextColor(colour);
    dc.drawText(mark, box, 0);
}

} // namespace versewright

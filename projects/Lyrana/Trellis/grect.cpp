// GRect: a framed, filled rectangle of fixed size.
#include "grect.h"

// Takes its size at construction, and fit only compares that width with the room. Drawing ignores
// the size and paints the whole rect it is handed, frames first.
GRect::GRect(int width, int height, COLORREF fill, COLORREF border, int borderWidth)
    : m_border(border), m_fill(fill), m_borderWidth(borderWidth)
{
    size(width, height);
}

int GRect::fit(CDC*, CRect rect)
{
    return width() > rect.Width() ? GFIT_TOO_WIDE : GFIT_FITS;
}

int GRect::draw(CDC* dc, CRect rect)
{
    assertOwningThread();
    const CBrush frame(m_border);
    for (int i = 0; i < m_borderWidth; ++i) {
        dc->FrameRect(&rect, &frame);
        rect.DeflateRect(1, 1);
    }
    dc->FillSolidRect(&rect, m_fill);
    return 0;
}

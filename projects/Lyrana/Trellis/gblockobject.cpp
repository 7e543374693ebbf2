// The box model of boxed page objects: border, padding and contents.
#include "gblockobject.h"

#include <algorithm>

#include "xdc.h"

// Puts a background, a border and padding around contents that a subclass measures and draws.
// Fitting takes border and padding off the room, lets the subclass fit the rest and adds them
// again for the box size; drawing hands the contents the same inner rectangle.
GBlockObject::GBlockObject(GObject* owner, COLORREF background, COLORREF border, int borderWidth,
                           const GPadding& padding, int hAlign, int vAlign)
    : GObject(owner), m_background(background), m_border(border), m_borderWidth(borderWidth), m_padding(padding)
{
    flags((flags() & ~(GOBJ_HALIGN | GOBJ_VALIGN)) | (unsigned(hAlign) & GOBJ_HALIGN)
          | (unsigned(vAlign) & GOBJ_VALIGN));
}

CRect GBlockObject::innerRect(const CRect& rect) const noexcept
{
    CRect inner(rect);
    inner.DeflateRect(m_borderWidth + m_padding.left, m_borderWidth + m_padding.top,
                      m_borderWidth + m_padding.right, m_borderWidth + m_padding.bottom);
    return inner;
}

int GBlockObject::fit(CDC* dc, CRect rect)
{
    const int result = fitContents(dc, innerRect(rect));
    // fitContents has just stored the contents' size as the object's own; it must be read before
    // size() replaces it with the box. Contents 50 wide with border 1 and padding 2 on each side
    // make 56; at 60 percent of a room of 100 the box becomes 60.
    const int boxWidth = std::max(width() + 2 * m_borderWidth + m_padding.left + m_padding.right,
                                  rect.Width() * m_widthPercent / 100);
    const int boxHeight = height() + 2 * m_borderWidth + m_padding.top + m_padding.bottom;
    size(boxWidth, boxHeight);
    // The box must be strictly narrower than the room to fit.
    return boxWidth >= rect.Width() ? GFIT_TOO_WIDE : result;
}

int GBlockObject::draw(CDC* dc, CRect rect)
{
    if (const int result = drawBackground(dc, rect))
        return result;
    if (const int result = drawBorder(dc, rect))
        return result;
    return drawContents(dc, innerRect(rect));
}

int GBlockObject::drawBorder(CDC* dc, CRect rect)
{
    if (!dc || m_border == CLR_NONE || m_borderWidth <= 0)
        return 0;
    const CBrush brush(m_border);
    for (int i = 0; i < m_borderWidth; ++i) {
        dc->FrameRect(&rect, &brush);
        // Moving inward keeps the border within the strip that innerRect leaves free for it.
        rect.DeflateRect(1, 1);
    }
    return 0;
}

int GBlockObject::drawBackground(CDC* dc, CRect rect)
{
    if (dc && m_background != CLR_NONE)
        dc->FillSolidRect(&rect, m_background);
    return 0;
}

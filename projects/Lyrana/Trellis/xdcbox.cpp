// Boxes with a border inside their rectangle, a fill and optionally rounded corners.
#include <QPainter>
#include <QPainterPath>

#include "xdc.h"

void XDC::drawBox(const CRect& rect, DWORD borderColor, int borderWidth, DWORD fillColor, int radius)
{
    CDC& dc = *m_dc;
    if (borderColor == CLR_NONE || borderWidth < 0)
        borderWidth = 0;
    const bool hasFill = fillColor != CLR_NONE;
    if (borderWidth == 0 && !hasFill)
        return;

    // The pen line runs on b so that a pen of the border width centred on it stays in rect.
    const int half = borderWidth / 2;
    CRect b = rect;
    b.left += half;
    b.top += half;
    b.right -= borderWidth - half;
    b.bottom -= borderWidth - half;

    const CPen borderPen = borderWidth > 0 ? CPen(PS_SOLID, borderWidth, borderColor) : CPen();
    const CBrush fillBrush = hasFill ? CBrush(fillColor) : CBrush();
    const CPen previousPen = dc.SelectObject(&borderPen);
    const CBrush previousBrush = dc.SelectObject(&fillBrush);

    if (radius <= 0) {
        if (hasFill)
            dc.FillRect(&b, &fillBrush);
        if (borderWidth > 0) {
            dc.MoveTo(b.left, b.top);
            dc.LineTo(b.right, b.top);
            dc.LineTo(b.right, b.bottom);
            dc.LineTo(b.left, b.bottom);
            dc.LineTo(b.left, b.top);
        }
    } else if (QPainter* painter = dc.painter()) {
        const qreal r = radius;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        if (hasFill) {
            QPainterPath fill;
            fill.addRoundedRect(QRectF(b.left, b.top, b.Width(), b.Height()), r, r);
            painter->fillPath(fill, fillBrush.qbrush());
        }
        if (borderWidth > 0) {
            // The line runs through the centres of the edge pixels, as the straight border does.
            QPainterPath line;
            line.addRoundedRect(QRectF(b.left + 0.5, b.top + 0.5, b.Width(), b.Height()), r, r);
            QPen pen = borderPen.qpen();
            pen.setJoinStyle(Qt::RoundJoin);
            painter->strokePath(line, pen);
        }
        painter->restore();
    }

    dc.SelectObject(&previousPen);
    dc.SelectObject(&previousBrush);
}

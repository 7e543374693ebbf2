// The printable rectangle inside page margins.
#include "printrect.h"

#include <algorithm>

#include <QPrinter>

CRect gPrintRect(const GMargin& marginsMm, int dpiX, int dpiY, const QRect& fullRect, const QRect& paintRect) noexcept
{
    const auto toDevice = [](int mm, int dpi) { return int(qint64(mm) * dpi * 10 / 254); };
    // Painting coordinates start at the printable area's corner; the strips left unprintable
    // on each edge come from the layout, not assumed equal on opposite edges.
    const int offsetX = paintRect.left() - fullRect.left();
    const int offsetY = paintRect.top() - fullRect.top();
    CRect rect;
    rect.left = std::max(0, toDevice(marginsMm.left, dpiX) - offsetX);
    rect.top = std::max(0, toDevice(marginsMm.top, dpiY) - offsetY);
    rect.right = std::min(paintRect.width(), fullRect.width() - offsetX - toDevice(marginsMm.right, dpiX));
    rect.bottom = std::min(paintRect.height(), fullRect.height() - offsetY - toDevice(marginsMm.bottom, dpiY));
    return rect;
}

CRect gPrinterPrintRect(const GMargin& marginsMm, const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    const int dpi = printer.resolution();
    return gPrintRect(marginsMm, printer.logicalDpiX(), printer.logicalDpiY(), layout.fullRectPixels(dpi),
                      layout.paintRectPixels(dpi));
}

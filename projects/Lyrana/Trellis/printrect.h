/* The printable rectangle inside page margins given in millimetres, for the page view and the
 * direct printer. Any thread. */
#ifndef TRELLIS_PRINTRECT_H
#define TRELLIS_PRINTRECT_H

#include <QRect>

#include <desktop/wintypes.h>

#include "gpadding.h"

class QPrinter;

/* The rectangle inside the margins, in the printer's painting coordinates, for a device of the
 * resolution whose paper is fullRect and whose printable area is paintRect (both in device
 * pixels, the paper at (0, 0)). Each unprintable strip is taken from the layout, so unequal
 * strips on opposite edges are honoured. */
CRect gPrintRect(const GMargin& marginsMm, int dpiX, int dpiY, const QRect& fullRect, const QRect& paintRect) noexcept;
/* The same for a printer, from its page layout. */
CRect gPrinterPrintRect(const GMargin& marginsMm, const QPrinter& printer);

#endif

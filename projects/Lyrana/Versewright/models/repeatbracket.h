/* The repeat mark that lines and sections draw at their right: a bracket "]" of half-millimetre
 * lines over the element's height and the count "x N" beside it. */
#ifndef VERSEWRIGHT_MODELS_REPEATBRACKET_H
#define VERSEWRIGHT_MODELS_REPEATBRACKET_H

#include <desktop/wintypes.h>

#include <vellrt/vlstring.h>

class XDC;

namespace versewright {

// The text whose width a repeat mark reserves: " ] x N ".
vell::VLString repeatMarkText(int count);
// Half a millimetre in device pixels across, at least 1.
int halfMillimetrePen(const XDC& dc);
// Draws the bracket from x over top .. bottom in colour with the font selected in dc, and the
// count after it, one blank further, centred vertically in that span.
void drawRepeatBracket(XDC& dc, int x, int top, int bottom, int count, COLORREF colour, int blank);

} // namespace versewright

#endif

/* Measuring text as the framework's elements size themselves: on a context with no device
 * (the screen's resolution), released after measuring. The owning thread of the caller. */
#ifndef PANEKIT_INTERNAL_TEXTMEASURE_H
#define PANEKIT_INTERNAL_TEXTMEASURE_H

#include <Trellis/gfont.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

namespace pk {

/* The one-line extent of the text in the font; 0 x 0 for an empty text. */
CSize measureText(const GFont& font, const vell::VLString& text);
/* XDC::getTextExtent of the text in the font within width by the text flags. */
CSize measureTextExtent(const GFont& font, const vell::VLString& text, int width, UINT flags);

} // namespace pk

#endif

// Text measuring on a context without a device.
#include "textmeasure.h"

#include <Trellis/xdc.h>
#include <desktop/dc.h>

namespace pk {

// Both functions select a copy of the font into a local context that ends with the call; only this
// one answers an empty text before creating any context.
CSize measureText(const GFont& font, const vell::VLString& text)
{
    if (text.isEmpty())
        return CSize(0, 0);
    CDC dc;
    GFont copy(font);
    copy.select(&dc);
    return XDC(&dc).GetTextExtent(text);
}

CSize measureTextExtent(const GFont& font, const vell::VLString& text, int width, UINT flags)
{
    CDC dc;
    XDC xdc(&dc);
    GFont copy(font);
    copy.select(&xdc);
    return xdc.getTextExtent(text, width, flags);
}

} // namespace pk

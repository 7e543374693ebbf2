// GTextBox: word-wrapped text inside a box.
#include "gtextbox.h"

#include <algorithm>

#include "gtextmeasure.h"
#include "xdc.h"

GTextBox::GTextBox(const vell::VLString& text, const GFont& font, const GPadding& textPadding)
    : GTextBox(nullptr, text, font, textPadding)
{
}

GTextBox::GTextBox(GObject* owner, const vell::VLString& text, const GFont& font, const GPadding& textPadding)
    : GBlockObject(owner, CLR_NONE, CLR_NONE, 0, GPadding(2, 2, 2, 2), 2, 8),
      m_text(text), m_font(font), m_textPadding(textPadding)
{
}

UINT GTextBox::alignFormat() const
{
    // Zero means left and top to DrawText, so alignment values other than 2, 3, 8 and 12 end up
    // there.
    UINT format = 0;
    if (getHAlign() == 2)
        format |= DT_CENTER;
    else if (getHAlign() == 3)
        format |= DT_RIGHT;
    if (getVAlign() == 8)
        format |= DT_VCENTER;
    else if (getVAlign() == 12)
        format |= DT_BOTTOM;
    return format;
}

CRect GTextBox::textRect(CDC* dc, const CRect& rect) const
{
    CRect inner = rect;
    // DeflateRect takes left, top, right, bottom, while GPadding is built as left, right, top,
    // bottom. With padding (4, 4, 1, 1), a 96 dpi screen and a 192 dpi device, a rect 100 wide
    // leaves 84 for the text.
    inner.DeflateRect(gScreenToDeviceX(dc, m_textPadding.left), gScreenToDeviceY(dc, m_textPadding.top),
                      gScreenToDeviceX(dc, m_textPadding.right), gScreenToDeviceY(dc, m_textPadding.bottom));
    return inner;
}

int GTextBox::fitContents(CDC* dc, CRect rect)
{
    assertOwningThread();
    CDCSave save(dc);
    m_font.select(dc);
    GTextMeasure& measure = gTextMeasure();
    const int lineHeight = measure.lineHeight(dc);
    const CRect inner = textRect(dc, rect);
    CSize text(0, lineHeight);
    if (!m_text.isEmpty()) {
        // These flags must match the ones in drawContents, or the text could break into other
        // lines than were measured.
        text = measure.wrappedBox(dc, m_text, inner.Width(), DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK | alignFormat());
        text.cy = std::max(text.cy, lineHeight);
    }
    // Adds the padding back as the difference of the two rects. If 84 of 100 units are left and
    // one unbreakable word takes 90, the width becomes 106 and the fit reports too wide.
    size(text.cx + rect.Width() - inner.Width(), text.cy + rect.Height() - inner.Height());
    return width() > rect.Width() ? GFIT_TOO_WIDE : GFIT_FITS;
}

int GTextBox::drawContents(CDC* dc, CRect rect)
{
    assertOwningThread();
    CDCSave save(dc);
    m_font.select(dc);
    dc->SetBkMode(TRANSPARENT);
    gTextMeasure().draw(dc, m_text, textRect(dc, rect), DT_NOPREFIX | DT_WORDBREAK | alignFormat());
    return 0;
}

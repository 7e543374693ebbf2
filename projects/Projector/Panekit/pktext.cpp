// Text components and text windows: measuring and drawing.
#include "pktext.h"

#include <Trellis/xdc.h>

#include "internal/textmeasure.h"

namespace {
/* The width limit for wrapping when none is given. */
constexpr int kUnlimitedWidth = 10000;
} // namespace

// ---- PKText --------------------------------------------------------------------------------

PKText::PKText(const vell::VLString& text, const GFont& font, UINT style, UINT id, PKBaseWnd* owner)
    : PKComponent(id, owner), m_text(text), m_font(font), m_style(style)
{
    // Measures through the helper, since no device context exists yet; calcSizes() repeats this on
    // a real one. Runs in the body because it needs m_font, m_text and m_style already set.
    const CSize extent = pk::measureTextExtent(m_font, m_text, kUnlimitedWidth, m_style);
    setMinSize(extent);
    setSize(extent.cx, extent.cy, false);
}

PKText::~PKText() = default;

void PKText::calcSizes(XDC& dc, int maxWidth)
{
    // The measuring needs the component's font in dc; the font that was there goes back
    // afterwards, so the caller's dc keeps its selection.
    const CFont previous = m_font.select(dc);
    setMinSize(dc.getTextExtent(m_text, maxWidth == 0 ? kUnlimitedWidth : maxWidth, m_style));
    dc.SelectObject(&previous);
}

void PKText::onDraw(XDC& dc)
{
    // Fill, frame and text go in this order because each paints over the one before.
    CRect r = rect();
    if (m_bgColor != CLR_NONE)
        dc.FillRect(&r, m_bgColor);
    if (m_bdColor != CLR_NONE)
        dc.FrameRect(&r, m_bdColor);
    const CFont previous = m_font.select(dc);
    dc.draw(m_text, r, m_style);
    dc.SelectObject(&previous);
}

// ---- PKTextWnd -----------------------------------------------------------------------------

PKTextWnd::PKTextWnd(const vell::VLString& text, const GFont& font, DWORD bgColor)
    : m_text(text), m_font(font), m_fgColor(font.color()), m_bgColor(bgColor)
{
    const CSize extent = pk::measureText(m_font, m_text);
    setInitialSize(extent);
    setMinSize(extent);
}

PKTextWnd::~PKTextWnd() = default;

void PKTextWnd::resizeToFit()
{
    // Measures again as the constructor did, but also applies the extent to the window itself, not
    // just to the stored and minimum sizes.
    assertOwningThread();
    const CSize extent = pk::measureText(m_font, m_text);
    setInitialSize(extent);
    setMinSize(extent);
    setSize(extent.cx, extent.cy, false);
    invalidate();
}

void PKTextWnd::onDraw(XDC& dc)
{
    CRect r = clientRect();
    if (m_bgColor != CLR_NONE)
        dc.FillRect(&r, m_bgColor);
    const CFont previous = m_font.select(dc);
    // m_fgColor starts as the font's colour but can be changed alone through fgColor(), so it is
    // set here explicitly.
    dc.setTextColor(m_fgColor);
    dc.draw(m_text, r, XDC_CENTER | XDC_VCENTER);
    dc.SelectObject(&previous);
}

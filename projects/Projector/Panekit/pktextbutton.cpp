// Text buttons: sizes from the caption, state looks, and drawing a look.
#include "pktextbutton.h"

#include <algorithm>

#include <Trellis/xdc.h>

#include "internal/textmeasure.h"

namespace {

// Shared by both button forms; only PKTextButton's drawText call passes a smallest font size along
// with them.
constexpr UINT kCaptionFlags = XDC_CENTER | XDC_VCENTER | XDC_SHRINK; // 517
constexpr double kSmallestCaptionPoints = 4.0;

/* The box of a look, and the caption's room inside it. */
CRect captionBox(CRect r, const GPadding& padding, int borderWidth)
{
    // Each side loses its padding and the border: with padding 5 and border 2, a 100 x 30 box
    // leaves 86 x 16 for the caption. r is a copy, so the caller's rectangle stays whole.
    r.DeflateRect(padding.left + borderWidth, padding.top + borderWidth, padding.right + borderWidth,
                  padding.bottom + borderWidth);
    return r;
}

} // namespace

// ---- PKTextButton --------------------------------------------------------------------------

PKTextButton::PKTextButton(UINT id, const vell::VLString& text, const GFont& font, int width, int height,
                           PKBaseWnd* owner)
    : PKButton(id, owner), m_text(text), m_styles(pk::defaultTextButtonStyles(font)), m_fixedWidth(width),
      m_fixedHeight(height)
{
    // Needs the text, the styles and the fixed sizes, which the initialiser list has set by now,
    // and the default padding.
    calcSize();
}

PKTextButton::~PKTextButton() = default;

void PKTextButton::setText(const vell::VLString& text)
{
    m_text = text;
    calcSize();
}

void PKTextButton::setPadding(const GPadding& padding)
{
    m_padding = padding;
    calcSize();
}

void PKTextButton::setStyle(int state, const PKTextButtonStyle& style)
{
    // A bad state leaves before the table is indexed, and no new size is worked out.
    if (!pk::isButtonState(state))
        return;
    m_styles[size_t(state)] = style;
    calcSize();
}

void PKTextButton::getStyle(int state, PKTextButtonStyle& out) const
{
    if (pk::isButtonState(state))
        out = m_styles[size_t(state)];
}

void PKTextButton::deriveStyles(const PKTextButtonStyle& style, bool shade, int first, int last)
{
    // The derived looks may bring another font or border width, and both count in the size, so it
    // is worked out again.
    pk::deriveTextButtonStyles(m_styles, style, shade, first, last);
    calcSize();
}

void PKTextButton::setAllStyles(const PKTextButtonStyle& style, bool shade)
{
    deriveStyles(style, shade, 0, 7);
}

void PKTextButton::setAllSelectedStyles(const PKTextButtonStyle& style, bool shade)
{
    // A disabled button is drawn with look 0 even when selected, so these looks show only while a
    // selected button is enabled.
    deriveStyles(style, shade, 4, 7);
}

void PKTextButton::setAllUnselectedStyles(const PKTextButtonStyle& style, bool shade)
{
    deriveStyles(style, shade, 0, 3);
}

void PKTextButton::calcSize()
{
    CSize size(m_fixedWidth, m_fixedHeight);
    // With both sides fixed there is nothing to measure, and the styles are not looked at.
    if (m_fixedWidth == 0 || m_fixedHeight == 0) {
        int border = 0;
        CSize caption(0, 0);
        // Takes the maximum over all eight looks, so the button keeps one size whatever its state.
        // Width, height and border may each come from a different look; look 4 counts too,
        // although onDraw() never picks it.
        for (const PKTextButtonStyle& style : m_styles) {
            border = std::max(border, style.borderWidth);
            const CSize extent = pk::measureText(style.font, m_text);
            caption.cx = std::max(caption.cx, extent.cx);
            caption.cy = std::max(caption.cy, extent.cy);
        }
        // For example, a 40 x 12 caption with padding 5 and a largest border of 3 gives 40 + 10 +
        // 6 = 56 by 12 + 10 + 6 = 28. A look with border 2 then has 42 x 14 for its caption.
        if (m_fixedWidth == 0)
            size.cx = caption.cx + m_padding.left + m_padding.right + 2 * border;
        if (m_fixedHeight == 0)
            size.cy = caption.cy + m_padding.top + m_padding.bottom + 2 * border;
    }
    setSize(size.cx, size.cy, false);
    setMinSize(size);
}

void PKTextButton::drawStyle(XDC& dc, const PKTextButtonStyle& style)
{
    const CRect r = rect();
    // The box goes first because its fill would cover the caption.
    dc.drawBox(r, style.borderColor, style.borderWidth, style.fillColor, style.cornerRadius);
    CRect box = captionBox(r, m_padding, style.borderWidth);
    dc.drawText(m_text, box, kCaptionFlags, style.font, style.textColor, kSmallestCaptionPoints, nullptr);
}

void PKTextButton::onDraw(XDC& dc)
{
    // Disabled wins over everything and pressed over mouse over: selected and pressed gives 4 + 3
    // = 7. The result is always within 0-7, so it can index the table unchecked.
    const int state = pk::buttonState(isDisabled(), isSelected(), isPressed(), isMouseOver());
    drawStyle(dc, m_styles[size_t(state)]);
}

// ---- PKTextButtonWnd -----------------------------------------------------------------------

PKTextButtonWnd::PKTextButtonWnd(UINT id, const vell::VLString& text, const GFont& font, int width, int height)
    : PKButtonWnd(id), m_text(text), m_styles(pk::defaultTextButtonStyles(font))
{
    // Worked out only once: the given width and height are not kept, so later changes of text or
    // style leave the size as it is.
    CSize size(width, height);
    if (width == 0 || height == 0) {
        const CSize caption = pk::measureText(font, text);
        if (width == 0)
            size.cx = caption.cx + m_padding.left + m_padding.right + 2;
        if (height == 0)
            size.cy = caption.cy + m_padding.top + m_padding.bottom + 2;
    }
    setInitialSize(size);
    setMinSize(size);
}

PKTextButtonWnd::~PKTextButtonWnd() = default;

void PKTextButtonWnd::setStyle(int state, const PKTextButtonStyle& style)
{
    if (pk::isButtonState(state))
        m_styles[size_t(state)] = style;
}

void PKTextButtonWnd::getStyle(int state, PKTextButtonStyle& out) const
{
    if (pk::isButtonState(state))
        out = m_styles[size_t(state)];
}

void PKTextButtonWnd::setAllStyles(const PKTextButtonStyle& style, bool shade)
{
    pk::deriveTextButtonStyles(m_styles, style, shade, 0, 7);
}

void PKTextButtonWnd::setAllSelectedStyles(const PKTextButtonStyle& style, bool shade)
{
    pk::deriveTextButtonStyles(m_styles, style, shade, 4, 7);
}

void PKTextButtonWnd::setAllUnselectedStyles(const PKTextButtonStyle& style, bool shade)
{
    pk::deriveTextButtonStyles(m_styles, style, shade, 0, 3);
}

void PKTextButtonWnd::drawStyle(XDC& dc, const PKTextButtonStyle& style)
{
    // The window draws in its own client area, where the windowless form uses its rectangle in the
    // owner.
    const CRect r = clientRect();
    dc.drawBox(r, style.borderColor, style.borderWidth, style.fillColor, style.cornerRadius);
    CRect box = captionBox(r, m_padding, style.borderWidth);
    // The font is selected from a local copy, so the style passed in stays untouched. The text
    // colour is set separately because draw() takes none.
    GFont font(style.font);
    const CFont previous = font.select(dc);
    dc.setTextColor(style.textColor);
    // Without a font to shrink, the caption keeps its size and the box clips it.
    dc.draw(m_text, box, kCaptionFlags);
    dc.SelectObject(&previous);
}

void PKTextButtonWnd::onDraw(XDC& dc)
{
    // The same state rule as PKTextButton, so both forms show the same look for the same flags.
    const int state = pk::buttonState(isDisabled(), isSelected(), isPressed(), isMouseOver());
    drawStyle(dc, m_styles[size_t(state)]);
}

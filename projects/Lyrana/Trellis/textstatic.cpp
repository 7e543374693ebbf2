// The text static: its text through the drawing context with outline and shadow.
#include "textstatic.h"

#include <Trellis/internal/staticpaint.h>
#include <Trellis/xdc.h>

using trellis::internal::SysColor;
using trellis::internal::sysColor;

XTextStatic::XTextStatic(COLORREF textColor, COLORREF backgroundColor, BorderStyle borderStyle, QWidget* parent)
    : StaticControl(textColor, backgroundColor, borderStyle, parent)
{
    // The own font is always used; until a style is set it is the widget's, so that the text
    // shows at a readable size.
    setOwnFont(trellis::internal::widgetFont(*this));
}

XTextStatic::~XTextStatic() = default;

void XTextStatic::SetTextStyle(const GFont& font, int textFlags)
{
    setOwnFont(font);
    m_textFlags = textFlags;
    update();
}

void XTextStatic::SetOutlineStyle(int width, COLORREF color)
{
    m_outlineWidth = width;
    m_outlineColor = color;
    update();
}

void XTextStatic::SetShadowStyle(int x, int y, COLORREF color)
{
    m_shadowX = x;
    m_shadowY = y;
    m_shadowColor = color;
    update();
}

void XTextStatic::paintText(CDC& dc, CRect& rect)
{
    CDCSave save(dc);
    GFont font = ownFont();
    font.select(dc);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetTextColor());
    dc.IntersectClipRect(rect);

    XDC xdc(dc);
    xdc.setOutlineColor(m_outlineColor);
    xdc.setOutlineWidth(m_outlineWidth);
    xdc.setShadowColor(m_shadowColor);
    xdc.setShadowOffset(m_shadowX, m_shadowY);
    const UINT flags = UINT(m_textFlags);
    if (!isEnabled()) {
        CRect lit = rect;
        lit.OffsetRect(1, 1);
        dc.SetTextColor(sysColor(SysColor::ButtonHighlight));
        xdc.draw(GetWindowText(), lit, flags);
        dc.SetTextColor(sysColor(SysColor::GrayText));
    }
    CRect place = rect;
    xdc.draw(GetWindowText(), place, flags);
}

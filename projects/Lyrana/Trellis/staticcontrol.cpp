// The state and painting order shared by the coloured and the text static.
#include "staticcontrol.h"

#include <algorithm>

#include <QPainter>

#include <Trellis/internal/staticpaint.h>
#include <desktop/threadcheck.h>

namespace trellis {

using internal::SysColor;
using internal::sysColor;

// Stores the text, colours, border, padding and style words of a static control and paints them in
// a fixed order. paintEvent hands one rectangle from step to step: the WS_BORDER frame,
// paintBorder and the padding each shrink it, and paintText, left to the derived class, gets the
// rest. SetWindowText and the style setters ask for a repaint themselves; the colour, border,
// padding and font setters only store, so their caller has to trigger one, for example through
// redrawNow.
StaticControl::StaticControl(COLORREF textColor, COLORREF backgroundColor, BorderStyle borderStyle,
                             QWidget* parent)
    : QWidget(parent), m_borderStyle(borderStyle)
{
    DESKTOP_ASSERT_UI_THREAD();
    SetTextColor(textColor);
    SetBackgroundColor(backgroundColor);
}

StaticControl::~StaticControl() = default;

void StaticControl::SetTextColor(COLORREF color)
{
    m_textColor = color == CLR_DEFAULT ? sysColor(SysColor::WindowText) : color;
}

void StaticControl::SetBackgroundColor(COLORREF color)
{
    // CLR_NONE is stored as it is, and paintBackground tests for it.
    m_backgroundColor = color == CLR_DEFAULT ? sysColor(SysColor::ButtonFace) : color;
}

void StaticControl::SetBorderStyle(BorderStyle style, COLORREF borderColor)
{
    m_borderStyle = style;
    // Calling with a style alone also resets the border colour to the default 0, black.
    m_borderColor = borderColor;
}

void StaticControl::SetPadding(int pixels)
{
    m_padding = pixels;
}

void StaticControl::SetWindowText(const vell::VLString& text)
{
    DESKTOP_ASSERT_UI_THREAD();
    m_text = text;
    update();
}

int StaticControl::GetWindowText(WCHAR* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    // One place is kept for the terminator: with size 5, a text of 6 characters is cut to 4.
    const int count = std::min(size - 1, int(m_text.length()));
    std::copy_n(m_text.data(), count, buffer);
    buffer[count] = 0;
    return count;
}

void StaticControl::ModifyStyle(DWORD remove, DWORD add)
{
    // Removal comes first, so a bit named in both words ends up set.
    m_style = (m_style & ~remove) | add;
    update();
}

void StaticControl::ModifyStyleEx(DWORD remove, DWORD add)
{
    m_exStyle = (m_exStyle & ~remove) | add;
    update();
}

CRect StaticControl::clientRect() const
{
    CRect rect(0, 0, width(), height());
    if (m_style & WS_BORDER)
        rect.DeflateRect(1, 1);
    return rect;
}

// An own font that is switched off stays stored but is ignored here.
GFont StaticControl::textFont() const
{
    return m_ownFont ? m_font : internal::widgetFont(*this);
}

void StaticControl::setOwnFont(const GFont& font)
{
    m_font = font;
    m_ownFont = true;
}

void StaticControl::redrawNow(int redraw)
{
    // repaint paints before it returns; update waits for the event loop and merges requests.
    if (redraw)
        repaint();
    else
        update();
}

// Shrinks rect by what it draws and records that width afresh at each painting. The WS_BORDER
// frame is not counted in it.
void StaticControl::paintBorder(CDC& dc, CRect& rect)
{
    m_borderWidth = 0;
    auto edge = [&](internal::Edge kind, int shrink) {
        internal::drawEdge(dc, rect, kind);
        rect.DeflateRect(shrink, shrink);
        m_borderWidth += shrink;
    };
    switch (m_borderStyle) {
    case BorderNone:
        return;
    case BorderFlat: {
        const CBrush frame(m_borderColor);
        dc.FrameRect(&rect, &frame);
        rect.DeflateRect(1, 1);
        m_borderWidth = 1;
        return;
    }
    case BorderSunken:
        return edge(internal::Edge::Sunken, 1);
    case BorderRaised:
        return edge(internal::Edge::Raised, 1);
    case BorderEtched:
        return edge(internal::Edge::Etched, 2);
    case BorderBump:
        return edge(internal::Edge::Bump, 2);
    case BorderFromStyles:
        break;
    }
    // SS_SUNKEN alone draws nothing; it needs one of these two bits. Together with
    // WS_EX_CLIENTEDGE it takes 2 + 2 = 4 pixels.
    if (!(m_exStyle & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE)))
        return;
    bool drew = false;
    if (m_style & SS_SUNKEN) {
        edge(internal::Edge::Sunken, 2);
        drew = true;
    }
    if (m_exStyle & WS_EX_CLIENTEDGE) {
        internal::draw3dRect(dc, rect, sysColor(SysColor::ButtonShadow), sysColor(SysColor::ButtonHighlight));
        rect.DeflateRect(1, 1);
        internal::draw3dRect(dc, rect, sysColor(SysColor::DarkShadow), sysColor(SysColor::Light3D));
        rect.DeflateRect(1, 1);
        m_borderWidth += 2;
        drew = true;
    }
    // Reached only with WS_EX_STATICEDGE and neither of the other two bits.
    if (!drew)
        edge(internal::Edge::Sunken, 1);
}

void StaticControl::paintBackground(CDC& dc, CRect& rect)
{
    if (m_backgroundColor == CLR_NONE)
        return; // transparent: what lies below shows through
    // Keeps state changed by the fill from reaching the text painting.
    const int saved = dc.SaveDC();
    dc.FillSolidRect(&rect, m_backgroundColor);
    dc.RestoreDC(saved);
}

void StaticControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CDC dc(&painter);
    CRect rect(0, 0, width(), height());
    if (m_style & WS_BORDER) {
        const CBrush frame(sysColor(SysColor::WindowFrame));
        dc.FrameRect(&rect, &frame);
        rect.DeflateRect(1, 1);
    }
    paintBorder(dc, rect);
    paintBackground(dc, rect);
    // Comes after the background, so the padding is filled too. A 100 by 30 control with
    // WS_BORDER, an etched border and padding 4 loses 1 + 2 + 4 = 7 on each side, leaving 86 by 16
    // for the text.
    rect.DeflateRect(m_padding, m_padding);
    paintText(dc, rect);
}

} // namespace trellis

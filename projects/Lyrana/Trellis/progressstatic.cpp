// The progress static: the bar, and its text in two colours split at the bar's edge.
#include "progressstatic.h"

#include <algorithm>
#include <cstdint>

#include <Trellis/internal/staticpaint.h>
#include <Trellis/qtext.h>
#include <Trellis/xdc.h>

using trellis::internal::SysColor;
using trellis::internal::sysColor;

// Paints a bar in proportion to position over maximum, with text that changes colour where the bar
// ends. The setters keep the position within the maximum and ask for a repaint. Background and
// text painting both take the split from barEdge(), so the colour change in the text falls exactly
// on the bar's edge.
CProgressStatic::CProgressStatic(QWidget* parent)
    : CColorStatic(CLR_DEFAULT, CLR_DEFAULT, BorderFromStyles, parent),
      m_barColor(sysColor(SysColor::Highlight)), m_barTextColor(sysColor(SysColor::HighlightText))
{
}

CProgressStatic::~CProgressStatic() = default;

void CProgressStatic::SetMaximum(UINT maximum)
{
    // A maximum of 0 becomes 1, and a position beyond the new maximum is pulled down to it.
    m_maximum = std::max(1u, maximum);
    m_position = std::min(m_position, m_maximum);
    update();
}

void CProgressStatic::SetPosition(UINT position)
{
    m_position = std::min(position, m_maximum);
    update();
}

void CProgressStatic::SetProgressBarColour(COLORREF color, int redraw)
{
    m_barColor = color;
    redrawNow(redraw);
}

void CProgressStatic::SetProgressTextColour(COLORREF color, int redraw)
{
    m_barTextColor = color;
    redrawNow(redraw);
}

void CProgressStatic::setAlignment(DWORD type)
{
    // The whole type field is cleared first, so the old alignment cannot mix with the new one.
    ModifyStyle(SS_TYPEMASK, type);
}

void CProgressStatic::SetLeftAlign()
{
    setAlignment(SS_LEFT);
}

void CProgressStatic::SetCentreAlign()
{
    setAlignment(SS_CENTER);
}

void CProgressStatic::SetRightAlign()
{
    setAlignment(SS_RIGHT);
}

int CProgressStatic::barEdge(const CRect& rect, UINT position, UINT maximum) noexcept
{
    const std::int64_t width = std::max<std::int64_t>(0, rect.Width());
    // Position 25 of 100 in a rectangle from 10 to 210 fills 25 * 200 / 100 = 50, so the edge is
    // at 60. The product is 64-bit because a large UINT position times the width would overflow 32
    // bits.
    const std::int64_t filled = std::int64_t(position) * width / std::max<std::int64_t>(1, maximum);
    return rect.left + int(std::clamp<std::int64_t>(filled, 0, width));
}

void CProgressStatic::paintBackground(CDC& dc, CRect& rect)
{
    const int split = barEdge(rect, m_position, m_maximum);
    const COLORREF background = GetBackgroundColor();
    if (split - rect.left > 0) {
        // CLR_NONE is no real colour to darken, so a disabled bar is then derived from the button
        // face.
        const COLORREF face = background == CLR_NONE ? sysColor(SysColor::ButtonFace) : background;
        const CRect bar(rect.left, rect.top, split, rect.bottom);
        dc.FillSolidRect(&bar, isEnabled() ? m_barColor : trellis::internal::darkenedColor(face));
    }
    // With CLR_NONE the part beyond the bar is left unpainted.
    if (rect.right - split > 0 && background != CLR_NONE) {
        const CRect rest(split, rect.top, rect.right, rect.bottom);
        dc.FillSolidRect(&rest, background);
    }
}

void CProgressStatic::paintText(CDC& dc, CRect& rect)
{
    CDCSave save(dc);
    GFont font = textFont();
    font.color(GetTextColor());
    font.select(dc);
    dc.SetBkMode(TRANSPARENT);

    const vell::VLString& text = GetWindowText();
    // Measured after the font is selected, so the width belongs to the font that draws.
    const int textWidth = dc.GetTextExtent(trellis::toQString(text)).cx;
    CRect textRect = rect;
    // Alignment is done by moving the left edge, as the format carries no alignment flag. Text 80
    // wide centred in 0 to 200 starts at 60; with the bar ending at 100, the stretch from 60 to
    // 100 is drawn again below.
    if (staticType(GetStyle()) == SS_RIGHT)
        textRect.left = rect.right - textWidth;
    else if (staticType(GetStyle()) == SS_CENTER)
        textRect.left = rect.left + (rect.Width() - textWidth) / 2;
    const CRect bar(rect.left, rect.top, barEdge(rect, m_position, m_maximum), rect.bottom);
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

    // The full text goes first in the normal colour; the second pass uses the same rectangle and
    // format, so its letters land exactly on these.
    drawText(dc, text, textRect, format, 0);
    CRect overBar;
    if (overBar.IntersectRect(textRect, bar)) {
        // The same text again, clipped to the bar, so that the colour changes at its edge.
        CDCSave clip(dc);
        dc.IntersectClipRect(overBar);
        dc.SetTextColor(m_barTextColor);
        drawText(dc, text, textRect, format, 0);
    }
}

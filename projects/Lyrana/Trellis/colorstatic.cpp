// The coloured static: alignment, vertical centring and embossed text when disabled.
#include "colorstatic.h"

#include <algorithm>

#include <Trellis/internal/staticpaint.h>
#include <Trellis/qtext.h>
#include <Trellis/xdc.h>

// Changes the colours and the font of a static text and draws it. The setters store the new value
// and then repaint, either as redraw asks or through a scheduled update(). Painting starts in
// paintText, which sets up font, colour and alignment, and goes on to the virtual drawText, which
// places the text block and chooses normal or embossed drawing.
CColorStatic::CColorStatic(COLORREF textColor, COLORREF backgroundColor, BorderStyle borderStyle, QWidget* parent)
    : StaticControl(textColor, backgroundColor, borderStyle, parent)
{
}

CColorStatic::~CColorStatic() = default;

void CColorStatic::SetTextColour(COLORREF color, int redraw)
{
    SetTextColor(color);
    redrawNow(redraw);
}

void CColorStatic::SetBackgroundColour(COLORREF color, int redraw)
{
    SetBackgroundColor(color);
    redrawNow(redraw);
}

void CColorStatic::SetFontInfo(const vell::VLString& face, double points, int styleBits)
{
    setOwnFont(GFont(face, points, styleBits, 0));
    update();
}

void CColorStatic::SetTypeface(const CFont* font, int redraw)
{
    if (!font || font->isNull())
        return;
    setOwnFont(GFont(*font));
    redrawNow(redraw);
}

// Gives the style setters a font to edit in place. It is first filled from textFont() when the own
// font is off, so changing one attribute keeps the rest of the font shown so far.
GFont& CColorStatic::fontToChange()
{
    if (!usesOwnFont())
        setOwnFont(textFont());
    return ownFont();
}

void CColorStatic::SetWeight(long weight, int redraw)
{
    fontToChange().weight(LONG(weight));
    redrawNow(redraw);
}

void CColorStatic::SetItalic(int on, int redraw)
{
    GFont& font = fontToChange();
    on ? font.addStyle(GFONT_ITALIC) : font.removeStyle(GFONT_ITALIC);
    redrawNow(redraw);
}

void CColorStatic::SetUnderline(int on, int redraw)
{
    GFont& font = fontToChange();
    on ? font.addStyle(GFONT_UNDERLINE) : font.removeStyle(GFONT_UNDERLINE);
    redrawNow(redraw);
}

void CColorStatic::UseDefaultFont()
{
    useWidgetFont();
    update();
}

void CColorStatic::paintText(CDC& dc, CRect& rect)
{
    CDCSave save(dc);
    GFont font = textFont();
    font.color(GetTextColor());
    font.select(dc);
    dc.SetBkMode(TRANSPARENT);
    UINT flags = DT_WORDBREAK | DT_NOPREFIX;
    if (staticType(GetStyle()) == SS_RIGHT)
        flags |= DT_RIGHT;
    else if (staticType(GetStyle()) == SS_CENTER)
        flags |= DT_CENTER;
    drawText(dc, GetWindowText(), rect, flags, GetStyle());
}

void CColorStatic::drawText(CDC& dc, const vell::VLString& text, CRect& rect, UINT drawTextFlags, DWORD windowStyle)
{
    const QString qtext = trellis::toQString(text);
    CRect place = rect;
    if (windowStyle & SS_CENTERIMAGE) {
        // DT_CALCRECT measures without drawing and changes just this scratch rectangle. A block 20
        // high in a rectangle of 50 starts 15 below its top; a block that is too tall gives a
        // negative difference, which becomes 0, so it overflows at the bottom only.
        CRect measured = rect;
        const int height = dc.DrawText(qtext, &measured, drawTextFlags | DT_CALCRECT);
        place.top = rect.top + std::max(0, (rect.Height() - height) / 2);
    }
    if (isEnabled())
        dc.DrawText(qtext, &place, drawTextFlags);
    else
        trellis::internal::drawEmbossedText(dc, qtext, place, drawTextFlags);
}

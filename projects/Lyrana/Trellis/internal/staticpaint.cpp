// System colours, 3-D edges, embossed text and widget fonts for the self-painted statics.
#include "staticpaint.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include <Trellis/qtext.h>

namespace trellis::internal {

// Maps named interface colours to the application's palette and paints the shared parts of the
// static controls with them. drawEdge() picks four of these colours and paints two nested outlines
// through draw3dRect(), while drawEmbossedText() takes its highlight and its grey from the same
// lookup. widgetFont() stands apart and turns a widget's Qt font into a GFont. The palette is
// fetched anew on each lookup, so a changed palette shows at the next paint.
COLORREF sysColor(SysColor element)
{
    const QPalette palette = QGuiApplication::palette();
    switch (element) {
    case SysColor::WindowText:
        return fromQColor(palette.color(QPalette::Active, QPalette::WindowText));
    case SysColor::ButtonFace:
        // The face of dialogs and their statics: Qt keeps it as the window colour.
        return fromQColor(palette.color(QPalette::Active, QPalette::Window));
    case SysColor::Highlight:
        return fromQColor(palette.color(QPalette::Active, QPalette::Highlight));
    case SysColor::HighlightText:
        return fromQColor(palette.color(QPalette::Active, QPalette::HighlightedText));
    case SysColor::GrayText:
        // The one case read from the Disabled group; the others take the Active group, so an
        // inactive window keeps the same colours.
        return fromQColor(palette.color(QPalette::Disabled, QPalette::WindowText));
    case SysColor::ButtonHighlight:
        return fromQColor(palette.color(QPalette::Active, QPalette::Light));
    case SysColor::ButtonShadow:
        return fromQColor(palette.color(QPalette::Active, QPalette::Dark));
    case SysColor::DarkShadow:
        return fromQColor(palette.color(QPalette::Active, QPalette::Shadow));
    case SysColor::Light3D:
        return fromQColor(palette.color(QPalette::Active, QPalette::Midlight));
    case SysColor::WindowFrame:
        return fromQColor(palette.color(QPalette::Active, QPalette::Shadow));
    }
    return 0;
}

void draw3dRect(CDC& dc, const CRect& rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (rect.IsRectEmpty())
        return;
    // Right and bottom are exclusive. For (0,0,10,5) the top line covers x 0 to 8 and the left
    // line y 0 to 3, so the top-right and bottom-left corners belong to the bottomRight colour.
    const CRect top(rect.left, rect.top, rect.right - 1, rect.top + 1);
    const CRect left(rect.left, rect.top, rect.left + 1, rect.bottom - 1);
    const CRect bottom(rect.left, rect.bottom - 1, rect.right, rect.bottom);
    const CRect right(rect.right - 1, rect.top, rect.right, rect.bottom);
    dc.FillSolidRect(&top, topLeft);
    dc.FillSolidRect(&left, topLeft);
    dc.FillSolidRect(&bottom, bottomRight);
    dc.FillSolidRect(&right, bottomRight);
}

void drawEdge(CDC& dc, const CRect& rect, Edge edge)
{
    const COLORREF light = sysColor(SysColor::Light3D);
    const COLORREF highlight = sysColor(SysColor::ButtonHighlight);
    const COLORREF shadow = sysColor(SysColor::ButtonShadow);
    const COLORREF dark = sysColor(SysColor::DarkShadow);
    CRect inner = rect;
    // The second line lies one pixel further in. A 2x2 rect leaves nothing inside, and
    // draw3dRect() then skips the inner outline.
    inner.DeflateRect(1, 1);
    switch (edge) {
    case Edge::Sunken:
        draw3dRect(dc, rect, shadow, highlight);
        draw3dRect(dc, inner, dark, light);
        break;
    case Edge::Raised:
        draw3dRect(dc, rect, light, dark);
        draw3dRect(dc, inner, highlight, shadow);
        break;
    case Edge::Etched:
        draw3dRect(dc, rect, shadow, highlight);
        draw3dRect(dc, inner, highlight, shadow);
        break;
    case Edge::Bump:
        draw3dRect(dc, rect, light, dark);
        draw3dRect(dc, inner, shadow, highlight);
        break;
    }
}

void drawEmbossedText(CDC& dc, const QString& text, const CRect& rect, UINT format)
{
    const COLORREF textColor = dc.GetTextColor();
    const int bkMode = dc.GetBkMode();
    CRect lit = rect;
    lit.OffsetRect(1, 1);
    dc.SetTextColor(sysColor(SysColor::ButtonHighlight));
    dc.DrawText(text, &lit, format);
    // The first pass used the caller's background mode. This one must be transparent, or an opaque
    // background would wipe out the highlight just drawn.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(sysColor(SysColor::GrayText));
    CRect place = rect;
    dc.DrawText(text, &place, format);
    dc.SetBkMode(bkMode);
    dc.SetTextColor(textColor);
}

GFont widgetFont(const QWidget& widget)
{
    const QFont font = widget.font();
    const QFontInfo info(font);
    // A font sized in pixels reports a point size of -1; QFontInfo then gives the size of the font
    // really in use.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : info.pointSizeF();
    int style = 0;
    // Medium itself still counts as regular; DemiBold and heavier become bold.
    if (font.weight() > QFont::Medium)
        style |= GFONT_BOLD;
    if (font.italic())
        style |= GFONT_ITALIC;
    if (font.underline())
        style |= GFONT_UNDERLINE;
    if (font.strikeOut())
        style |= GFONT_STRIKEOUT;
    return GFont(toVLString(font.family()), points, style, 0);
}

} // namespace trellis::internal

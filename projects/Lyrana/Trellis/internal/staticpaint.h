/* Painting pieces the self-painted statics share: the system colours (from the application's
 * palette), 3-D edges, embossed text for disabled controls and the font a widget reports.
 * UI thread (they read the application's palette and widgets). */
#ifndef TRELLIS_INTERNAL_STATICPAINT_H
#define TRELLIS_INTERNAL_STATICPAINT_H

#include <QString>

#include <Trellis/gfont.h>
#include <desktop/dc.h>
#include <desktop/wintypes.h>

class QWidget;

namespace trellis::internal {

enum class SysColor {
    WindowText,
    ButtonFace,
    Highlight,
    HighlightText,
    GrayText,
    ButtonHighlight, // the lit edge of a 3-D element
    ButtonShadow,
    DarkShadow,
    Light3D,
    WindowFrame,
};

/* The colour of an element in the application's current palette. */
COLORREF sysColor(SysColor element);

enum class Edge { Sunken, Raised, Etched, Bump };

/* A rectangle outline: top and left in topLeft, bottom and right in bottomRight. */
void draw3dRect(CDC& dc, const CRect& rect, COLORREF topLeft, COLORREF bottomRight);
/* A two-line 3-D edge just inside rect. */
void drawEdge(CDC& dc, const CRect& rect, Edge edge);

/* Draws text as a disabled control shows it: in the button-highlight colour one pixel right and
 * down, then in the grey-text colour in place. The context's text colour and background mode
 * are kept. */
void drawEmbossedText(CDC& dc, const QString& text, const CRect& rect, UINT format);

/* The widget's font as a point font description (black). */
GFont widgetFont(const QWidget& widget);

/* A colour with every channel at 7/8 (the bar of a disabled progress static). */
constexpr COLORREF darkenedColor(COLORREF c) noexcept
{
    return RGB(GetRValue(c) * 7 / 8, GetGValue(c) * 7 / 8, GetBValue(c) * 7 / 8);
}

} // namespace trellis::internal

#endif

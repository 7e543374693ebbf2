/* Outlined and large text drawn from the thread's cache of glyph coverage instead of from
 * glyph outlines: the outline is each glyph's coverage moved out by half the pen and the fill
 * its coverage moved in by half the pen (both kept per font, size, glyph and pen), coloured and
 * blended when drawn, outlines first and fills over them. No kept image depends on a colour,
 * so a colour change, new lyrics or a first slide costs little more than any other frame. */
#ifndef DESKTOP_INTERNAL_OUTLINEDGLYPHS_H
#define DESKTOP_INTERNAL_OUTLINEDGLYPHS_H

#include <vector>

#include <QBrush>
#include <QGlyphRun>
#include <QPen>
#include <QPointF>
#include <QRawFont>

class QPainter;

namespace desktop::internal {

struct PlacedGlyph {
    QRawFont font;
    quint32 glyph;
    QPointF position; // baseline origin in the painter's coordinates
};

/* Whether drawOutlinedGlyphs can draw this pen and brush (solid colours, a fill under any
 * pen); others need the stroked path. */
bool canDrawOutlinedGlyphs(const QPen& pen, const QBrush& brush);

/* Fills the glyphs with brush, then strokes their edges with pen (straddling them), as
 * filling and stroking their path would, with a round join. The painter may only translate.
 * False, with nothing drawn, when a glyph has no coverage to draw from (the caller then
 * strokes the path). */
bool drawOutlinedGlyphs(QPainter& painter, const std::vector<PlacedGlyph>& glyphs, const QPen& pen,
                        const QBrush& brush);

/* Draws a run of text in a plain colour from the coverage cache where the painter itself
 * would fill every glyph from its outline (larger than its own glyph cache holds). False,
 * with nothing drawn, where the painter draws the run better itself. */
bool drawLargeGlyphRun(QPainter& painter, QPointF origin, const QGlyphRun& run, const QColor& colour);

} // namespace desktop::internal

#endif

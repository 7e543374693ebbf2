/* Outlined text drawn from the glyphs' coverage instead of stroking their outlines: the text's
 * alpha mask (drawn through the painter's own glyph cache, as plain text is) is widened by
 * half the pen for the outline and narrowed by half the pen for the fill, and both are
 * coloured in one pass when the result is composed. No image depends on a colour, so a colour
 * change or a first slide costs what any other frame costs. */
#ifndef DESKTOP_INTERNAL_OUTLINEDGLYPHS_H
#define DESKTOP_INTERNAL_OUTLINEDGLYPHS_H

#include <vector>

#include <QBrush>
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

/* Whether drawOutlinedGlyphs draws this pen and brush (solid colours or none); others need the
 * stroked path. */
bool canDrawOutlinedGlyphs(const QPen& pen, const QBrush& brush);

/* Fills the glyphs with brush, then strokes their edges with pen (straddling them), as
 * filling and stroking their path would, with a round join. The painter may only translate. */
void drawOutlinedGlyphs(QPainter& painter, const std::vector<PlacedGlyph>& glyphs, const QPen& pen,
                        const QBrush& brush);

} // namespace desktop::internal

#endif

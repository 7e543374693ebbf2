/* Outlined text drawn glyph by glyph from a per-thread cache of rendered glyphs. Stroking and
 * filling glyph outlines costs far more than copying a small image, and projected text
 * repeats the same glyphs of the same font on every slide. Positions are kept to a quarter
 * pixel, so cached glyphs land where a stroked path would. */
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

/* Fills each glyph with brush, then strokes its edge with pen (straddling it). */
void drawOutlinedGlyphs(QPainter& painter, const std::vector<PlacedGlyph>& glyphs, const QPen& pen,
                        const QBrush& brush);

} // namespace desktop::internal

#endif

// Outlined and large text from cached glyph coverage: outlines blended first, fills over them.
#include "outlinedglyphs.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QPaintEngine>
#include <QPainter>

#include "coveragespread.h"
#include "glyphcache.h"
#include "glyphcanvas.h"

namespace desktop::internal {

namespace {

// Plain text this large (pixels) is drawn from the coverage cache too. The painter fills glyphs
// above 64 pixels from their outlines at every draw; below that it keeps glyph images of its
// own, but projected text at these sizes is mostly outlined or shadowed, and the shadow then
// shares the coverage the outline is made from instead of rasterising every glyph twice.
constexpr qreal kLargeGlyphPixels = 48;

struct Placed {
    const PlacedGlyph* source = nullptr;
    GlyphMask cover;
    OutlinedGlyph outlined;
    QPoint at;
};

// Whether a pixel of b's ink lies on or next to a pixel of a's ink.
bool inksTouch(const Placed& a, const Placed& b)
{
    const QRect boxA = a.cover.box.translated(a.at);
    const QRect boxB = b.cover.box.translated(b.at);
    const QRect area = boxA.adjusted(-1, -1, 1, 1) & boxB;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!b.cover.at(x - boxB.left(), y - boxB.top()))
                continue;
            for (int ny = std::max(y - 1, boxA.top()); ny <= std::min(y + 1, boxA.bottom()); ++ny) {
                for (int nx = std::max(x - 1, boxA.left()); nx <= std::min(x + 1, boxA.right()); ++nx) {
                    if (a.cover.at(nx - boxA.left(), ny - boxA.top()))
                        return true;
                }
            }
        }
    }
    return false;
}

/* Where glyphs touch (joined scripts, overlapping accents), the fill must be their joined
 * coverage moved in, not each glyph's: moving each in on its own would draw the outline across
 * the joint. */
bool anyInksTouch(const std::vector<Placed>& placed)
{
    // Glyphs in order of their left edge: a glyph only meets those that start before its
    // right edge ends.
    thread_local std::vector<std::pair<QRect, const Placed*>> boxes;
    boxes.clear();
    for (const Placed& p : placed) {
        if (!p.cover.box.isEmpty())
            boxes.emplace_back(p.cover.box.translated(p.at), &p);
    }
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.first.left() < b.first.left(); });
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size() && boxes[j].first.left() <= boxes[i].first.right() + 1; ++j) {
            if (inksTouch(*boxes[i].second, *boxes[j].second))
                return true;
        }
    }
    return false;
}

/* Outlines joined glyphs: their coverage combined into one mask, moved out and in together. */
void drawJoined(GlyphCanvas& canvas, const std::vector<Placed>& placed, qreal radius, quint32 penColour,
                quint32 fillColour)
{
    QRect ink;
    for (const Placed& p : placed)
        ink |= p.cover.box.translated(p.at);
    const int margin = 2 * spreadReach(radius);
    const QRect area = ink.adjusted(-margin, -margin, margin, margin);
    QImage mask = scratchMask(ScratchSlot::JoinedCoverage, area.size());
    mask.fill(0);
    for (const Placed& p : placed) {
        const QRect box = p.cover.box.translated(p.at - area.topLeft());
        for (int y = 0; y < box.height(); ++y) {
            uchar* row = mask.scanLine(box.top() + y) + box.left();
            const uchar* from = p.cover.bits + qsizetype(y) * p.cover.stride;
            // Added, not laid one over the other: where two glyphs' antialiased edges meet,
            // each covers its part of the pixel, and the joint must read as solid ink.
            for (int x = 0; x < box.width(); ++x)
                row[x] = uchar(std::min(row[x] + from[x], 255));
        }
    }
    QImage outer = scratchMask(ScratchSlot::JoinedOuter, area.size());
    QImage inner = scratchMask(ScratchSlot::JoinedInner, area.size());
    spreadCoverage(mask, outer, &inner, radius);
    const QRect whole(QPoint(0, 0), area.size());
    canvas.blend(GlyphMask{outer.constBits(), int(outer.bytesPerLine()), whole}, area.topLeft(), penColour);
    canvas.blend(GlyphMask{inner.constBits(), int(inner.bytesPerLine()), whole}, area.topLeft(), fillColour);
}

} // namespace

bool canDrawOutlinedGlyphs(const QPen& pen, const QBrush& brush)
{
    const bool penPlain = pen.style() == Qt::NoPen || (pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern);
    // A pen without a fill leaves the glyphs hollow: that is the stroked path's job.
    const bool brushPlain = brush.style() == Qt::SolidPattern || (brush.style() == Qt::NoBrush && pen.style() == Qt::NoPen);
    return penPlain && brushPlain;
}

bool drawOutlinedGlyphs(QPainter& painter, const std::vector<PlacedGlyph>& glyphs, const QPen& pen,
                        const QBrush& brush)
{
    if (!canDrawOutlinedGlyphs(pen, brush))
        return false;
    const bool stroke = pen.style() != Qt::NoPen;
    const bool fill = brush.style() != Qt::NoBrush;
    if (glyphs.empty() || !fill)
        return true;
    // The pen straddles the glyph edges: its outer half widens the text, its inner half covers
    // the fill's edge, so the fill shows where the text narrowed by half the pen remains.
    const qreal radius = stroke ? std::max<qreal>(pen.widthF(), 1.0) / 2.0 : 0.0;
    GlyphCache& cache = GlyphCache::forThisThread();
    cache.beginDraw();
    thread_local std::vector<Placed> placed;
    placed.clear();
    QRect ink;
    for (const PlacedGlyph& g : glyphs) {
        Placed p;
        p.source = &g;
        p.at = QPoint(qRound(g.position.x()), qRound(g.position.y()));
        if (!cache.coverage(g.font, g.glyph, p.cover))
            return false;
        ink |= p.cover.box.translated(p.at);
        placed.push_back(p);
    }
    if (ink.isEmpty())
        return true;

    // Colours are applied here, once per pixel: a new colour costs no new mask.
    const quint32 fillColour = qPremultiply(brush.color().rgba());
    if (!stroke) {
        GlyphCanvas canvas(painter, ink);
        for (const Placed& p : placed)
            canvas.blend(p.cover, p.at, fillColour);
        canvas.finish();
        return true;
    }
    const quint32 penColour = qPremultiply(pen.color().rgba());
    // The outline reaches this far beyond the ink.
    const int reach = spreadReach(radius);
    if (anyInksTouch(placed)) {
        // Joined glyphs are outlined together: their own outlined masks are not needed (and
        // at a size never drawn before, not made).
        GlyphCanvas canvas(painter, ink.adjusted(-reach, -reach, reach, reach));
        drawJoined(canvas, placed, radius, penColour, fillColour);
        canvas.finish();
        return true;
    }
    QRect bounds;
    for (Placed& p : placed) {
        cache.outlined(p.source->font, p.source->glyph, radius, p.outlined);
        bounds |= p.outlined.outer.box.translated(p.at);
    }
    GlyphCanvas canvas(painter, bounds);
    // Every outline before any fill, so that no outline covers a neighbour's fill; blending
    // the two one after the other equals blending their combination once.
    for (const Placed& p : placed)
        canvas.blend(p.outlined.outer, p.at, penColour);
    for (const Placed& p : placed)
        canvas.blend(p.outlined.inner, p.at, fillColour);
    canvas.finish();
    return true;
}

bool drawLargeGlyphRun(QPainter& painter, QPointF origin, const QGlyphRun& run, const QColor& colour)
{
    const QRawFont font = run.rawFont();
    // Only where the painter rasterises too: printers and PDF keep text as text.
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || font.pixelSize() < kLargeGlyphPixels || painter.deviceTransform().type() > QTransform::TxTranslate
        || run.underline() || run.overline() || run.strikeOut())
        return false;
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    std::vector<PlacedGlyph> glyphs;
    glyphs.reserve(std::size_t(indexes.size()));
    for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
        glyphs.push_back({font, indexes[i], origin + positions[i]});
    return drawOutlinedGlyphs(painter, glyphs, Qt::NoPen, QBrush(colour));
}

} // namespace desktop::internal

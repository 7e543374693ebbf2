// Per-thread cache of filled and stroked glyph images.
#include "outlinedglyphs.h"

#include <cmath>
#include <unordered_map>

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace desktop::internal {

namespace {

constexpr int kSubpixelSteps = 4;
constexpr std::size_t kMaxCachedGlyphs = 4096;

struct GlyphKey {
    QString family;
    QString style;
    qreal pixelSize;
    int weight;
    int fontStyle;
    quint32 glyph;
    int subX;
    int subY;
    int penWidth;
    QRgb penColor;
    QRgb brushColor;
    bool penNull;
    bool brushNull;

    bool operator==(const GlyphKey& o) const
    {
        return family == o.family && style == o.style && pixelSize == o.pixelSize && weight == o.weight
               && fontStyle == o.fontStyle && glyph == o.glyph && subX == o.subX && subY == o.subY
               && penWidth == o.penWidth && penColor == o.penColor && brushColor == o.brushColor
               && penNull == o.penNull && brushNull == o.brushNull;
    }
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const noexcept
    {
        std::size_t h = qHash(k.family) ^ (qHash(k.style) << 1);
        h = h * 31 + std::hash<qreal>()(k.pixelSize);
        h = h * 31 + std::size_t(k.weight) * 7 + std::size_t(k.fontStyle);
        h = h * 31 + k.glyph;
        h = h * 31 + std::size_t(k.subX * kSubpixelSteps + k.subY);
        h = h * 31 + std::size_t(k.penWidth) + k.penColor * 3u + k.brushColor * 5u;
        return h ^ (k.penNull ? 0x9e37 : 0) ^ (k.brushNull ? 0x79b9 : 0);
    }
};

struct GlyphImage {
    QImage image;
    QPoint offset; // from the whole-pixel origin to the image's top-left corner
};

using GlyphCache = std::unordered_map<GlyphKey, GlyphImage, GlyphKeyHash>;

GlyphImage renderGlyph(const PlacedGlyph& g, QPointF fraction, const QPen& pen, const QBrush& brush)
{
    const QPainterPath path = g.font.pathForGlyph(g.glyph).translated(fraction);
    const qreal margin = pen.style() == Qt::NoPen ? 1.0 : pen.widthF() / 2.0 + 1.0;
    const QRect bounds = path.boundingRect().adjusted(-margin, -margin, margin, margin).toAlignedRect();
    GlyphImage result;
    result.offset = bounds.topLeft();
    if (bounds.isEmpty())
        return result;
    result.image = QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    result.image.fill(Qt::transparent);
    QPainter painter(&result.image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(-bounds.topLeft());
    painter.fillPath(path, brush);
    if (pen.style() != Qt::NoPen)
        painter.strokePath(path, pen);
    return result;
}

} // namespace

void drawOutlinedGlyphs(QPainter& painter, const std::vector<PlacedGlyph>& glyphs, const QPen& pen,
                        const QBrush& brush)
{
    thread_local GlyphCache cache;
    for (const PlacedGlyph& g : glyphs) {
        const qreal floorX = std::floor(g.position.x());
        const qreal floorY = std::floor(g.position.y());
        const int subX = int(std::lround((g.position.x() - floorX) * kSubpixelSteps));
        const int subY = int(std::lround((g.position.y() - floorY) * kSubpixelSteps));
        GlyphKey key{g.font.familyName(), g.font.styleName(), g.font.pixelSize(), int(g.font.weight()),
                     int(g.font.style()), g.glyph, subX, subY, int(std::lround(pen.widthF() * 4)),
                     pen.color().rgba(), brush.color().rgba(), pen.style() == Qt::NoPen,
                     brush.style() == Qt::NoBrush};
        auto it = cache.find(key);
        if (it == cache.end()) {
            if (cache.size() >= kMaxCachedGlyphs)
                cache.clear();
            const QPointF fraction(qreal(subX) / kSubpixelSteps, qreal(subY) / kSubpixelSteps);
            it = cache.emplace(std::move(key), renderGlyph(g, fraction, pen, brush)).first;
        }
        if (!it->second.image.isNull())
            painter.drawImage(QPointF(floorX + it->second.offset.x(), floorY + it->second.offset.y()),
                              it->second.image);
    }
}

} // namespace desktop::internal

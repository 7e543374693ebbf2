// Outlined text from the glyphs' coverage: one mask, widened and narrowed, coloured once.
#include "outlinedglyphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <emmintrin.h>

#include <QGlyphRun>
#include <QImage>
#include <QPainter>

namespace desktop::internal {

namespace {

// One offset of a round structuring element and what a pixel there adds to the coverage it
// passes on: 255 × (radius - distance), given as a raise or a cut so that bytes saturate.
struct Tap {
    int dx;
    int dy;
    quint8 raise;
    quint8 cut;
};

std::vector<Tap> discTaps(qreal radius, int reach)
{
    std::vector<Tap> taps;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const qreal gain = radius - std::hypot(qreal(dx), qreal(dy));
            if (gain <= -1.0)
                continue; // passes nothing on
            const int units = int(std::lround(std::clamp(gain, -1.0, 1.0) * 255));
            taps.push_back({dx, dy, quint8(std::max(units, 0)), quint8(std::max(-units, 0))});
        }
    }
    return taps;
}

/* For each row and each run of sixteen pixels that spread() writes (from x = reach on),
 * whether any pixel within reach of it has ink. Most of a line's box has none, and a run
 * without ink nearby stays empty both when the edge moves out and when it moves in. */
struct InkNearby {
    int runs = 0;
    std::vector<uchar> flags; // height × runs

    InkNearby(const QImage& mask, int reach)
    {
        const int width = mask.width();
        const int height = mask.height();
        runs = std::max(0, (width - 2 * reach) / 16);
        const int cells = (width + 15) / 16;
        // Ink per row in each sixteen-pixel cell from x = 0; a run's neighbourhood
        // [x0 - reach, x0 + 16 + reach) starts at cell j and spans `span` cells.
        std::vector<uchar> cellInk(std::size_t(height) * std::size_t(cells), 0);
        for (int y = 0; y < height; ++y) {
            const uchar* row = mask.constScanLine(y);
            for (int c = 0; c < cells; ++c) {
                const int from = c * 16;
                const int to = std::min(width, from + 16);
                bool ink = false;
                if (to - from == 16) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + from));
                    ink = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) != 0xFFFF;
                } else {
                    ink = std::any_of(row + from, row + to, [](uchar b) { return b != 0; });
                }
                cellInk[std::size_t(y) * std::size_t(cells) + std::size_t(c)] = ink;
            }
        }
        const int span = (16 + 2 * reach + 15) / 16;
        std::vector<int> count(std::size_t(runs), 0);
        flags.assign(std::size_t(height) * std::size_t(runs), 0);
        auto rowInk = [&](int y, int j) {
            for (int c = j; c < std::min(cells, j + span); ++c)
                if (cellInk[std::size_t(y) * std::size_t(cells) + std::size_t(c)])
                    return 1;
            return 0;
        };
        // A window of 2 × reach + 1 rows slides down; row y's flags are set when it is centred.
        for (int y = 0; y < height + reach; ++y) {
            for (int j = 0; j < runs; ++j) {
                if (y < height)
                    count[std::size_t(j)] += rowInk(y, j);
                if (y - 2 * reach - 1 >= 0)
                    count[std::size_t(j)] -= rowInk(y - 2 * reach - 1, j);
                const int centre = y - reach;
                if (centre >= 0 && centre < height)
                    flags[std::size_t(centre) * std::size_t(runs) + std::size_t(j)] = count[std::size_t(j)] > 0;
            }
        }
    }
    bool near(int y, int run) const { return flags[std::size_t(y) * std::size_t(runs) + std::size_t(run)] != 0; }
};

/* Grey-scale dilation of an 8-bit mask by a disc: coverage read as how far a pixel lies
 * inside the edge, so each pixel takes the largest coverage any inked pixel within reach
 * gives it once the edge moved out by the radius (coverage + radius - distance); an empty
 * pixel says nothing about where the edge is. `inside`, when given, receives the same with
 * the edge moved in (the uncovered part grown). Pixels closer than `reach` to the border are
 * left at zero: callers keep a margin there. */
void spread(const QImage& in, QImage& outline, QImage* inside, const std::vector<Tap>& taps, int reach,
            const InkNearby& ink)
{
    const int width = in.width();
    const int height = in.height();
    const qsizetype stride = in.bytesPerLine();
    const uchar* bits = in.constBits();
    struct VectorTap {
        qsizetype offset;
        __m128i raise;
        __m128i cut;
    };
    std::vector<VectorTap> vectorTaps;
    vectorTaps.reserve(taps.size());
    for (const Tap& tap : taps)
        vectorTaps.push_back({tap.dy * stride + tap.dx, _mm_set1_epi8(char(tap.raise)), _mm_set1_epi8(char(tap.cut))});
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi8(char(0xFF));
    outline.fill(0);
    if (inside)
        inside->fill(0);
    for (int y = reach; y < height - reach; ++y) {
        quint8* out = outline.scanLine(y);
        quint8* in8 = inside ? inside->scanLine(y) : nullptr;
        int x = reach;
        for (int run = 0; x + 16 <= width - reach; x += 16, ++run) {
            if (!ink.near(y, run))
                continue; // stays empty (the outputs start cleared)
            // One pass moves the edge out (from the coverage) and in (from what is left).
            __m128i grown = zero;
            __m128i shrunk = zero;
            const uchar* centre = bits + y * stride + x;
            for (const VectorTap& tap : vectorTaps) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + tap.offset));
                const __m128i moved = _mm_subs_epu8(_mm_adds_epu8(v, tap.raise), tap.cut);
                grown = _mm_max_epu8(grown, _mm_andnot_si128(_mm_cmpeq_epi8(v, zero), moved));
                const __m128i left = _mm_xor_si128(v, full);
                const __m128i movedIn = _mm_subs_epu8(_mm_adds_epu8(left, tap.raise), tap.cut);
                shrunk = _mm_max_epu8(shrunk, _mm_andnot_si128(_mm_cmpeq_epi8(left, zero), movedIn));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), grown);
            if (in8)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(in8 + x), _mm_xor_si128(shrunk, full));
        }
        for (; x < width - reach; ++x) {
            int grown = 0;
            int shrunk = 0;
            for (const Tap& tap : taps) {
                const int v = bits[(y + tap.dy) * stride + x + tap.dx];
                if (v > 0)
                    grown = std::max(grown, std::max(std::min(v + tap.raise, 255) - tap.cut, 0));
                if (v < 255)
                    shrunk = std::max(shrunk, std::max(std::min(255 - v + tap.raise, 255) - tap.cut, 0));
            }
            out[x] = quint8(grown);
            if (in8)
                in8[x] = quint8(255 - shrunk);
        }
    }
}

/* An image over memory the thread keeps, so that frames do not map fresh pages for every
 * line of text. Each slot is one image in use at a time; its content is undefined. */
QImage scratchImage(int slot, QSize size, QImage::Format format)
{
    thread_local std::vector<uchar> memory[4];
    const int depth = format == QImage::Format_Alpha8 ? 1 : 4;
    const qsizetype stride = (qsizetype(size.width()) * depth + 15) & ~qsizetype(15);
    const std::size_t bytes = std::size_t(stride) * std::size_t(size.height()) + 16;
    std::vector<uchar>& buffer = memory[slot];
    if (buffer.size() < bytes)
        buffer.resize(bytes);
    constexpr std::size_t kKeptBytes = std::size_t(16) << 20; // one 1080p frame of ARGB pixels, twice
    if (buffer.capacity() > kKeptBytes && bytes <= kKeptBytes / 4)
        std::vector<uchar>(bytes).swap(buffer);
    return QImage(buffer.data(), size.width(), size.height(), stride, format);
}

/* The glyphs' coverage, drawn with the painter's own glyph cache into an 8-bit mask whose
 * top-left corner is `origin` in the caller's coordinates. */
QImage coverageMask(const std::vector<PlacedGlyph>& glyphs, int margin, QPoint& origin)
{
    QRectF bounds;
    for (const PlacedGlyph& g : glyphs)
        bounds |= g.font.boundingRect(g.glyph).translated(g.position);
    const QRect area = bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    origin = area.topLeft();
    QImage mask = scratchImage(0, area.size(), QImage::Format_Alpha8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::black);
    painter.translate(-origin);
    // Consecutive glyphs of one font go into one run, as the layout made them.
    std::size_t first = 0;
    while (first < glyphs.size()) {
        std::size_t last = first + 1;
        while (last < glyphs.size() && glyphs[last].font == glyphs[first].font)
            ++last;
        QList<quint32> indexes;
        QList<QPointF> positions;
        indexes.reserve(qsizetype(last - first));
        positions.reserve(qsizetype(last - first));
        for (std::size_t i = first; i < last; ++i) {
            indexes.push_back(glyphs[i].glyph);
            positions.push_back(glyphs[i].position);
        }
        QGlyphRun run;
        run.setRawFont(glyphs[first].font);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
        first = last;
    }
    return mask;
}

quint32 premultiplied(const QColor& color)
{
    return qPremultiply(color.rgba());
}

// x / 255, rounded, for each 16-bit lane holding at most 255 * 255.
inline __m128i div255(__m128i x)
{
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Four coverage bytes, each repeated over the four channels of its pixel, as 16-bit lanes:
// pixels 0-1 in `low`, 2-3 in `high`.
inline void spreadCoverage(const uchar* p, __m128i& low, __m128i& high)
{
    quint32 four;
    std::memcpy(&four, p, 4);
    __m128i v = _mm_cvtsi32_si128(int(four));
    v = _mm_unpacklo_epi8(v, v);              // c0 c0 c1 c1 c2 c2 c3 c3
    v = _mm_unpacklo_epi16(v, v);             // each coverage four times
    low = _mm_unpacklo_epi8(v, _mm_setzero_si128());
    high = _mm_unpackhi_epi8(v, _mm_setzero_si128());
}

/* Four premultiplied pixels: the fill colour by the inner coverage over the outline colour by
 * the outer coverage (source-over in premultiplied arithmetic). */
inline void composeFour(quint32* dst, const uchar* inner, const uchar* outer, quint32 fillColor,
                        quint32 penColor)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i fill16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(fillColor)), zero);
    const __m128i pen16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(penColor)), zero);
    const __m128i fillAlpha = _mm_set1_epi16(short(qAlpha(fillColor)));
    const __m128i full = _mm_set1_epi16(255);
    __m128i inLow, inHigh, outLow, outHigh;
    spreadCoverage(inner, inLow, inHigh);
    spreadCoverage(outer, outLow, outHigh);
    // What the fill leaves of the outline: outer × (1 - fill alpha × inner).
    outLow = div255(_mm_mullo_epi16(outLow, _mm_sub_epi16(full, div255(_mm_mullo_epi16(inLow, fillAlpha)))));
    outHigh = div255(_mm_mullo_epi16(outHigh, _mm_sub_epi16(full, div255(_mm_mullo_epi16(inHigh, fillAlpha)))));
    const __m128i low = _mm_add_epi16(div255(_mm_mullo_epi16(fill16, inLow)), div255(_mm_mullo_epi16(pen16, outLow)));
    const __m128i high = _mm_add_epi16(div255(_mm_mullo_epi16(fill16, inHigh)), div255(_mm_mullo_epi16(pen16, outHigh)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(low, high));
}

// One row of composeFour; rows without ink (most of a line's box) are only cleared.
void composeRow(quint32* dst, const uchar* inner, const uchar* outer, int width, quint32 fillColor,
                quint32 penColor)
{
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        quint32 in4;
        quint32 out4;
        std::memcpy(&in4, inner + x, 4);
        std::memcpy(&out4, outer + x, 4);
        if ((in4 | out4) == 0)
            std::memset(dst + x, 0, 16);
        else
            composeFour(dst + x, inner + x, outer + x, fillColor, penColor);
    }
    if (x < width) {
        uchar in[4] = {};
        uchar out[4] = {};
        quint32 pixels[4];
        std::memcpy(in, inner + x, std::size_t(width - x));
        std::memcpy(out, outer + x, std::size_t(width - x));
        composeFour(pixels, in, out, fillColor, penColor);
        std::memcpy(dst + x, pixels, std::size_t(width - x) * 4);
    }
}

} // namespace

bool canDrawOutlinedGlyphs(const QPen& pen, const QBrush& brush)
{
    const bool penPlain = pen.style() == Qt::NoPen || (pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern);
    const bool brushPlain = brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern;
    return penPlain && brushPlain;
}

void drawOutlinedGlyphs(QPainter& painter, const std::vector<PlacedGlyph>& glyphs, const QPen& pen,
                        const QBrush& brush)
{
    if (glyphs.empty())
        return;
    const bool stroke = pen.style() != Qt::NoPen;
    const bool fill = brush.style() != Qt::NoBrush;
    // The pen straddles the glyph edges: its outer half widens the text, its inner half covers
    // the fill's edge, so the fill shows where the text narrowed by half the pen remains.
    const qreal radius = stroke ? std::max<qreal>(pen.widthF(), 1.0) / 2.0 : 0.0;
    const int reach = stroke ? int(std::ceil(radius + 1.0)) : 0;
    QPoint origin;
    const QImage mask = coverageMask(glyphs, reach + 2, origin);
    QImage outline;
    QImage inside;
    if (stroke) {
        const std::vector<Tap> taps = discTaps(radius, reach);
        const InkNearby ink(mask, reach);
        outline = scratchImage(1, mask.size(), QImage::Format_Alpha8);
        if (fill)
            inside = scratchImage(2, mask.size(), QImage::Format_Alpha8);
        spread(mask, outline, fill ? &inside : nullptr, taps, reach, ink);
    } else {
        inside = mask;
    }

    // Colours are applied here, once per pixel: a new colour costs no new mask.
    const quint32 fillColor = fill ? premultiplied(brush.color()) : 0;
    const quint32 penColor = stroke ? premultiplied(pen.color()) : 0;
    QImage coloured = scratchImage(3, mask.size(), QImage::Format_ARGB32_Premultiplied);
    const int width = mask.width();
    thread_local std::vector<uchar> noCoverage;
    if (noCoverage.size() < std::size_t(width))
        noCoverage.assign(std::size_t(width), 0);
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* outer = stroke ? outline.constScanLine(y) : noCoverage.data();
        const uchar* inner = fill ? inside.constScanLine(y) : noCoverage.data();
        composeRow(reinterpret_cast<quint32*>(coloured.scanLine(y)), inner, outer, width, fillColor, penColor);
    }
    painter.drawImage(origin, coloured);
}

} // namespace desktop::internal

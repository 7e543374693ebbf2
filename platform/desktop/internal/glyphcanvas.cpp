// Colouring and blending glyph coverage into the painter's image, four pixels at a time.
#include "glyphcanvas.h"

#include <cmath>
#include <cstring>

#include <emmintrin.h>

#include <QPaintDevice>
#include <QPainter>

namespace desktop::internal {

namespace {

// x / 255, rounded, for each 16-bit lane holding at most 255 * 255.
inline __m128i div255(__m128i x)
{
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Four coverage bytes, each repeated over the four channels of its pixel, as 16-bit lanes:
// pixels 0-1 in `low`, 2-3 in `high`.
inline void coverageLanes(quint32 four, __m128i& low, __m128i& high)
{
    __m128i v = _mm_cvtsi32_si128(int(four));
    v = _mm_unpacklo_epi8(v, v);  // c0 c0 c1 c1 c2 c2 c3 c3
    v = _mm_unpacklo_epi16(v, v); // each coverage four times
    low = _mm_unpacklo_epi8(v, _mm_setzero_si128());
    high = _mm_unpackhi_epi8(v, _mm_setzero_si128());
}

// Two premultiplied pixels (16-bit lanes): the colour by the coverage over what is there.
inline __m128i over(__m128i dst, __m128i coverage, __m128i colour)
{
    const __m128i source = div255(_mm_mullo_epi16(colour, coverage));
    __m128i alpha = _mm_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3));
    alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i left = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return _mm_add_epi16(source, div255(_mm_mullo_epi16(dst, left)));
}

// The same for an opaque colour, whose alpha by the coverage is the coverage itself: one
// product each and one rounding, (colour * c + dst * (255 - c)) / 255, at most 255 * 255.
inline __m128i overOpaque(__m128i dst, __m128i coverage, __m128i colour)
{
    const __m128i left = _mm_sub_epi16(_mm_set1_epi16(255), coverage);
    return div255(_mm_add_epi16(_mm_mullo_epi16(colour, coverage), _mm_mullo_epi16(dst, left)));
}

template <bool kOpaque>
inline void blendFour(quint32* dst, quint32 four, __m128i colour)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    __m128i low, high;
    coverageLanes(four, low, high);
    __m128i outLow, outHigh;
    if constexpr (kOpaque) {
        outLow = overOpaque(_mm_unpacklo_epi8(pixels, zero), low, colour);
        outHigh = overOpaque(_mm_unpackhi_epi8(pixels, zero), high, colour);
    } else {
        outLow = over(_mm_unpacklo_epi8(pixels, zero), low, colour);
        outHigh = over(_mm_unpackhi_epi8(pixels, zero), high, colour);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(outLow, outHigh));
}

// Four pixels: skipped without coverage, set where an opaque colour covers them fully.
template <bool kOpaque>
inline void blendFourChecked(quint32* dst, const uchar* coverage, __m128i colour16, __m128i solid)
{
    quint32 four;
    std::memcpy(&four, coverage, 4);
    if (four == 0xFFFFFFFFu && kOpaque)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), solid);
    else if (four != 0)
        blendFour<kOpaque>(dst, four, colour16);
}

template <bool kOpaque>
void blendRow(quint32* dst, const uchar* coverage, int width, quint32 colour)
{
    const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), _mm_setzero_si128());
    const __m128i solid = _mm_set1_epi32(int(colour));
    int x = 0;
    // Sixteen at a time where a glyph's box is empty or its inside fully covered, which is
    // most of it at projection sizes; four at a time along the edges.
    for (; x + 16 <= width; x += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, _mm_setzero_si128())) == 0xFFFF)
            continue;
        const bool full = _mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8(char(0xFF)))) == 0xFFFF;
        for (int i = 0; i < 16; i += 4) {
            if (full && kOpaque)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + i), solid);
            else
                blendFourChecked<kOpaque>(dst + x + i, coverage + x + i, colour16, solid);
        }
    }
    for (; x + 4 <= width; x += 4)
        blendFourChecked<kOpaque>(dst + x, coverage + x, colour16, solid);
    if (x < width) {
        quint32 pixels[4] = {};
        quint32 four = 0;
        const std::size_t rest = std::size_t(width - x);
        std::memcpy(pixels, dst + x, rest * 4);
        std::memcpy(&four, coverage + x, rest);
        blendFour<kOpaque>(pixels, four, colour16);
        std::memcpy(dst + x, pixels, rest * 4);
    }
}

bool isWhole(qreal v)
{
    return std::abs(v - std::round(v)) < 1e-9;
}

// The painter's image when blending straight into it gives what the painter would draw.
QImage* plainImageOf(const QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const bool premultiplied = image->format() == QImage::Format_ARGB32_Premultiplied
                               || image->format() == QImage::Format_RGB32;
    const QTransform t = painter.deviceTransform();
    if (!premultiplied || image->devicePixelRatio() != 1.0 || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || t.type() > QTransform::TxTranslate
        || !isWhole(t.dx()) || !isWhole(t.dy()))
        return nullptr;
    return image;
}

} // namespace

GlyphCanvas::GlyphCanvas(QPainter& painter, const QRect& inkBounds) : m_painter(painter)
{
    if (QImage* image = plainImageOf(painter)) {
        const QTransform t = painter.deviceTransform();
        m_shift = QPoint(int(std::round(t.dx())), int(std::round(t.dy())));
        m_clip = image->rect();
        bool clipped = true;
        if (painter.hasClipping()) {
            const QRegion region = painter.clipRegion();
            clipped = region.rectCount() <= 1;
            m_clip &= region.boundingRect().translated(m_shift);
        }
        if (clipped) {
            // The raster engine draws at once into the image's own memory, which it made
            // unshared when painting began; blending there matches its own drawing.
            m_bits = const_cast<uchar*>(image->constBits());
            m_stride = image->bytesPerLine();
            return;
        }
    }
    m_own = QImage(inkBounds.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_own.fill(0);
    m_ownAt = inkBounds.topLeft();
    m_bits = m_own.bits();
    m_stride = m_own.bytesPerLine();
    m_shift = -inkBounds.topLeft();
    m_clip = m_own.rect();
}

void GlyphCanvas::blend(const GlyphMask& mask, QPoint at, quint32 premultipliedColor)
{
    const QRect placed = mask.box.translated(at + m_shift);
    const QRect area = placed & m_clip;
    if (area.isEmpty() || premultipliedColor == 0)
        return;
    const int dx = area.left() - placed.left();
    const auto blendRows = [&](auto row) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* pixels = reinterpret_cast<quint32*>(m_bits + qsizetype(y) * m_stride) + area.left();
            row(pixels, mask.bits + qsizetype(y - placed.top()) * mask.stride + dx, area.width(), premultipliedColor);
        }
    };
    if (qAlpha(premultipliedColor) == 255)
        blendRows(blendRow<true>);
    else
        blendRows(blendRow<false>);
}

void GlyphCanvas::finish()
{
    if (!m_own.isNull())
        m_painter.drawImage(m_ownAt, m_own);
}

} // namespace desktop::internal

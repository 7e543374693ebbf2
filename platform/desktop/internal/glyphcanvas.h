/* Where cached glyph coverage is coloured and blended (source over, premultiplied): straight
 * into the painter's image when the painter draws plainly on a premultiplied or opaque image,
 * moving it by whole pixels at most, clipped to one rectangle at most; otherwise into a
 * transparent image over the ink that finish() draws through the painter. Either way the
 * result is what drawing the coloured coverage with the painter would give. */
#ifndef DESKTOP_INTERNAL_GLYPHCANVAS_H
#define DESKTOP_INTERNAL_GLYPHCANVAS_H

#include <QImage>
#include <QPoint>
#include <QRect>

#include "glyphcache.h"

class QPainter;

namespace desktop::internal {

class GlyphCanvas {
public:
    /* inkBounds: where anything may be blended, in the painter's coordinates. The painter
     * must not scale or rotate (callers check). */
    GlyphCanvas(QPainter& painter, const QRect& inkBounds);
    GlyphCanvas(const GlyphCanvas&) = delete;
    GlyphCanvas& operator=(const GlyphCanvas&) = delete;

    /* Blends colour (premultiplied ARGB) by the mask's coverage, the mask's origin at `at` in
     * the painter's coordinates. */
    void blend(const GlyphMask& mask, QPoint at, quint32 premultipliedColor);
    /* Draws what was blended when it went into an image of its own. */
    void finish();

private:
    QPainter& m_painter;
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    QPoint m_shift; // painter coordinates to pixel indexes of m_bits
    QRect m_clip;   // pixel indexes that may change
    QImage m_own;   // when not drawing straight into the painter's image
    QPoint m_ownAt;
};

} // namespace desktop::internal

#endif

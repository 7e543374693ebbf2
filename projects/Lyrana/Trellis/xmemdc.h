/* Flicker-free double buffers. XMemDC is an XDC over an off-screen image that covers the
 * target's clip box, filled with the target's background colour; the caller draws in the
 * target's coordinates, and the destructor copies the image to the target in one step. Over a
 * printer it draws straight to the printer. CXMemDC does the same at the level of a CDC.
 * Both belong to the thread that paints and must end before the target's painter does. */
#ifndef TRELLIS_XMEMDC_H
#define TRELLIS_XMEMDC_H

#include <QImage>
#include <QPainter>

#include <desktop/dc.h>

#include "xdc.h"

class XMemDC : public XDC {
public:
    explicit XMemDC(XDC* target);
    explicit XMemDC(XDC& target) : XMemDC(&target) {}
    ~XMemDC() override;

    XMemDC(const XMemDC&) = delete;
    XMemDC& operator=(const XMemDC&) = delete;

    XMemDC* operator->() noexcept { return this; }
    operator XMemDC*() noexcept { return this; }

    /* The context of the target; drawing there bypasses the buffer. */
    CDC* targetDC() const noexcept { return m_target; }
    /* The buffered area in the target's coordinates. */
    const CRect& area() const noexcept { return m_area; }
    /* False when the target prints and drawing goes straight to it. */
    bool isBuffering() const noexcept { return m_buffering; }
    const QImage& image() const noexcept { return m_image; }

private:
    CDC* m_target = nullptr;
    CDC m_memDC;
    QImage m_image;
    QPainter m_painter;
    CRect m_area;
    bool m_buffering = false;
};

class CXMemDC : public CDC {
public:
    explicit CXMemDC(CDC* target);
    ~CXMemDC() override;

    CXMemDC(const CXMemDC&) = delete;
    CXMemDC& operator=(const CXMemDC&) = delete;

    const CRect& area() const noexcept { return m_area; }
    bool isBuffering() const noexcept { return m_buffering; }

private:
    CDC* m_target = nullptr;
    QImage m_image;
    QPainter m_painter;
    CRect m_area;
    bool m_buffering = false;
};

#endif

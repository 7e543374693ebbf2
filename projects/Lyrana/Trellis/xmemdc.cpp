// Off-screen buffers that copy to their target at the end of a paint.
#include "xmemdc.h"

#include <QPaintDevice>

#include <vector>

namespace {

/* Buffers are kept per thread for the next frame: a projector frame is 8 MB, and mapping
 * fresh pages for it on every frame costs more than drawing the slide. */
constexpr std::size_t kKeptBuffers = 2;

std::vector<QImage>& spareBuffers()
{
    thread_local std::vector<QImage> images;
    return images;
}

QImage takeBuffer(QSize size, int dpi)
{
    std::vector<QImage>& spare = spareBuffers();
    for (auto it = spare.begin(); it != spare.end(); ++it) {
        if (it->size() == size && it->logicalDpiY() == dpi) {
            QImage image = std::move(*it);
            spare.erase(it);
            return image;
        }
    }
    return desktop::newImage(size, dpi);
}

void giveBack(QImage& image)
{
    std::vector<QImage>& spare = spareBuffers();
    if (spare.size() >= kKeptBuffers)
        spare.erase(spare.begin());
    spare.push_back(std::move(image));
    image = QImage();
}

/* Starts painting into a fresh image of the target's clip box, in the target's coordinates.
 * False when there is nothing to buffer (no painter, or an empty clip box). */
bool beginBuffer(CDC& target, CDC& buffer, QImage& image, QPainter& painter, CRect& area)
{
    area = target.GetClipBox();
    if (!target.painter() || area.IsRectEmpty())
        return false;
    // The buffer keeps the target's resolution so text measures alike in both.
    image = takeBuffer(area.Size().toQSize(), target.logicalDpiY());
    image.fill(toQColor(target.GetBkColor() == CLR_NONE ? RGB(255, 255, 255) : target.GetBkColor()));
    if (!painter.begin(&image))
        return false;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate(-area.left, -area.top);
    buffer.Attach(&painter);
    buffer.SetBkColor(target.GetBkColor());
    buffer.SetTextColor(target.GetTextColor());
    buffer.SelectObject(&target.GetCurrentFont());
    return true;
}

void copyToTarget(CDC& target, QImage& image, QPainter& painter, const CRect& area)
{
    painter.end();
    QPainter* out = target.painter();
    if (!out)
        return;
    out->save();
    out->setCompositionMode(QPainter::CompositionMode_Source);
    out->drawImage(QPoint(area.left, area.top), image);
    out->restore();
    giveBack(image);
}

} // namespace

XMemDC::XMemDC(XDC* target) : m_target(target ? target->dc() : nullptr)
{
    attach(&m_memDC);
    if (!m_target)
        return;
    if (m_target->IsPrinting()) {
        // A printer needs no buffer: draw on it directly through its own painter.
        m_memDC.Attach(m_target->painter());
        m_area = m_target->GetClipBox();
        return;
    }
    m_buffering = beginBuffer(*m_target, m_memDC, m_image, m_painter, m_area);
}

XMemDC::~XMemDC()
{
    if (m_buffering) {
        m_memDC.Detach();
        copyToTarget(*m_target, m_image, m_painter, m_area);
    } else {
        m_memDC.Detach(); // the printer's painter stays open
    }
}

CXMemDC::CXMemDC(CDC* target) : m_target(target)
{
    if (!m_target)
        return;
    if (m_target->IsPrinting()) {
        Attach(m_target->painter());
        m_area = m_target->GetClipBox();
        return;
    }
    m_buffering = beginBuffer(*m_target, *this, m_image, m_painter, m_area);
}

CXMemDC::~CXMemDC()
{
    Detach();
    if (m_buffering)
        copyToTarget(*m_target, m_image, m_painter, m_area);
}

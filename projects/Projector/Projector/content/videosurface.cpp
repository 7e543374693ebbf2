// The video painted by the window itself.
#include "videosurface.h"

#include <QPainter>
#include <QVideoSink>

namespace projector {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent), m_sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QObject::connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // The backend hands an empty frame at every flush (a pause, a seek), and the picture
        // after it may come before that empty frame is handed over: taken, it would leave a
        // paused medium black. The last picture stays until the next one or clear().
        if (!frame.isValid())
            return;
        m_frame = frame;
        update();
    });
}

void VideoSurface::clear()
{
    m_frame = QVideoFrame();
    update();
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_frame.isValid()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    m_frame.paint(&painter, rect(), {Qt::black, Qt::KeepAspectRatio});
}

} // namespace projector

// The video painted by the window itself.
#include "videosurface.h"

#include <QOpenGLContext>
#include <QPainter>
#include <QVideoSink>

namespace projector {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent), m_sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QObject::connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame;
        update();
    });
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

bool videoDrawsWithGl()
{
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    return shared && shared->isValid();
}

} // namespace projector

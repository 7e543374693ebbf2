// The native window the media framework draws the video into.
#include "videosurface.h"

#include "serverblack.h"

#include <QCoreApplication>
#include <QResizeEvent>

#include <xcb/xcb.h>

#include <cstdlib>

namespace projector {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent)
{
    // The framework draws; the toolkit neither paints nor clears this window.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (!x11Connection())
        return;
    // Native siblings would take the web page's and the slides' widgets out of the output
    // window's painting; the video alone needs a window of its own.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::WA_NativeWindow);
    takeWindow();
}

void VideoSurface::takeWindow()
{
    if (!x11Connection())
        return;
    m_handle = uintptr_t(winId());
    // Black where the server uncovers the window before the picture is drawn again.
    fillWithBlackByServer(m_handle, false);
}

bool VideoSurface::event(QEvent* event)
{
    if (event->type() == QEvent::WinIdChange && m_handle && uintptr_t(internalWinId()) != m_handle
        && internalWinId()) {
        takeWindow();
        if (windowChanged)
            windowChanged(m_handle);
    }
    return QWidget::event(event);
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    // The framework reads the window's size over a connection of its own: what this thread
    // asked of the window (a resize, a map) reaches the server first.
    if (xcb_connection_t* connection = x11Connection())
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!redraw || !redraw())
        fillWithBlackByServer(m_handle, true);
}

void VideoSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (sizeChanged)
        sizeChanged(event->size() * devicePixelRatio());
}

} // namespace projector

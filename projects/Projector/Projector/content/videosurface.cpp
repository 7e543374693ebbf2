// The native window the media framework draws the video into.
#include "videosurface.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QResizeEvent>

#include <xcb/xcb.h>

#include <cstdlib>

namespace projector {

namespace {

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent)
{
    // The framework draws; the toolkit neither paints nor clears this window.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    // Native siblings would take the web page's and the slides' widgets out of the output
    // window's painting; the video alone needs a window of its own.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::WA_NativeWindow);
    takeWindow();
}

void VideoSurface::takeWindow()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    m_handle = uintptr_t(winId());
    // Black where the server uncovers the window before the picture is drawn again.
    const uint32_t black = 0;
    xcb_change_window_attributes(connection, xcb_window_t(m_handle), XCB_CW_BACK_PIXEL, &black);
    xcb_flush(connection);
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
        fillBlack();
}

void VideoSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (sizeChanged)
        sizeChanged(event->size() * devicePixelRatio());
}

void VideoSurface::fillBlack()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !m_handle)
        return;
    xcb_clear_area(connection, 0, xcb_window_t(m_handle), 0, 0, 0, 0);
    xcb_flush(connection);
}

} // namespace projector

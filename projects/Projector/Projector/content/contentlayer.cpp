// The holder of the output window's web page and slide show, and the black cover over all content.
#include "contentlayer.h"

#include "parentcover.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>

#include <xcb/xcb.h>

namespace projector {

namespace {

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

/* Black. On X11 a native window whose background the server fills (the toolkit never paints
 * it), so that it lies over the video's native window too; elsewhere a widget painted black. */
class BlackCover : public QWidget {
public:
    explicit BlackCover(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        hide();
        xcb_connection_t* connection = x11Connection();
        if (!connection)
            return;
        // As for the video: the holder's widgets stay in the output window's own painting.
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        m_native = true;
        fillBlack();
    }

    QPaintEngine* paintEngine() const override { return m_native ? nullptr : QWidget::paintEngine(); }

protected:
    bool event(QEvent* event) override
    {
        // The toolkit makes the window anew when the output window changes how it draws (once
        // a web page was shown in it): the new one is black too.
        if (event->type() == QEvent::WinIdChange && m_native && internalWinId())
            fillBlack();
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!m_native) {
            QPainter(this).fillRect(rect(), Qt::black);
        } else {
            fillBlack();
        }
    }

private:
    void fillBlack()
    {
        xcb_connection_t* connection = x11Connection();
        if (!connection)
            return;
        const uint32_t black = 0;
        xcb_change_window_attributes(connection, xcb_window_t(winId()), XCB_CW_BACK_PIXEL, &black);
        xcb_clear_area(connection, 0, xcb_window_t(winId()), 0, 0, 0, 0);
        xcb_flush(connection);
    }

    bool m_native = false;
};

} // namespace

ContentLayer::ContentLayer(QWidget* window)
    : m_holder(new QWidget(window)), // made first: the cover lies above it
      m_cover(new BlackCover(window))
{
    keepCoveringParent(m_holder);
    keepCoveringParent(m_cover);
    m_holder->show();
}

ContentLayer::~ContentLayer()
{
    delete m_cover.data();
    delete m_holder.data();
}

void ContentLayer::setCovered(bool covered)
{
    if (!m_cover)
        return;
    if (covered) {
        m_cover->show();
        m_cover->raise();
        // The holder's widgets are left out of the window's painting under a native cover, and
        // showing them again is what paints them anew (a slide show opened meanwhile).
        if (m_holder)
            m_holder->hide();
        return;
    }
    if (m_cover->isHidden())
        return;
    if (m_holder)
        m_holder->show();
    m_cover->hide();
}

} // namespace projector

// The holder of the output window's web page and slide show, and the black cover over all content.
#include "contentlayer.h"

#include "parentcover.h"
#include "serverblack.h"

#include <QCoreApplication>
#include <QPainter>

namespace projector {

namespace {

/* Black. On X11 a native window whose background the server fills (the toolkit never paints
 * it), so that it lies over the video's native window too; elsewhere a widget painted black. */
class BlackCover : public QWidget {
public:
    explicit BlackCover(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        hide();
        if (!x11Connection())
            return;
        // As for the video: the holder's widgets stay in the output window's own painting.
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        m_native = true;
        fillWithBlackByServer(uintptr_t(winId()), true);
    }

    QPaintEngine* paintEngine() const override { return m_native ? nullptr : QWidget::paintEngine(); }

protected:
    bool event(QEvent* event) override
    {
        // The toolkit makes the window anew when the output window changes how it draws (once
        // a web page was shown in it): the new one is black too.
        if (event->type() == QEvent::WinIdChange && m_native && internalWinId())
            fillWithBlackByServer(uintptr_t(internalWinId()), true);
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!m_native)
            QPainter(this).fillRect(rect(), Qt::black);
        else
            fillWithBlackByServer(uintptr_t(winId()), true);
    }

private:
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

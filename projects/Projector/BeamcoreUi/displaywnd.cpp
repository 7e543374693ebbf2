// The output window base: its forwarding peer, timers, painting and title.
#include "displaywnd.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimerEvent>
#include <QWidget>

#include <desktop/dc.h>

class DisplayWnd::Peer : public QWidget {
public:
    Peer(DisplayWnd& owner, QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint), m_owner(owner)
    {
        // The display paints every pixel; Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    desktop::WindowId id() const noexcept { return m_registration.id(); }
    void unregister() { m_registration.reset(); }

protected:
    bool event(QEvent* e) override { return desktop::dispatchAppMessage(e, m_owner) || QWidget::event(e); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_owner.onPaint(painter, CRect(0, 0, width(), height()));
    }
    void resizeEvent(QResizeEvent*) override { m_owner.onSize(width(), height()); }
    void timerEvent(QTimerEvent* e) override
    {
        if (e->timerId() == m_owner.m_alertTimer.timerId())
            m_owner.onTimer(kAlertTimerId);
        else if (e->timerId() == m_owner.m_transitionTimer.timerId())
            m_owner.onTimer(kTransitionTimerId);
        else
            QWidget::timerEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        e->accept();
        m_owner.onClose();
    }

private:
    DisplayWnd& m_owner;
    desktop::WindowRegistration m_registration{this};
};

DisplayWnd::DisplayWnd() = default;

DisplayWnd::~DisplayWnd()
{
    stopTransitionTimer();
    stopAlertTimer();
    delete m_peer.data();
}

bool DisplayWnd::create(QWidget* parent)
{
    if (m_peer)
        return false;
    m_peer = new Peer(*this, parent);
    m_peer->setWindowTitle(title());
    return true;
}

void DisplayWnd::destroyWindow()
{
    stopTransitionTimer();
    stopAlertTimer();
    if (m_peer) {
        static_cast<Peer*>(m_peer.data())->unregister();
        m_peer->deleteLater();
        m_peer = nullptr;
    }
}

desktop::WindowId DisplayWnd::windowId() const noexcept
{
    return m_peer ? static_cast<const Peer*>(m_peer.data())->id() : desktop::WindowId::none;
}

void DisplayWnd::startTransitionTimer(int intervalMs)
{
    if (m_transitionIntervalMs > 0)
        return;
    m_transitionIntervalMs = std::max(intervalMs, 1);
    if (m_peer)
        m_transitionTimer.start(m_transitionIntervalMs, m_peer);
}

void DisplayWnd::stopTransitionTimer()
{
    m_transitionTimer.stop();
    m_transitionIntervalMs = 0;
}

void DisplayWnd::startAlertTimer(int durationMs)
{
    m_alertTimer.stop();
    m_alertMs = std::max(durationMs, 1);
    if (m_peer)
        m_alertTimer.start(m_alertMs, m_peer);
}

void DisplayWnd::stopAlertTimer()
{
    m_alertTimer.stop();
    m_alertMs = 0;
}

void DisplayWnd::invalidate()
{
    if (m_peer)
        m_peer->update();
}

QString DisplayWnd::title() const
{
    const DisplayStatus& status = m_display.status();
    const QString name = status.name().isEmpty() ? QStringLiteral("Projector")
                                                 : QString::fromStdU16String(status.name().utf16());
    return name + QStringLiteral(" (%1 x %2)").arg(status.size().width).arg(status.size().height);
}

void DisplayWnd::updateDisplay()
{
    m_display.update();
    invalidate();
    if (m_peer)
        m_peer->setWindowTitle(title());
}

void DisplayWnd::onPaint(QPainter& painter, const CRect& client)
{
    if (m_paintSuppressed)
        return;
    CDC dc(&painter);
    XDC xdc(&dc);
    m_display.draw(xdc, client);
}

void DisplayWnd::onSize(int width, int height)
{
    m_display.setSize(width, height);
    updateDisplay();
}

void DisplayWnd::onTimer(int id)
{
    if (id == kAlertTimerId) {
        stopAlertTimer();
        m_display.setRegionText(vell::VLString(), REGION_ALERT);
        updateDisplay();
    } else {
        m_display.onTransitionTimer();
    }
}

void DisplayWnd::onClose()
{
    destroyWindow();
}

void DisplayWnd::onAppMessage(UINT, WPARAM, LPARAM) {}

// The forwarding widget of a framework window: events in, messages out, scroll bars, timers.
#include "windowpeer.h"

#include <algorithm>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <QWindowStateChangeEvent>

#include <desktop/appmessage.h>
#include <desktop/dc.h>
#include <desktop/threadcheck.h>

#include <Panekit/pkrouting.h>

#include "inputmessages.h"

namespace pk {
namespace {

thread_local int t_dispatchDepth = 0;

// Sizes of nested WM_SIZE rounds (a scroll bar that comes or goes while a layout runs) that
// a window takes before it stops: each round can only add bars, so a few always suffice.
constexpr int kMaxSizeDepth = 4;

const QString kForwarderName = QStringLiteral("PanekitAppMessageForwarder");

/* Hands application messages that reach a plain widget to the nearest framework window above
 * it, as the original platform's message loop offered them to each ancestor. A widget that
 * receives application messages itself (a view that a worker or a folder watcher notifies)
 * keeps its own. */
class AppMessageForwarder : public QObject {
public:
    explicit AppMessageForwarder(QObject* parent) : QObject(parent) { setObjectName(kForwarderName); }

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != desktop::AppMessageEvent::eventType() || !target->isWidgetType()
            || dynamic_cast<WindowPeer*>(target) || dynamic_cast<desktop::AppMessageReceiver*>(target))
            return false;
        for (QWidget* w = static_cast<QWidget*>(target)->parentWidget(); w; w = w->parentWidget()) {
            auto* peer = dynamic_cast<WindowPeer*>(w);
            if (!peer)
                continue;
            if (!peer->window())
                return false;
            DispatchScope scope;
            return desktop::dispatchAppMessage(event, *peer->window());
        }
        return false;
    }
};

/* The Qt scroll-bar action as a scroll-bar code; -1 for actions without one. */
int scrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
    }
}

} // namespace

DispatchScope::DispatchScope() noexcept
{
    ++t_dispatchDepth;
}

DispatchScope::~DispatchScope()
{
    --t_dispatchDepth;
}

void forwardAppMessagesOfPlainWidgets()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(kForwarderName, Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new AppMessageForwarder(app));
}

WindowPeer::WindowPeer(PKBaseWnd& window, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_window(&window), m_registration(this)
{
    setMouseTracking(true);
    // Keys reach a child window only when a program gives it the focus; a top-level window
    // takes it when activated or clicked.
    setFocusPolicy(isWindow() ? Qt::StrongFocus : Qt::NoFocus);
    forwardAppMessagesOfPlainWidgets();
}

WindowPeer::~WindowPeer()
{
    m_registration.reset();
    if (m_window)
        m_window->m_peer = nullptr;
}

bool WindowPeer::isDispatching() noexcept
{
    return t_dispatchDepth > 0;
}

void WindowPeer::detach()
{
    m_registration.reset();
    for (const auto& [name, qtId] : m_timerIds)
        QObject::killTimer(qtId);
    m_timerIds.clear();
    m_timerNames.clear();
    if (m_window)
        m_window->m_peer = nullptr;
    m_window = nullptr;
}

void WindowPeer::detachTree()
{
    // The peer declares no meta-object of its own, so Qt's typed look-up would match every
    // widget: test each one.
    for (QWidget* below : findChildren<QWidget*>()) {
        if (auto* peer = dynamic_cast<WindowPeer*>(below))
            peer->detach();
    }
    detach();
}

Routed WindowPeer::route(const Message& message)
{
    if (!m_window)
        return {};
    DispatchScope scope;
    return routeMessage(*m_window, message);
}

int WindowPeer::scrollBarExtent() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

CRect WindowPeer::clientRect() const
{
    const int extent = scrollBarExtent();
    const int w = width() - (m_bars[SB_VERT].shown ? extent : 0);
    const int h = height() - (m_bars[SB_HORZ].shown ? extent : 0);
    return CRect(0, 0, std::max(0, w), std::max(0, h));
}

CSize WindowPeer::windowSizeForClient(CSize client) const
{
    const int extent = scrollBarExtent();
    return CSize(client.cx + (m_bars[SB_VERT].shown ? extent : 0),
                 client.cy + (m_bars[SB_HORZ].shown ? extent : 0));
}

void WindowPeer::routeClientSize(bool always)
{
    const CSize client = clientRect().Size();
    if ((!always && client == m_lastClientSize) || m_sizeDepth >= kMaxSizeDepth)
        return;
    m_lastClientSize = client;
    ++m_sizeDepth;
    const UINT type = windowState().testFlag(Qt::WindowMaximized) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    route(sizeMessage(type, client.cx, client.cy));
    --m_sizeDepth;
}

void WindowPeer::layoutScrollBars()
{
    const int extent = scrollBarExtent();
    const bool vertical = m_bars[SB_VERT].shown;
    const bool horizontal = m_bars[SB_HORZ].shown;
    if (vertical)
        m_bars[SB_VERT].widget->setGeometry(width() - extent, 0, extent,
                                            height() - (horizontal ? extent : 0));
    if (horizontal)
        m_bars[SB_HORZ].widget->setGeometry(0, height() - extent,
                                            width() - (vertical ? extent : 0), extent);
}

bool WindowPeer::scrollInfo(int bar, PKScrollInfo& info) const
{
    info = PKScrollInfo();
    if ((bar != SB_HORZ && bar != SB_VERT) || !m_bars[bar].widget)
        return false;
    info = m_bars[bar].info;
    return true;
}

void WindowPeer::addScrollBar(int bar)
{
    if ((bar != SB_HORZ && bar != SB_VERT) || m_bars[bar].widget)
        return;
    auto* widget = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, this);
    widget->hide();
    // The window decides every move: the bar reports what the user did as scroll-bar codes
    // and shows the position the window sets.
    connect(widget, &QAbstractSlider::actionTriggered, this,
            [this, bar](int action) { scrollBarAction(bar, action); });
    connect(widget, &QAbstractSlider::sliderReleased, this, [this, bar] {
        route(scrollMessage(bar, SB_THUMBPOSITION, m_bars[bar].info.position));
    });
    m_bars[bar].widget = widget;
}

void WindowPeer::setScrollInfo(int bar, const PKScrollInfo& info)
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return;
    addScrollBar(bar);
    Bar& b = m_bars[bar];
    b.info = info;
    b.info.page = std::max(0, info.page);
    b.info.maximum = std::max(info.minimum, info.maximum);
    const int lastPosition = std::max(b.info.minimum, b.info.maximum - b.info.page);
    b.info.position = std::clamp(info.position, b.info.minimum, lastPosition);
    {
        const QSignalBlocker quiet(b.widget);
        b.widget->setRange(b.info.minimum, lastPosition);
        b.widget->setPageStep(std::max(1, b.info.page));
        b.widget->setSingleStep(std::max(1, b.info.page / 10));
        b.widget->setSliderPosition(b.info.position);
    }
    const bool show = b.info.maximum - b.info.minimum > b.info.page;
    if (show == b.shown)
        return;
    b.shown = show;
    b.widget->setVisible(show);
    if (show)
        b.widget->raise();
    layoutScrollBars();
    // A bar that comes or goes changes the client area: the window hears of it at once.
    routeClientSize();
}

void WindowPeer::scrollBarAction(int bar, int action)
{
    const int code = scrollCode(action);
    if (code < 0)
        return;
    QScrollBar* widget = m_bars[bar].widget;
    route(scrollMessage(bar, code, widget->sliderPosition()));
    // Put the slider where the window's scroll information says; a window that does not
    // scroll keeps its bar still.
    widget->setSliderPosition(m_bars[bar].info.position);
}

void WindowPeer::setTimer(int id, UINT elapseMs)
{
    killTimer(id);
    const int qtId = startTimer(int(std::min<UINT>(elapseMs, 0x7FFFFFFF)));
    if (qtId == 0)
        return;
    m_timerIds[id] = qtId;
    m_timerNames[qtId] = id;
}

void WindowPeer::killTimer(int id)
{
    const auto found = m_timerIds.find(id);
    if (found == m_timerIds.end())
        return;
    QObject::killTimer(found->second);
    m_timerNames.erase(found->second);
    m_timerIds.erase(found);
}

void WindowPeer::setCursorShape(Qt::CursorShape shape)
{
    if (shape == m_cursor && testAttribute(Qt::WA_SetCursor))
        return;
    m_cursor = shape;
    setCursor(shape);
}

void WindowPeer::paint(QEvent* event)
{
    const QRect area = static_cast<QPaintEvent*>(event)->rect() & clientRect().toQRect();
    if (area.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRect(area);
    CDC dc(&painter);
    // Every repaint of a framework window erases first, then draws.
    route(Message{WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0});
    route(Message{WM_PAINT, reinterpret_cast<WPARAM>(&dc), 0});
}

void WindowPeer::windowStateChanged(QEvent* event)
{
    const auto oldState = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const bool wasMinimized = oldState.testFlag(Qt::WindowMinimized);
    const bool isMinimized = windowState().testFlag(Qt::WindowMinimized);
    if (isMinimized && !wasMinimized)
        route(sizeMessage(SIZE_MINIMIZED, 0, 0));
    else if (wasMinimized && !isMinimized)
        routeClientSize(true);
}

bool WindowPeer::event(QEvent* event)
{
    if (event->type() == desktop::AppMessageEvent::eventType()) {
        // A detached peer has left the registry, so what is still queued for it is dropped.
        if (m_window) {
            DispatchScope scope;
            desktop::dispatchAppMessage(event, *m_window);
        }
        return true;
    }
    if (!m_window)
        return QWidget::event(event);
    switch (event->type()) {
    case QEvent::Paint:
        paint(event);
        return true;
    case QEvent::Resize:
        layoutScrollBars();
        routeClientSize();
        return true;
    case QEvent::Close:
        // Closing is the window's decision: onClose destroys the window or does not.
        event->ignore();
        route(Message{WM_CLOSE, 0, 0});
        return true;
    case QEvent::Timer: {
        const auto found = m_timerNames.find(static_cast<QTimerEvent*>(event)->timerId());
        if (found == m_timerNames.end())
            return QWidget::event(event);
        route(Message{WM_TIMER, WPARAM(found->second), 0});
        return true;
    }
    case QEvent::WindowStateChange:
        windowStateChanged(event);
        return QWidget::event(event);
    case QEvent::Show:
        m_window->applyTrackingSizes();
        return QWidget::event(event);
    default:
        break;
    }
    const std::vector<Message> messages = inputMessages(*event, m_trackLeave);
    if (messages.empty())
        return QWidget::event(event);
    if (event->type() == QEvent::Leave) {
        m_trackLeave = false; // a leave report ends the tracking request
        route(messages.front());
        return QWidget::event(event);
    }
    for (const Message& message : messages)
        route(message);
    event->accept();
    return true;
}

} // namespace pk

// The output window base: timers, painting, size and title.
#include "displaywnd.h"

#include <algorithm>

#include <QWidget>

using namespace pk;

DisplayWnd::DisplayWnd() = default;

DisplayWnd::~DisplayWnd()
{
    stopTransitionTimer();
    stopAlertTimer();
    if (m_warmingUp)
        killTimer(kWarmUpTimerId);
}

bool DisplayWnd::create(PKParent parent, const CRect& rect, bool visible)
{
    DWORD style = 0;
    DWORD exStyle = 0;
    CSize size;
    getCreateStyle(style, exStyle, size);
    style = (style & ~WS_VISIBLE) | (visible ? WS_VISIBLE : 0);
    if (!createWindow(parent, rect, style, exStyle))
        return false;
    // onDraw covers the whole client area with the picture (or black): the window system
    // need not fill it with the background colour first, a whole frame's fill per paint.
    widget()->setAttribute(Qt::WA_OpaquePaintEvent);
    widget()->setWindowTitle(title());
    return true;
}

void DisplayWnd::getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size)
{
    PKBaseWnd::getCreateStyle(style, exStyle, size);
    style &= ~(WS_CHILD | WS_BORDER | WS_CAPTION | WS_HSCROLL | WS_VSCROLL);
    style |= WS_POPUP;
}

void DisplayWnd::startTransitionTimer(int intervalMs)
{
    if (m_transitionTimerId != 0)
        return;
    m_transitionTimerId = kTransitionTimerId;
    setTimer(kTransitionTimerId, static_cast<UINT>(std::max(intervalMs, 1)));
}

void DisplayWnd::stopTransitionTimer()
{
    if (m_transitionTimerId != 0)
        killTimer(kTransitionTimerId);
    m_transitionTimerId = 0;
}

void DisplayWnd::startAlertTimer(int durationMs)
{
    // setTimer on a running id starts it again from now.
    m_alertTimerId = kAlertTimerId;
    setTimer(kAlertTimerId, static_cast<UINT>(std::max(durationMs, 1)));
}

void DisplayWnd::stopAlertTimer()
{
    if (m_alertTimerId != 0)
        killTimer(kAlertTimerId);
    m_alertTimerId = 0;
}

QString DisplayWnd::title() const
{
    const DisplayStatus& status = m_display.status();
    const QString name = status.name().isEmpty() ? m_ownName : QString::fromStdU16String(status.name().utf16());
    return name + QStringLiteral(" (%1 x %2)").arg(status.size().width).arg(status.size().height);
}

void DisplayWnd::updateDisplay()
{
    m_display.update();
    invalidate();
    if (QWidget* window = widget())
        window->setWindowTitle(title());
    startWarmUp();
}

void DisplayWnd::startWarmUp()
{
    // A timer of 0 ms fires whenever the event loop has nothing else waiting, so a step runs
    // only between requests and paints and delays one by a step at most.
    if (!m_warmingUp && m_display.warmUpPending()) {
        m_warmingUp = true;
        setTimer(kWarmUpTimerId, 0);
    }
}

void DisplayWnd::onEraseBackground(XDC& dc)
{
    if (!m_paintSuppressed)
        PKBaseWnd::onEraseBackground(dc);
}

void DisplayWnd::onDraw(XDC& dc)
{
    if (!m_paintSuppressed)
        m_display.draw(dc, clientRect());
}

void DisplayWnd::onSize(UINT type, int cx, int cy)
{
    PKBaseWnd::onSize(type, cx, cy);
    m_display.setSize(cx, cy);
    updateDisplay();
}

void DisplayWnd::onTimer(int timerId)
{
    if (timerId == kWarmUpTimerId) {
        if (!m_display.warmUpStep() && m_warmingUp) {
            killTimer(kWarmUpTimerId);
            m_warmingUp = false;
        }
    } else if (timerId == kAlertTimerId && m_alertTimerId != 0) {
        stopAlertTimer();
        m_display.setRegionText(vell::VLString(), REGION_ALERT);
        updateDisplay();
    } else {
        m_display.onTransitionTimer();
    }
}

void DisplayWnd::onClose()
{
    stopTransitionTimer();
    stopAlertTimer();
    if (m_warmingUp)
        killTimer(kWarmUpTimerId);
    m_warmingUp = false;
    PKBaseWnd::onClose();
}

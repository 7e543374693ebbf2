// The root framework window: stored sizes and flags, its window peer, and the default hooks.
#include "pkbasewnd.h"

#include <algorithm>

#include <QApplication>
#include <QWidget>

#include <desktop/threadcheck.h>

#include "internal/windowpeer.h"
#include "pkrouting.h"

using namespace pk;

// A null window, or one that has no peer at this moment, gives a null widget. createWindow()
// refuses that for a WS_CHILD window and takes it as "no parent" for a top-level one.
PKParent::PKParent(const PKBaseWnd* window) noexcept : m_widget(window ? window->widget() : nullptr)
{
}

PKBaseWnd::PKBaseWnd() = default;

PKBaseWnd::~PKBaseWnd()
{
    // The derived parts of the object are already gone here, so overridden hooks can no longer be
    // reached. Detaching makes the peer forget this object, which matters when the widget itself
    // is only deleted later.
    destroyWindow();
}

// ---- virtual operations --------------------------------------------------------------------

void PKBaseWnd::getSize(int& cx, int& cy)
{
    assertOwningThread();
    cx = cy = 0;
    if (m_peer) {
        // frameGeometry() counts the title bar and borders of a top-level window; for a child it
        // equals the widget's own size.
        const QSize outer = m_peer->frameGeometry().size();
        cx = outer.width();
        cy = outer.height();
    }
}

CSize PKBaseWnd::getMinSize()
{
    return m_minSize;
}

void PKBaseWnd::setMinSize(const CSize& size)
{
    assertOwningThread();
    m_minSize = size;
    // Updates a window that already exists; without one the limit is just stored, and
    // createWindow() applies it.
    applyTrackingSizes();
}

CSize PKBaseWnd::getMaxSize()
{
    return m_maxSize;
}

void PKBaseWnd::setMaxSize(const CSize& size)
{
    assertOwningThread();
    m_maxSize = size;
    applyTrackingSizes();
}

CSize PKBaseWnd::getContentsSize()
{
    return m_size;
}

void PKBaseWnd::enable(bool enable)
{
    assertOwningThread();
    if (m_peer)
        m_peer->setEnabled(enable);
}

void PKBaseWnd::show()
{
    assertOwningThread();
    if (m_peer)
        m_peer->show();
}

void PKBaseWnd::hide()
{
    assertOwningThread();
    if (m_peer)
        m_peer->hide();
}

void PKBaseWnd::closeWindow()
{
    // Without a window no message is sent, so onClose() does not run.
    if (m_peer)
        sendMessage(WM_CLOSE);
}

bool PKBaseWnd::init()
{
    return true;
}

void PKBaseWnd::getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size)
{
    style = WS_CHILD | WS_VISIBLE;
    if (isFlagSet(kFlagVerticalScroll))
        style |= WS_VSCROLL;
    if (isFlagSet(kFlagHorizontalScroll))
        style |= WS_HSCROLL;
    exStyle = 0;
    size = m_size;
}

void PKBaseWnd::onPreCreate() {}

void PKBaseWnd::onClose()
{
    destroyWindow();
}

void PKBaseWnd::onCreate() {}

void PKBaseWnd::onEraseBackground(XDC&) {}

void PKBaseWnd::onDraw(XDC& dc)
{
    // Covers the client area only, so visible scroll bars are not painted over. The colour is
    // shared by every window that uses this default.
    const CRect client = clientRect();
    dc.FillRect(&client, m_defaultBgColor);
}

void PKBaseWnd::onSize(UINT, int, int) {}

bool PKBaseWnd::onSetCursor(UINT hitTest, UINT)
{
    if (hitTest != HTCLIENT)
        return false;
    setCursor(Qt::ArrowCursor);
    return true;
}

void PKBaseWnd::getPosition(int& x, int& y)
{
    assertOwningThread();
    x = y = 0;
    if (m_peer) {
        // For a top-level window, pos() is the outer corner on the screen.
        x = m_peer->pos().x();
        y = m_peer->pos().y();
    }
}

void PKBaseWnd::setPosition(int x, int y, bool redraw)
{
    assertOwningThread();
    if (!m_peer)
        return;
    // The stored size is a client size: with a scroll bar showing, the window is larger by
    // the bar, so that placing a window never shrinks its client area.
    const CSize outer = m_peer->windowSizeForClient(m_size);
    // With a stored size of 200 x 100 and a vertical bar 16 wide showing, this asks for 216 x 100.
    // The call is virtual, so an override of setPositionAndSize() sees these moves too.
    setPositionAndSize(x, y, outer.cx, outer.cy, redraw);
}

void PKBaseWnd::setSize(int cx, int cy, bool redraw)
{
    assertOwningThread();
    if (!m_peer)
        return;
    // Unlike setPosition(), this takes cx and cy as the size of the widget including its scroll
    // bars, and leaves the stored size alone.
    setPositionAndSize(m_peer->pos().x(), m_peer->pos().y(), cx, cy, redraw);
}

void PKBaseWnd::getPositionAndSize(int& x, int& y, int& cx, int& cy)
{
    getPosition(x, y);
    getSize(cx, cy);
}

void PKBaseWnd::setPositionAndSize(int x, int y, int cx, int cy, bool redraw)
{
    assertOwningThread();
    if (!m_peer)
        return;
    // The calls below can run hooks that destroy the window or replace it, so the local pointer
    // stays with the peer this move began on.
    WindowPeer* peer = m_peer;
    peer->move(x, y);
    peer->resize(std::max(0, cx), std::max(0, cy));
    // Qt holds back the resize of a hidden widget until it shows; the window hears of a new
    // size at once, as it did on the original platform.
    peer->routeClientSize();
    // Skips the repaint when onSize() has destroyed the window, even if it has made a new one
    // since.
    if (redraw && m_peer == peer)
        peer->update();
}

void PKBaseWnd::onCommand(int id)
{
    // Each default implementation hands the id one level up, until an override takes it or the
    // direct parent is no framework window.
    if (PKBaseWnd* parent = parentWindow())
        parent->onCommand(id);
}

void PKBaseWnd::onTimer(int) {}
void PKBaseWnd::onAppMessage(UINT, WPARAM, LPARAM) {}
void PKBaseWnd::onKey(int, int, int, int) {}
void PKBaseWnd::onChar(int, int) {}
void PKBaseWnd::onLeftMouseButton(int, CPoint) {}
void PKBaseWnd::onRightMouseButton(int, CPoint) {}
void PKBaseWnd::onMiddleMouseButton(int, CPoint) {}
void PKBaseWnd::onMouseMove(UINT, CPoint) {}
void PKBaseWnd::onMouseLeave() {}
void PKBaseWnd::onMouseWheel(UINT, int, CPoint) {}
void PKBaseWnd::onHScroll(int) {}
void PKBaseWnd::onVScroll(int) {}
void PKBaseWnd::onScrollUp() {}
void PKBaseWnd::onScrollDown() {}
void PKBaseWnd::onScrollLeft() {}
void PKBaseWnd::onScrollRight() {}
void PKBaseWnd::onScrollHome() {}
void PKBaseWnd::onScrollEnd() {}
void PKBaseWnd::onScrollPageUp() {}
void PKBaseWnd::onScrollPageDown() {}
void PKBaseWnd::onScrollPageHome() {}
void PKBaseWnd::onScrollPageEnd() {}
void PKBaseWnd::onScrollPageLeft() {}
void PKBaseWnd::onScrollPageRight() {}

LRESULT PKBaseWnd::onSentMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return routeMessage(*this, Message{message, wParam, lParam, false}).result;
}

// ---- stored sizes and flags ----------------------------------------------------------------

void PKBaseWnd::setInitialSize(const CSize& size)
{
    assertOwningThread();
    // Only stores the size: an open window keeps its own until setPosition() next uses this value.
    m_size = size;
}

CSize PKBaseWnd::size() const
{
    return m_size;
}

void PKBaseWnd::setFlag(int bit, bool on)
{
    assertOwningThread();
    m_flags.set(bit, on);
}

bool PKBaseWnd::isFlagSet(int bit) const
{
    return m_flags.isSet(bit);
}

// ---- the window ----------------------------------------------------------------------------

bool PKBaseWnd::createWindow(PKParent parent, const CRect& rect, DWORD style, DWORD)
{
    assertOwningThread();
    DESKTOP_ASSERT_UI_THREAD();
    const bool child = (style & WS_CHILD) != 0;
    // The thread is tested as well as asserted, so a call from the wrong thread returns false even
    // where assertions are compiled out.
    if (m_peer || !desktop::isUiThread() || (child && !parent.widget()))
        return false;
    Qt::WindowFlags flags = child ? Qt::Widget : Qt::Window;
    // WS_CAPTION is made of two bits, so the whole mask is compared: a style with WS_BORDER alone
    // still gives a frameless window.
    if (!child && (style & WS_CAPTION) != WS_CAPTION)
        flags |= Qt::FramelessWindowHint;
    auto* peer = new WindowPeer(*this, parent.widget(), flags);
    // Set before any message goes out, so that hooks run during creation already find their
    // window.
    m_peer = peer;
    if (style & WS_HSCROLL)
        peer->addScrollBar(SB_HORZ);
    if (style & WS_VSCROLL)
        peer->addScrollBar(SB_VERT);
    peer->move(rect.left, rect.top);
    // A reversed rectangle, say left 10 and right 5, has width -5 and becomes 0 wide.
    peer->resize(std::max(0, rect.Width()), std::max(0, rect.Height()));
    if (style & WS_DISABLED)
        peer->setEnabled(false);
    // For a top-level window this asks for the size limits before WM_CREATE, so getMinSize() and
    // getMaxSize() overrides must not depend on what onCreate() sets up.
    applyTrackingSizes();
    peer->route(Message{WM_CREATE, 0, 0});
    if (m_peer != peer)
        return false; // destroyed while being created
    // Forced, so that onSize() follows onCreate() even if the same client size was sent earlier.
    peer->routeClientSize(true);
    if (m_peer != peer)
        return false;
    if (style & WS_VISIBLE)
        peer->show();
    return true;
}

void PKBaseWnd::destroyWindow()
{
    assertOwningThread();
    WindowPeer* peer = m_peer;
    if (!peer)
        return;
    // Must come before the widget goes: Qt deletes child widgets with their parent, and the
    // objects of framework children have to lose their windows first. It also clears m_peer, hence
    // the local copy.
    peer->detachTree();
    if (WindowPeer::isDispatching()) {
        // An event of this window (or of one above or below it) is still being handed out:
        // the widget goes when control is back in the event loop.
        peer->hide();
        // Deletion waits for the event loop, so the hide() above is what takes the window off the
        // screen now.
        peer->deleteLater();
    } else {
        delete peer;
    }
}

bool PKBaseWnd::hasWindow() const
{
    return m_peer != nullptr;
}

QWidget* PKBaseWnd::widget() const
{
    return m_peer;
}

desktop::WindowId PKBaseWnd::windowId() const
{
    return m_peer ? m_peer->id() : desktop::WindowId::none;
}

PKBaseWnd* PKBaseWnd::parentWindow() const
{
    if (!m_peer)
        return nullptr;
    // Looks at the direct parent only, so a plain widget in between gives null. A top-level window
    // created over a framework window does get that window here.
    auto* parent = dynamic_cast<WindowPeer*>(m_peer->parentWidget());
    return parent ? parent->window() : nullptr;
}

void PKBaseWnd::getClientRect(CRect& rect) const
{
    rect = clientRect();
}

CRect PKBaseWnd::clientRect() const
{
    return m_peer ? m_peer->clientRect() : CRect();
}

bool PKBaseWnd::HasFocus() const
{
    assertOwningThread();
    if (!m_peer)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf() stops at window boundaries, so focus in a separate top-level window opened
    // over this one does not count.
    return focus && (focus == m_peer || m_peer->isAncestorOf(focus));
}

void PKBaseWnd::setFocus()
{
    assertOwningThread();
    if (m_peer)
        m_peer->setFocus(Qt::OtherFocusReason);
}

bool PKBaseWnd::isWindowVisible() const
{
    return m_peer && m_peer->isVisible();
}

void PKBaseWnd::trackMouseEvents(UINT flags, UINT)
{
    assertOwningThread();
    // Requests without TME_LEAVE are ignored, including TME_CANCEL alone.
    if (!m_peer || !(flags & TME_LEAVE))
        return;
    m_peer->setTrackLeave((flags & TME_CANCEL) == 0);
}

LRESULT PKBaseWnd::sendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    assertOwningThread();
    // A direct virtual call that does not ask for a window: messages are routed even when there is
    // none.
    return onSentMessage(message, wParam, lParam);
}

void PKBaseWnd::invalidate()
{
    assertOwningThread();
    if (m_peer)
        m_peer->update();
}

void PKBaseWnd::updateWindow()
{
    assertOwningThread();
    if (m_peer)
        m_peer->repaint();
}

void PKBaseWnd::setTimer(int id, UINT elapseMs)
{
    assertOwningThread();
    if (m_peer)
        m_peer->setTimer(id, elapseMs);
}

void PKBaseWnd::killTimer(int id)
{
    assertOwningThread();
    if (m_peer)
        m_peer->killTimer(id);
}

void PKBaseWnd::setCursor(Qt::CursorShape shape)
{
    assertOwningThread();
    if (m_peer)
        m_peer->setCursorShape(shape);
}

void PKBaseWnd::setCapture()
{
    assertOwningThread();
    // Qt lets only visible widgets grab the mouse.
    if (m_peer && m_peer->isVisible())
        m_peer->grabMouse();
}

void PKBaseWnd::releaseCapture()
{
    assertOwningThread();
    // Leaves the grab alone when another widget holds it.
    if (m_peer && QWidget::mouseGrabber() == m_peer)
        m_peer->releaseMouse();
}

bool PKBaseWnd::getScrollInfo(int bar, PKScrollInfo& info) const
{
    assertOwningThread();
    info = PKScrollInfo();
    return m_peer && m_peer->scrollInfo(bar, info);
}

void PKBaseWnd::setScrollInfo(int bar, const PKScrollInfo& info)
{
    assertOwningThread();
    if (m_peer)
        m_peer->setScrollInfo(bar, info);
}

void PKBaseWnd::applyTrackingSizes()
{
    // Users drag the borders of top-level windows only; a child keeps whatever size its
    // parent gives it, as on the original platform.
    if (!m_peer || !m_peer->isWindow())
        return;
    MinMaxInfo info;
    // QWIDGETSIZE_MAX is Qt's own value for "no limit", so a direction the handler leaves
    // untouched stays unlimited.
    info.maxTrackSize = CPoint(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The message carries the address of a local record, valid only during this call; the handler
    // must not keep it.
    m_peer->route(Message{WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)});
    // The handler runs hooks, which may have destroyed the window.
    if (!m_peer)
        return;
    m_peer->setMinimumSize(std::max(0, info.minTrackSize.x), std::max(0, info.minTrackSize.y));
    // Keeps both directions within what Qt accepts: -1 becomes 0, and anything above
    // QWIDGETSIZE_MAX is cut to it.
    m_peer->setMaximumSize(std::clamp(info.maxTrackSize.x, 0, QWIDGETSIZE_MAX),
                           std::clamp(info.maxTrackSize.y, 0, QWIDGETSIZE_MAX));
}

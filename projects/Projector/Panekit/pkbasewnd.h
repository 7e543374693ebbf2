/* PKBaseWnd, the root of the framework's windows: a plain object that may own a window. The
 * window is a small forwarding QWidget peer that the object makes when it creates its window
 * and deletes when it destroys it; the object itself lives on and may create a window again.
 * The peer turns Qt events into window messages and routeMessage() (pkrouting.h) turns those
 * into the hooks below, so programs override hooks instead of handling events.
 *
 * Threads: a framework window belongs to the thread that made the object; its window can only
 * be made on the UI thread. Every operation and hook runs on that thread (checked in debug
 * builds). Other threads get a window's id from its thread (windowId()) and post application
 * messages to it (desktop/appmessage.h); a post to a window that has gone is refused. */
#ifndef PANEKIT_PKBASEWND_H
#define PANEKIT_PKBASEWND_H

#include <cstddef>

#include <Qt>

#include <Trellis/xdc.h>
#include <desktop/appmessage.h>
#include <desktop/windowregistry.h>
#include <desktop/wintypes.h>
#include <vellrt/vlflags.h>
#include <vellrt/vlthreadowner.h>

#include <Panekit/pkmessages.h>

class QWidget;
class PKBaseWnd;

namespace pk {
class WindowPeer;
Routed routeMessage(PKBaseWnd& window, const Message& message);
} // namespace pk

/* The parent of a window being created: a framework window, a plain widget, or none. */
class PKParent {
public:
    PKParent(std::nullptr_t = nullptr) noexcept {}
    PKParent(QWidget* widget) noexcept : m_widget(widget) {}
    /* The framework window's own widget; none when it has no window. */
    PKParent(const PKBaseWnd* window) noexcept;

    QWidget* widget() const noexcept { return m_widget; }

private:
    QWidget* m_widget = nullptr;
};

/* The state of one of a window's scroll bars. Positions run from minimum to maximum - page:
 * maximum is the end of the range (the contents extent), so the bar shows only while the range
 * is longer than the page. */
struct PKScrollInfo {
    int minimum = 0;
    int maximum = 0;
    int page = 0;
    int position = 0;

    bool operator==(const PKScrollInfo&) const noexcept = default;
};

class PKBaseWnd : public desktop::AppMessageReceiver {
public:
    /* The colour the default onDraw fills with (0x00BBGGRR). Read on window threads. */
    static inline COLORREF m_defaultBgColor = RGB(255, 255, 255);

    PKBaseWnd();
    /* Destroys the window when there is one. */
    ~PKBaseWnd() override;

    PKBaseWnd(const PKBaseWnd&) = delete;
    PKBaseWnd& operator=(const PKBaseWnd&) = delete;

    // ---- virtual operations ------------------------------------------------------------------
    /* The window's current outer size; 0 x 0 without a window. */
    virtual void getSize(int& cx, int& cy);
    virtual CSize getMinSize();
    virtual void setMinSize(const CSize& size);
    /* 0 in one direction: no limit in that direction. */
    virtual CSize getMaxSize();
    virtual void setMaxSize(const CSize& size);
    /* The stored size; scrolling windows return their contents size. */
    virtual CSize getContentsSize();
    virtual void enable(bool enable);
    virtual void show();
    virtual void hide();
    /* Sends WM_CLOSE: onClose decides (the default destroys the window). */
    virtual void closeWindow();
    virtual bool init();
    /* WS_CHILD | WS_VISIBLE, plus WS_VSCROLL and WS_HSCROLL for the scroll flags; the stored
     * size. */
    virtual void getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size);
    virtual void onPreCreate();
    /* Destroys the window. */
    virtual void onClose();
    virtual void onCreate();
    virtual void onEraseBackground(XDC& dc);
    /* Fills the client area with m_defaultBgColor. */
    virtual void onDraw(XDC& dc);
    virtual void onSize(UINT type, int cx, int cy);
    /* In the client area: the arrow cursor, true. */
    virtual bool onSetCursor(UINT hitTest, UINT message);
    /* The top-left corner in the parent's client coordinates (screen coordinates for a
     * top-level window). */
    virtual void getPosition(int& x, int& y);
    /* Moves the window to (x, y) with the stored size as its client size. */
    virtual void setPosition(int x, int y, bool redraw);
    virtual void setSize(int cx, int cy, bool redraw);
    virtual void getPositionAndSize(int& x, int& y, int& cx, int& cy);
    virtual void setPositionAndSize(int x, int y, int cx, int cy, bool redraw);
    /* Passes the command to the parent when the parent is a framework window. */
    virtual void onCommand(int id);
    virtual void onTimer(int timerId);
    /* A posted application message (0x8000-0xBFFF). */
    void onAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    /* down 1 press, 0 release; key is a virtual-key code; flags as KF_*. */
    virtual void onKey(int down, int key, int repeat, int flags);
    virtual void onChar(int character, int repeat);
    /* action 0 released, 1 pressed, 2 double click; client coordinates. */
    virtual void onLeftMouseButton(int action, CPoint point);
    virtual void onRightMouseButton(int action, CPoint point);
    virtual void onMiddleMouseButton(int action, CPoint point);
    virtual void onMouseMove(UINT keyFlags, CPoint point);
    /* Only after trackMouseEvents(TME_LEAVE, ...). */
    virtual void onMouseLeave();
    /* delta: 120 per notch, positive away from the user; client coordinates. */
    virtual void onMouseWheel(UINT keyFlags, int delta, CPoint point);
    virtual void onHScroll(int position);
    virtual void onVScroll(int position);
    virtual void onScrollUp();
    virtual void onScrollDown();
    virtual void onScrollLeft();
    virtual void onScrollRight();
    virtual void onScrollHome();
    virtual void onScrollEnd();
    virtual void onScrollPageUp();
    virtual void onScrollPageDown();
    virtual void onScrollPageHome();
    virtual void onScrollPageEnd();
    virtual void onScrollPageLeft();
    virtual void onScrollPageRight();

    /* The window's message map for messages sent to it (sendMessage, or a worker's
     * synchronous hand-over): routes them like every other message. A class that handles
     * messages of its own overrides this and passes the others on. */
    LRESULT onSentMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- stored sizes and flags --------------------------------------------------------------
    void setInitialSize(const CSize& size);
    void setInitialSize(int cx, int cy) { setInitialSize(CSize(cx, cy)); }
    CSize size() const;
    CSize getSize() const { return size(); }
    CSize getInitialSize() const { return size(); }
    /* Both call the virtual setter. A class that overrides it keeps these visible with
     * "using PKBaseWnd::setMinSize;". */
    void setMinSize(int cx, int cy) { setMinSize(CSize(cx, cy)); }
    void setMaxSize(int cx, int cy) { setMaxSize(CSize(cx, cy)); }
    /* Bit numbers: pk::kFlagHorizontalScroll, kFlagVerticalScroll, kFlagHideOnClose. */
    void setFlag(int bit, bool on);
    bool isFlagSet(int bit) const;

    // ---- the window ----------------------------------------------------------------------------
    /* Makes the window: a child of parent with WS_CHILD (rect in the parent's client
     * coordinates), else a top-level window over parent (rect on the screen; no caption
     * without WS_CAPTION). Calls onCreate, then onSize with the first client size, and shows
     * the window with WS_VISIBLE. False when the object already has a window or the parent
     * cannot hold one. The UI thread. */
    bool createWindow(PKParent parent, const CRect& rect, DWORD style, DWORD exStyle = 0);
    /* Destroys the window (its framework children lose theirs); the object stays. */
    void destroyWindow();
    bool hasWindow() const;
    /* The window's widget; null without a window. */
    QWidget* widget() const;
    /* The window's id for other threads; none without a window. */
    desktop::WindowId windowId() const;
    /* The parent window when it is a framework window; null otherwise. */
    PKBaseWnd* parentWindow() const;

    /* The client area: the window without its visible scroll bars; empty without a window. */
    void getClientRect(CRect& rect) const;
    CRect clientRect() const;
    /* True when the keyboard focus lies within this window: on it or on one of its
     * descendants. */
    bool HasFocus() const;
    void setFocus();
    bool isWindowVisible() const;
    /* Asks for onMouseLeave when the pointer leaves (TME_LEAVE) or cancels that
     * (TME_CANCEL | TME_LEAVE); the request ends with the first leave. Hover is not reported. */
    void trackMouseEvents(UINT flags, UINT hoverTimeMs);
    /* Routes a message to this window now and returns its result (onSentMessage). */
    LRESULT sendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    /* Repaints the whole client area soon; every paint erases first. */
    void invalidate();
    /* Paints what is invalid now. */
    void updateWindow();
    /* onTimer(id) every elapseMs until killTimer(id); setting an id again restarts it. */
    void setTimer(int id, UINT elapseMs);
    void killTimer(int id);
    /* The cursor shown over the client area (call from onSetCursor). */
    void setCursor(Qt::CursorShape shape);
    /* Sends every mouse event to this window until releaseCapture(). */
    void setCapture();
    void releaseCapture();
    /* The state of a scroll bar (pk::SB_HORZ or SB_VERT); false and a cleared record when the
     * window has none. */
    bool getScrollInfo(int bar, PKScrollInfo& info) const;
    /* Sets a scroll bar, making it when the window has none. The bar shows only while its
     * range is longer than its page; a bar that comes or goes changes the client size, which
     * reaches onSize at once. */
    void setScrollInfo(int bar, const PKScrollInfo& info);

protected:
    /* For derived classes' entry points: debug builds check the calling thread. */
    void assertOwningThread() const { VL_ASSERT_OWNING_THREAD(m_thread); }

private:
    friend class pk::WindowPeer;
    friend pk::Routed pk::routeMessage(PKBaseWnd& window, const pk::Message& message);

    /* The size limits of a top-level window, from getMinSize and getMaxSize. */
    void applyTrackingSizes();

    vell::VLThreadOwner m_thread;
    vell::VLFlags m_flags;
    CSize m_size;
    CSize m_minSize;
    CSize m_maxSize;
    pk::WindowPeer* m_peer = nullptr;
};

#endif

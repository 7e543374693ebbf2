/* The forwarding widget of a framework window: it holds the window's registration, turns Qt
 * events into window messages for routeMessage(), keeps the window's scroll bars and timers,
 * and tells its object when Qt deletes it. A peer whose object has destroyed the window is
 * "detached": a plain hidden widget that waits to be deleted. The UI thread only. */
#ifndef PANEKIT_INTERNAL_WINDOWPEER_H
#define PANEKIT_INTERNAL_WINDOWPEER_H

#include <map>

#include <QWidget>

#include <desktop/windowregistry.h>

#include <Panekit/pkbasewnd.h>

class QScrollBar;

namespace pk {

class WindowPeer : public QWidget {
public:
    WindowPeer(PKBaseWnd& window, QWidget* parent, Qt::WindowFlags flags);
    /* Tells the object (when still attached) that it has no window any more. */
    ~WindowPeer() override;

    WindowPeer(const WindowPeer&) = delete;
    WindowPeer& operator=(const WindowPeer&) = delete;

    /* The object; null once detached. */
    PKBaseWnd* window() const noexcept { return m_window; }
    desktop::WindowId id() const noexcept { return m_registration.id(); }

    /* Detaches this peer and every framework peer below it: each leaves the registry, stops
     * its timers and forgets its object, whose window is gone from now on. */
    void detachTree();
    /* True while some peer of this thread is handing an event to its object: a peer must not
     * be deleted then, since the event's sender may still use it. */
    static bool isDispatching() noexcept;

    /* Routes a message to the object; nothing when detached. */
    Routed route(const Message& message);
    /* The client area: the widget without its visible scroll bars. */
    CRect clientRect() const;
    /* The widget size that gives a client area of this size with the scroll bars shown now. */
    CSize windowSizeForClient(CSize client) const;
    /* Sends WM_SIZE when the client size differs from the last one sent (or always). */
    void routeClientSize(bool always = false);

    bool scrollInfo(int bar, PKScrollInfo& info) const;
    void setScrollInfo(int bar, const PKScrollInfo& info);
    /* Makes a bar (hidden, empty) as a scroll style at creation asks. */
    void addScrollBar(int bar);

    void setTimer(int id, UINT elapseMs);
    void killTimer(int id);
    void setTrackLeave(bool on) noexcept { m_trackLeave = on; }
    void setCursorShape(Qt::CursorShape shape);

protected:
    bool event(QEvent* event) override;

private:
    struct Bar {
        QScrollBar* widget = nullptr; // a child of the peer; null until the window has the bar
        PKScrollInfo info;
        bool shown = false;
    };

    void detach();
    void paint(QEvent* event);
    void windowStateChanged(QEvent* event);
    void scrollBarAction(int bar, int action);
    void layoutScrollBars();
    int scrollBarExtent() const;

    PKBaseWnd* m_window;
    desktop::WindowRegistration m_registration;
    Bar m_bars[2];
    std::map<int, int> m_timerIds;   // caller's id -> Qt's id
    std::map<int, int> m_timerNames; // Qt's id -> caller's id
    CSize m_lastClientSize{-1, -1};
    int m_sizeDepth = 0;
    bool m_trackLeave = false;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
};

/* While alive, the peers of this thread count as dispatching an event. */
class DispatchScope {
public:
    DispatchScope() noexcept;
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

/* Makes sure that application messages posted to a plain widget inside a framework window
 * reach the nearest framework window above it. The UI thread. */
void forwardAppMessagesOfPlainWidgets();

} // namespace pk

#endif

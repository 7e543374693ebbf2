/* DisplayWnd: the base of the projector programs' output window. A framework window: a plain
 * object that owns a borderless QWidget peer while its window exists and can outlive it. It
 * owns a Display whose status is the window's DisplayStatus, paints it into the client area,
 * gives it the client size, runs the fade timer (id 1) and the alert timer (id 2) and shows
 * the display's name and size in its title.
 *
 * The peer only forwards: paint, size, timer and close events become the hooks onPaint,
 * onSize, onTimer and onClose (public, so they can be driven without a widget), and
 * application messages go to onAppMessage. Posting to the window goes through its WindowId
 * (desktop/windowregistry.h), so a message to a window that has gone is dropped safely.
 *
 * Threads: the window's thread (the GUI thread) only. */
#ifndef BEAMCOREUI_DISPLAYWND_H
#define BEAMCOREUI_DISPLAYWND_H

#include <QBasicTimer>
#include <QPointer>
#include <QString>

#include <BeamcoreUi/display.h>
#include <desktop/appmessage.h>
#include <desktop/windowregistry.h>

class QPainter;
class QWidget;

class DisplayWnd : public DisplayOwner, public desktop::AppMessageReceiver {
public:
    static constexpr int kTransitionTimerId = 1;
    static constexpr int kAlertTimerId = 2;

    DisplayWnd();
    ~DisplayWnd() override;
    DisplayWnd(const DisplayWnd&) = delete;
    DisplayWnd& operator=(const DisplayWnd&) = delete;

    // Makes the borderless peer (a top-level window when parent is null); false when the
    // window exists already.
    bool create(QWidget* parent = nullptr);
    // Deletes the peer; the object stays.
    void destroyWindow();
    QWidget* peer() const noexcept { return m_peer; }
    // The window's id while it exists, else none.
    desktop::WindowId windowId() const noexcept;

    Display& display() noexcept { return m_display; }
    DisplayStatus& displayStatus() noexcept { return m_display.status(); }
    bool frozen() const noexcept { return m_display.frozen(); }
    bool black() const noexcept { return m_display.black(); }

    // While set (a video covers the output), painting and erasing are skipped.
    void setPaintSuppressed(bool suppressed) noexcept { m_paintSuppressed = suppressed; }
    bool paintSuppressed() const noexcept { return m_paintSuppressed; }

    void startTransitionTimer(int intervalMs) override;
    void stopTransitionTimer() override;
    void invalidate() override;
    // Starts the alert timer; a running one starts again from now, so every alert is shown
    // for its own time.
    void startAlertTimer(int durationMs);
    void stopAlertTimer();
    bool transitionTimerRunning() const noexcept { return m_transitionIntervalMs > 0; }
    bool alertTimerRunning() const noexcept { return m_alertMs > 0; }

    // The display's update, a repaint, and the title.
    void updateDisplay();
    // The status name, or "Projector" when it is empty, then " (W x H)".
    QString title() const;

    // Hooks of the peer's events (callable without a widget).
    virtual void onPaint(QPainter& painter, const CRect& client);
    virtual void onSize(int width, int height);
    virtual void onTimer(int id);
    virtual void onClose();
    // Application messages: none by default.
    void onAppMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    class Peer;

    Display m_display{this};
    QPointer<QWidget> m_peer; // a Peer
    QBasicTimer m_transitionTimer;
    QBasicTimer m_alertTimer;
    int m_transitionIntervalMs = 0;
    int m_alertMs = 0;
    bool m_paintSuppressed = false;
};

#endif

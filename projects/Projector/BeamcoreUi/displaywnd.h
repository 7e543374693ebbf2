/* DisplayWnd: the base of the projector programs' output window, a borderless framework window
 * (PKBaseWnd). It owns a Display whose status is the window's DisplayStatus, paints it into the
 * client area, gives it the client size, runs the fade timer (id 1), the alert timer (id 2) and,
 * while the event loop is idle, the display's font warm-up (id 3), and shows the display's name (or its own) and size in its title. The object lives on when its
 * window is destroyed and can make it again.
 *
 * Threads: the window's thread (the UI thread) only; other threads post to windowId(). */
#ifndef BEAMCOREUI_DISPLAYWND_H
#define BEAMCOREUI_DISPLAYWND_H

#include <QString>

#include <BeamcoreUi/display.h>
#include <Panekit/pkbasewnd.h>

class DisplayWnd : public PKBaseWnd, public DisplayOwner {
public:
    static constexpr int kTransitionTimerId = 1;
    static constexpr int kAlertTimerId = 2;
    // Runs the display's warm-up a step at a time while the window has nothing else to do.
    static constexpr int kWarmUpTimerId = 3;

    DisplayWnd();
    ~DisplayWnd() override;

    // Makes the window: borderless, at rect (on the screen for a top-level window), shown when
    // visible. False when the window exists already.
    bool create(PKParent parent, const CRect& rect, bool visible = true);

    Display& display() noexcept { return m_display; }
    DisplayStatus& displayStatus() noexcept { return m_display.status(); }
    bool frozen() const noexcept { return m_display.frozen(); }
    bool black() const noexcept { return m_display.black(); }

    // While set (a video covers the output), painting and erasing are skipped.
    void setPaintSuppressed(bool suppressed) noexcept { m_paintSuppressed = suppressed; }
    bool paintSuppressed() const noexcept { return m_paintSuppressed; }

    // Starts timer 1 unless it runs.
    void startTransitionTimer(int intervalMs) override;
    void stopTransitionTimer() override;
    void invalidate() override { PKBaseWnd::invalidate(); }
    // Starts the alert timer; a running one starts again from now, so every alert is shown
    // for its own time.
    void startAlertTimer(int durationMs);
    void stopAlertTimer();
    bool transitionTimerRunning() const noexcept { return m_transitionTimerId != 0; }
    bool alertTimerRunning() const noexcept { return m_alertTimerId != 0; }

    // The display's update, a repaint, and the title.
    void updateDisplay();
    // The status name, or the window's own name when it is empty, then " (W x H)".
    QString title() const;
    // The name the title shows while the status has none ("Projector" unless set): a program
    // with several output windows on one desktop names each after its instance.
    void setOwnName(const QString& name) { m_ownName = name; }

    // No border, whatever the caller asked for.
    void getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size) override;
    void onEraseBackground(XDC& dc) override;
    void onDraw(XDC& dc) override;
    void onSize(UINT type, int cx, int cy) override;
    void onTimer(int timerId) override;
    // Both timers stop, then the window is destroyed.
    void onClose() override;

private:
    void startWarmUp();

    Display m_display{this};
    int m_transitionTimerId = 0;
    int m_alertTimerId = 0;
    bool m_warmingUp = false;
    bool m_paintSuppressed = false;
    QString m_ownName = QStringLiteral("Projector");
};

#endif

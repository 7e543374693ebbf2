/* Display: the renderer of an output window. It keeps the picture the window shows apart from
 * the freshly rendered back buffer and cross-fades from the old picture to the new one in
 * ticks of 20 ms, driven by its owner's transition timer.
 *
 * Fade: for a duration D the old picture's opacity starts at 255 - step and falls by
 * step = 20 * 255 / D (at least 1.0) per tick; the tick at which it is 0 or less draws the new
 * picture alone and stops the timer. A duration of 0 or less shows the new picture at once.
 * A one-shot transition (setNextTransition) applies to the next change of content only; a
 * change of size is never faded and leaves it for that change.
 *
 * The shown picture and the back buffer are two frames of their own, kept from change to
 * change: a change at once renders into the back buffer and the two trade places, so the back
 * buffer then holds the picture shown before; nothing is copied or allocated. A fade keeps the
 * back buffer as rendered until its last tick.
 *
 * Threads: the owner window's thread. */
#ifndef BEAMCOREUI_DISPLAY_H
#define BEAMCOREUI_DISPLAY_H

#include <BeamcoreUi/projectordisplay.h>

/* What the display asks of the window that shows it. */
class DisplayOwner {
public:
    virtual ~DisplayOwner() = default;
    // Starts the transition timer with that interval unless it runs.
    virtual void startTransitionTimer(int intervalMs) = 0;
    virtual void stopTransitionTimer() = 0;
    // The window must be painted again.
    virtual void invalidate() = 0;
};

class Display : public ProjectorDisplay {
public:
    static constexpr double kTickMs = 20.0;

    explicit Display(DisplayOwner* owner) noexcept : m_owner(owner) {}

    // As ProjectorDisplay::setSize; the new size is shown at once.
    void setSize(int width, int height) override;
    // Renders and hands the new picture to the window, at once or by a fade.
    void update() override;
    // The shown picture scaled into rect; black without one or while inactive.
    void draw(XDC& dc, const CRect& rect) override;
    // One fade tick.
    virtual void onTransitionTimer();
    // The next update uses this transition once (a type below 0 cancels it).
    virtual void setNextTransition(int type, int durationMs);

    const MXImage& shownPicture() const noexcept { return m_shown; }
    double oldAlpha() const noexcept { return m_oldAlpha; }
    double fadeStep() const noexcept { return m_fadeStep; }
    bool fading() const noexcept { return m_fading; }

private:
    void showRendered();
    void showAtOnce();

    DisplayOwner* m_owner;
    MXImage m_shown;
    MXImage m_old;
    double m_oldAlpha = 0.0;
    double m_fadeStep = 0.0;
    double m_tickMs = kTickMs;
    DisplayTransition m_nextTransition{-1, 0};
    bool m_resizing = false;
    bool m_fading = false;
};

#endif

/* BeatWnd: the metronome window. It shows the tempo ("%d bpm", or "No Beat") and one LED per
 * beat of the bar, the first green and the others red, the current one lit; a click taps the
 * tempo and tells the notify window (0x8006, wParam the tempo). Its BeatManager times the
 * beats on a thread of its own and posts each one to the window, so the beat index is read and
 * written on the window's thread alone, and the thread is stopped and joined before the window
 * goes. Window thread only. */
#ifndef STANZAVIEW_BEATWND_H
#define STANZAVIEW_BEATWND_H

#include <Stanzaview/beatmanager.h>

#include <Panekit/pkchildwnd.h>
#include <Trellis/cachedimage.h>
#include <Trellis/gfont.h>
#include <desktop/windowregistry.h>

#include <array>
#include <vector>

namespace stanzaview {

/* LEDs per row and rows for a bar of beats (2 to 16); 0 by 0 for any other count. */
struct BeatLedLayout {
    int perRow = 0;
    int rows = 0;
};
BeatLedLayout beatLedLayout(int beats) noexcept;

/* Where the LEDs of a bar of beats go in area: rows of beatLedLayout, 2 pixels apart and
 * centred, each as large as the LED image (ledSize) but shrunk, keeping its shape, until they
 * all fit. Empty when nothing fits or the count has no layout. */
std::vector<CRect> beatLedRects(int beats, CSize ledSize, const CRect& area);

/* The message the metronome posts to its notify window after a tap; wParam the tempo. */
inline constexpr UINT kBeatTappedMessage = 0x8006;

class BeatWnd : public PKChildWnd {
public:
    /* The message the manager's thread posts to the window for each beat. */
    static constexpr UINT kBeatDueMessage = 0x8106;

    /* A fixed size; font from the registry values "BeatButtonFontName" (default "Arial") and
     * "BeatButtonFontSize" in tenths of a point (default 80), white; the four LED images from
     * the program's resource files through the image cache. clock: not owned, null for the
     * system's monotonic clock. */
    BeatWnd(int width, int height, DWORD backgroundColor, const BeatClock* clock = nullptr);
    ~BeatWnd() override;

    /* The window to tell about tapped tempos, and whether to. */
    void setNotifyWnd(desktop::WindowId window, bool on);
    void setNotifyWnd(const PKBaseWnd* window, bool on);

    /* Restarts the beat: the first beat of the bar is current at once. */
    void setTimeSignature(int bpm, int beats);
    /* The next beat of the bar (back to the first after the last); repaints. */
    void processBeat();
    int bpm() const { return m_manager.bpm(); }
    int beats() const noexcept { return m_beats; }
    void beats(int count) noexcept { m_beats = count; }
    int currentBeat() const noexcept { return m_currentBeat; }
    BeatManager& manager() noexcept { return m_manager; }
    const GFont& font() const noexcept { return m_font; }
    /* "%d bpm", or "No Beat" without a tempo. */
    vell::VLString tempoText() const;

    /* Starts the manager's thread, which posts the beats here. */
    void onCreate() override;
    /* Stops and joins the thread, then closes. */
    void onClose() override;
    void onDraw(XDC& dc) override;
    /* A press or double click taps the tempo. */
    void onLeftMouseButton(int action, CPoint point) override;
    void onAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    /* After the manager restarted the beat: its bar, and the first beat current. */
    void beatRestarted();

    GFont m_font;
    DWORD m_backgroundColor;
    vell::VLString m_fontFace;
    BeatManager m_manager;
    desktop::WindowId m_notifyWnd{};
    bool m_notify = false;
    // green on, green off, red on, red off
    std::array<CachedImageRef, 4> m_leds;
    int m_beats = 4;
    int m_currentBeat = -1;
    CSize m_ledSize;
};

} // namespace stanzaview

#endif

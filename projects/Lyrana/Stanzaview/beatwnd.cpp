// The metronome window: tempo text, beat LEDs and tapping.
#include "beatwnd.h"

#include <Cantica/songconfig.h>
#include <Trellis/xmemdc.h>
#include <desktop/appmessage.h>

#include <algorithm>

namespace stanzaview {

namespace {

// Shows the tempo and a row or block of LEDs, and lets clicks set the tempo. Beats come from the
// manager's thread as posted messages; onAppMessage hands them to processBeat, which moves the
// current index on the window's thread. Taps and setTimeSignature change the manager first and
// then call beatRestarted to copy its state back. onDraw only reads that state, taking LED places
// from beatLedRects. The LED file order here must match the index arithmetic in onDraw: on before
// off, green before red.
const char* const kLedFiles[4] = {"beat-led-green-on.png", "beat-led-green-off.png", "beat-led-red-on.png",
                                  "beat-led-red-off.png"};

} // namespace

BeatLedLayout beatLedLayout(int beats) noexcept
{
    // Indexed by beats - 2. Each entry has at least as many places as beats, so some bars leave
    // the last row short: 7 beats get 4 by 2 with one place empty.
    static constexpr BeatLedLayout kLayouts[] = {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {3, 2}, {4, 2}, {4, 2}, {5, 2},
                                                 {5, 2}, {4, 3}, {4, 3}, {5, 3}, {5, 3}, {4, 4}, {4, 4}};
    if (beats < 2 || beats > 16)
        return {};
    return kLayouts[beats - 2];
}

// Takes the gaps off the area, divides the rest among the LEDs and scales by the tighter limit,
// never above full size. With 7 beats, a 32x32 image and a 100x50 area at 0,0, the limits are (100
// - 6) / 4 = 23 and (50 - 2) / 2 = 24, so each LED is 23x23. A row is then 98 wide and starts at x
// = 1. Centring is horizontal only; rows start at the top of the area.
std::vector<CRect> beatLedRects(int beats, CSize ledSize, const CRect& area)
{
    constexpr int kGap = 2;
    const BeatLedLayout layout = beatLedLayout(beats);
    if (layout.perRow == 0 || ledSize.cx <= 0 || ledSize.cy <= 0)
        return {};
    const int widthLimit = (int(area.Width()) - (layout.perRow - 1) * kGap) / layout.perRow;
    const int heightLimit = (int(area.Height()) - (layout.rows - 1) * kGap) / layout.rows;
    double scale = 1.0;
    scale = std::min(scale, double(widthLimit) / ledSize.cx);
    scale = std::min(scale, double(heightLimit) / ledSize.cy);
    const int width = int(ledSize.cx * scale);
    const int height = int(ledSize.cy * scale);
    // An area too small for the gaps gives a zero or negative limit, which ends here as no places
    // at all.
    if (width < 1 || height < 1)
        return {};
    const int rowWidth = layout.perRow * width + (layout.perRow - 1) * kGap;
    const int left = int(area.left) + (int(area.Width()) - rowWidth) / 2;
    std::vector<CRect> places;
    places.reserve(size_t(beats));
    for (int i = 0; i < beats; ++i) {
        const int x = left + (i % layout.perRow) * (width + kGap);
        const int y = int(area.top) + (i / layout.perRow) * (height + kGap);
        places.emplace_back(x, y, x + width, y + height);
    }
    return places;
}

BeatWnd::BeatWnd(int width, int height, DWORD backgroundColor, const BeatClock* clock)
    : m_backgroundColor(backgroundColor), m_manager(clock)
{
    setInitialSize(width, height);
    setMinSize(width, height);
    setMaxSize(width, height);
    m_fontFace = cantica::theAppConfig().getRegistryString("", "BeatButtonFontName", "Arial");
    const int tenths = cantica::theAppConfig().getRegistryInteger("", "BeatButtonFontSize", 80);
    m_font = GFont(m_fontFace, tenths / 10.0, 0, RGB(255, 255, 255));
    for (size_t i = 0; i < m_leds.size(); ++i)
        m_leds[i] = theImageMgr.findOrCreate(cantica::theAppConfig().getResourceFile(kLedFiles[i]));
    if (m_leds[0] && m_leds[0]->isLoaded())
        m_ledSize = m_leds[0]->size();
}

BeatWnd::~BeatWnd()
{
    // The thread posts to this window: it ends before anything of the window goes.
    m_manager.stop(true);
}

void BeatWnd::setNotifyWnd(desktop::WindowId window, bool on)
{
    assertOwningThread();
    m_notifyWnd = window;
    m_notify = on;
}

// A null window becomes WindowId::none, which the click handler tests before posting.
void BeatWnd::setNotifyWnd(const PKBaseWnd* window, bool on)
{
    assertOwningThread();
    setNotifyWnd(window ? window->windowId() : desktop::WindowId::none, on);
}

void BeatWnd::beatRestarted()
{
    m_beats = m_manager.beats();
    // -1 means no beat is current, so no LED is lit until a tempo exists.
    m_currentBeat = m_manager.bpm() > 0 ? 0 : -1;
    invalidate();
}

void BeatWnd::setTimeSignature(int bpm, int beats)
{
    assertOwningThread();
    m_currentBeat = -1;
    m_manager.setTimeSignature(bpm, beats);
    beatRestarted();
}

void BeatWnd::processBeat()
{
    assertOwningThread();
    // From -1 this gives the first beat, and in a bar of 4 index 3 wraps to 0. Testing with >=
    // also catches an index left too high after beats(int) lowered the count.
    if (++m_currentBeat >= m_beats)
        m_currentBeat = 0;
    invalidate();
}

vell::VLString BeatWnd::tempoText() const
{
    const int tempo = bpm();
    return tempo > 0 ? vell::VLString::format("%d bpm", tempo) : vell::VLString("No Beat");
}

void BeatWnd::onCreate()
{
    PKChildWnd::onCreate();
    const desktop::WindowId self = windowId();
    // The listener runs on the manager's thread, so it captures the window id by value and never
    // touches this object. It is set before start, so no beat finds it missing.
    m_manager.setBeatListener([self] { desktop::postAppMessage(self, kBeatDueMessage, 0, 0); });
    m_manager.start();
}

void BeatWnd::onClose()
{
    m_manager.stop(true);
    PKChildWnd::onClose();
}

void BeatWnd::onAppMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kBeatDueMessage) {
        // A beat posted before the beat stopped may still arrive: only a running beat counts.
        if (m_manager.bpm() > 0)
            processBeat();
        return;
    }
    PKChildWnd::onAppMessage(message, wParam, lParam);
}

void BeatWnd::onLeftMouseButton(int action, CPoint point)
{
    // The second press of a quick pair arrives as a double click, so both actions must count or
    // fast tapping would lose beats.
    if (action == 1 || action == 2) {
        m_manager.processClick();
        beatRestarted();
        if (m_notify && m_notifyWnd != desktop::WindowId::none)
            desktop::postAppMessage(m_notifyWnd, kBeatTappedMessage, WPARAM(bpm()), 0);
    }
    PKChildWnd::onLeftMouseButton(action, point);
}

void BeatWnd::onDraw(XDC& dc)
{
    XMemDC buffer(dc);
    const CRect client = clientRect();
    buffer.FillRect(&client, m_backgroundColor);
    const vell::VLString text = tempoText();
    m_font.select(buffer);
    const CSize textSize = buffer.getTextExtent(text, client.Width(), XDC_NOWRAP);
    CRect textBox(client.left, client.top, client.right, client.top + textSize.cy);
    buffer.drawText(text, textBox, XDC_CENTER | XDC_NOWRAP);

    if (bpm() <= 0)
        return;
    // The LEDs shrink to the window, which may be narrower than a row of full-size images.
    const CRect below(client.left + 1, textBox.bottom + 2, client.right - 1, client.bottom - 1);
    const std::vector<CRect> places = beatLedRects(m_beats, m_ledSize, below);
    for (size_t i = 0; i < places.size(); ++i) {
        // Picks 0 or 1 for the green pair and 2 or 3 for the red one. With beat index 2 current,
        // LED 0 uses image 1 (green off) and LED 2 uses image 2 (red on).
        const size_t image = (i == 0 ? 0 : 2) + (int(i) == m_currentBeat ? 0 : 1);
        if (m_leds[image])
            m_leds[image]->draw(buffer, places[i], 0);
    }
}

} // namespace stanzaview

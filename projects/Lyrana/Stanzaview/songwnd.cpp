// The song window: a song fitted to the window, and the fading highlight.
#include "songwnd.h"

#include <Trellis/xmemdc.h>
#include <desktop/dc.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace stanzaview {

// Shows a song in two stages: refresh() builds m_display from the song and lays it out, and
// onDraw() only renders that result. A resize repeats the layout alone. highlightBlock() hands the
// display a colour and a step count and starts a timer, whose ticks each fade one step until the
// display reports the end.
SongWnd::SongWnd(int width, int height)
{
    setInitialSize(width, height);
    setMinSize(100, 100);
}

SongWnd::~SongWnd() = default;

int SongWnd::fadeSteps(double fadeSeconds) noexcept
{
    // The division is cut to a whole number: 3 s gives 30 steps, while 0.05 s would give 0 and is
    // raised to 1.
    return std::max(1, int(fadeSeconds * 1000 / kFadeStepMs));
}

void SongWnd::setSong(const cantica::Song* song, int block)
{
    assertOwningThread();
    m_song = song;
    m_block = block;
    refresh();
}

void SongWnd::showSongBlock(int block)
{
    assertOwningThread();
    m_block = block;
    refresh();
}

void SongWnd::layoutForClient()
{
    // Text is measured as the window's screen shows it: on an image of the window's resolution.
    const int dpi = widget() ? widget()->logicalDpiX() : 96;
    // One pixel is enough, as the image only lends its resolution for measuring and is never
    // shown.
    QImage surface = desktop::newImage(QSize(1, 1), dpi);
    QPainter painter(&surface);
    CDC dc(&painter);
    XDC xdc(&dc);
    m_display.layout(m_profile, &m_settings, xdc, clientRect());
}

void SongWnd::refresh()
{
    assertOwningThread();
    if (m_song && m_profile) {
        m_display.build(m_song, m_block);
        layoutForClient();
    }
    invalidate();
}

void SongWnd::onSize(UINT type, int cx, int cy)
{
    PKChildWnd::onSize(type, cx, cy);
    if (m_song && m_profile)
        layoutForClient();
}

void SongWnd::onDraw(XDC& dc)
{
    XMemDC buffer(dc);
    const CRect client = clientRect();
    buffer.FillRect(&client, m_profile ? m_profile->pageBackgroundColor() : RGB(255, 255, 255));
    if (m_song && m_profile)
        m_display.render(buffer);
}

void SongWnd::stopFade()
{
    // An id of 0 means no timer runs, so stopping twice does no harm.
    if (m_fadeTimer != 0) {
        killTimer(m_fadeTimer);
        m_fadeTimer = 0;
    }
}

void SongWnd::highlightBlock(int block, int sequenceIndex)
{
    assertOwningThread();
    stopFade();
    const DWORD color = m_profile ? m_profile->highlightBackgroundColor() : kDefaultHighlightColor;
    const double seconds = m_profile ? m_profile->highlightFadeTime() : kDefaultFadeSeconds;
    m_display.highlightBlock(block, color, fadeSteps(seconds), sequenceIndex);
    m_fadeTimer = kFadeTimerId;
    setTimer(m_fadeTimer, kFadeStepMs);
    invalidate();
}

void SongWnd::onTimer(int timerId)
{
    // With fading off the timer keeps running but its ticks change nothing, so switching fading on
    // again resumes the fade.
    if (timerId != m_fadeTimer || m_fadeTimer == 0 || !m_fadeEnabled) {
        PKChildWnd::onTimer(timerId);
        return;
    }
    if (!m_display.fadeHighlight())
        stopFade();
    // Repaints after the last step too, so that the final colour is shown.
    invalidate();
}

void SongWnd::onClose()
{
    stopFade();
    PKChildWnd::onClose();
}

} // namespace stanzaview

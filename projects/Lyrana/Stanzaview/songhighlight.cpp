// The fading highlight of a laid-out song's block.
#include "songhighlight.h"

namespace stanzaview {

void SongHighlight::start(int index, DWORD color, int steps) noexcept
{
    m_index = index;
    m_color = color;
    m_stepsLeft = steps;
}

void SongHighlight::clear() noexcept
{
    m_index = -1;
    m_color = kNoColor;
    m_stepsLeft = 0;
}

// Dividing by the steps left spreads rounding over the fade. From 255 to 55 in 4 steps a channel
// shows 205, 155, 105; the fourth call drops the colour instead of showing 55.
bool SongHighlight::fade(DWORD target) noexcept
{
    // Also stops calls after the end, keeping the divisor below at least 1.
    if (m_index < 0 || m_color == kNoColor || m_stepsLeft <= 0)
        return false;
    DWORD faded = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int old = int((m_color >> shift) & 0xFF);
        const int goal = int((target >> shift) & 0xFF);
        const int now = old - (old - goal) / m_stepsLeft;
        faded |= DWORD(now & 0xFF) << shift;
    }
    if (--m_stepsLeft == 0) {
        m_color = kNoColor;
        return false;
    }
    m_color = faded;
    return true;
}

} // namespace stanzaview

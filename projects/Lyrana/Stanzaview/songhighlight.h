/* SongHighlight: the highlighted block of a laid-out song and its fade back to the page
 * colour, a step at a time: which block, and the colour it shows now. The display draws the
 * block's background from it; the block itself keeps no colour. Window thread only, as its
 * display. */
#ifndef STANZAVIEW_SONGHIGHLIGHT_H
#define STANZAVIEW_SONGHIGHLIGHT_H

#include <Stanzaview/songdisplayobject.h>

#include <desktop/wintypes.h>

namespace stanzaview {

class SongHighlight {
public:
    /* Block index (>= 0) shows color and fades in steps (>= 1) steps. */
    void start(int index, DWORD color, int steps) noexcept;
    /* No block highlighted: index -1. */
    void clear() noexcept;
    /* One step from the colour towards target, each of red, green and blue by its share of
     * the steps left; true while steps remain. The last step ends the colour (the block is
     * drawn without a background), the index stays. */
    bool fade(DWORD target) noexcept;

    /* The highlighted block; -1 for none. */
    int index() const noexcept { return m_index; }
    /* The colour the block shows now; kNoColor when none is highlighted or the fade ended. */
    DWORD color() const noexcept { return m_stepsLeft > 0 ? m_color : kNoColor; }

private:
    int m_index = -1;
    DWORD m_color = kNoColor;
    int m_stepsLeft = 0;
};

} // namespace stanzaview

#endif

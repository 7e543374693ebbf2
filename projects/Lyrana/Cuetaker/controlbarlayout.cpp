// Where the control bar's buttons go.
#include "controlbarlayout.h"

namespace cuetaker {

// Settles one gap and width for the whole row before placing any button; a row too wide even at 3
// and 40 runs past the right edge.
std::vector<CRect> layoutControlBar(int buttonCount, int clientWidth, int clientHeight)
{
    int gap = kBarGap;
    int width = kBarButtonWidth;
    // Ten buttons in 800: gap 3 needs 833, width 76 needs 793.
    while (buttonCount * width + (buttonCount + 1) * gap > clientWidth) {
        if (gap > 3)
            --gap;
        else if (width >= 41)
            --width;
        else
            break;
    }
    std::vector<CRect> rects;
    const int height = clientHeight - 2 * kBarMargin;
    for (int i = 0, x = gap; i < buttonCount; ++i, x += width + gap)
        rects.emplace_back(x, kBarMargin, x + width, kBarMargin + height);
    return rects;
}

} // namespace cuetaker

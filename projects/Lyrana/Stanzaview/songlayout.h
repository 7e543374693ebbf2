/* SongLayout: what one layout of a song came to, apart from the engine that made it and from
 * drawing: the rectangles (the whole one, the one inside the margin and below the header,
 * the one the blocks cover), the columns, the scale the fonts shrank to, the printed pages,
 * and where each block went. SongDisplay::layout builds it; rendering, hit-testing and the
 * windows read it. A value: copies are independent. */
#ifndef STANZAVIEW_SONGLAYOUT_H
#define STANZAVIEW_SONGLAYOUT_H

#include <desktop/wintypes.h>

#include <vector>

namespace stanzaview {

/* Where one block went: its rectangle (empty when it took no room) and the printed page it is
 * on (from 1; 0 when it took no room). */
struct SongBlockPlacement {
    CRect rect;
    int page = 0;
};

struct SongLayout {
    int margin = 0;
    CRect fullRect;
    CRect workingRect;
    CRect contentExtent;
    int columns = 1;
    int columnWidth = 0;
    int columnSpacing = 0;
    int lineGap = 0;
    double scale = 1.0;
    int pageCount = 1;
    // Whether the drawing context laid out for prints.
    bool printing = false;
    // One per block of the display, in its order.
    std::vector<SongBlockPlacement> blocks;

    /* Whether the blocks stay within the working rectangle. */
    bool fits() const noexcept
    {
        return contentExtent.Height() <= workingRect.Height() && contentExtent.Width() <= workingRect.Width();
    }
    /* The first block whose rectangle holds the point; -1 when none. */
    int blockIndexAt(const CPoint& point) const noexcept
    {
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (blocks[i].rect.PtInRect(point))
                return int(i);
        }
        return -1;
    }
};

} // namespace stanzaview

#endif

/* The flow layout of the component and manager windows: elements in list order in rows from
 * the top-left corner, a new row when the next one would pass the right edge (an element wider
 * than the row still goes alone on its row). Pure; any thread. */
#ifndef PANEKIT_PKFLOWLAYOUT_H
#define PANEKIT_PKFLOWLAYOUT_H

#include <vector>

#include <desktop/wintypes.h>

namespace pk {

struct FlowLayout {
    /* Top-left corners, one per size, unscrolled. */
    std::vector<CPoint> positions;
    /* (widest row, bottom of the last row); 0 x 0 without elements. */
    CSize contents;
    /* The height of the tallest row; 0 without elements. */
    int lineStep = 0;
};

FlowLayout flowLayout(const std::vector<CSize>& sizes, int rowWidth);

} // namespace pk

#endif

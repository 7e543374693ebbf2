// The wrapping row layout of component and manager windows.
#include "pkflowlayout.h"

#include <algorithm>

namespace pk {

// Fills rows from the left and tracks the widest row and the tallest one: three 40 x 10 sizes in a
// width of 100 go to (0, 0), (40, 0) and (0, 10), with contents 80 x 20.
FlowLayout flowLayout(const std::vector<CSize>& sizes, int rowWidth)
{
    FlowLayout layout;
    layout.positions.reserve(sizes.size());
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    int widest = 0;
    for (const CSize& size : sizes) {
        // Testing x > 0 keeps an element wider than the row from leaving an empty row before it.
        if (x > 0 && x + size.cx > rowWidth) {
            y += rowHeight;
            x = 0;
            rowHeight = 0;
        }
        layout.positions.emplace_back(x, y);
        x += size.cx;
        rowHeight = std::max(rowHeight, size.cy);
        layout.lineStep = std::max(layout.lineStep, rowHeight);
        widest = std::max(widest, x);
    }
    if (!sizes.empty())
        layout.contents = CSize(widest, y + rowHeight);
    return layout;
}

} // namespace pk

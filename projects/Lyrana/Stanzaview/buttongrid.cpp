// The button grid of the song list and the choosers.
#include "buttongrid.h"

#include <algorithm>

namespace stanzaview {

namespace {

// Computes button rectangles from sizes alone and maps a point back to a button index. The layout
// starts with one column, trades vertical gap and columns against cell height, then tunes the gaps
// and places the cells row by row. The drag lookup relies on the gaps, cell size, columns and rows
// that the layout stored in the same grid.
constexpr int kMinCellHeight = 32;
constexpr int kMaxCellWidth = 160;

struct Cells {
    int width;
    int height;
    int rows;
};

// Rounds the rows up, so count must be at least 1: 10 buttons in 3 columns need 9 / 3 + 1 = 4
// rows. Gaps lie between cells and at both edges, hence one more than the columns or rows.
Cells cellsFor(int clientWidth, int availableHeight, int count, int columns, int horizontalGap, int verticalGap,
               int lineHeight)
{
    const int rows = (count - 1) / columns + 1;
    return {(clientWidth - (columns + 1) * horizontalGap) / columns,
            std::min(5 * lineHeight, (availableHeight - verticalGap * (rows + 1)) / rows), rows};
}

} // namespace

ButtonGrid layoutButtonGrid(int clientWidth, int clientHeight, int top, int count, int lineHeight,
                            int horizontalMargin, int verticalMargin)
{
    ButtonGrid grid;
    grid.horizontalGap = horizontalMargin;
    grid.verticalGap = verticalMargin;
    grid.top = top;
    // Nothing to lay out without buttons (and nothing to divide by).
    if (count <= 0)
        return grid;
    const int available = clientHeight - top;
    grid.rows = count;
    grid.cellWidth = clientWidth - 2 * grid.horizontalGap;
    grid.cellHeight = std::min(5 * lineHeight, (available - grid.verticalGap * (count + 1)) / count);

    // Derives cell size and rows from the current columns and gaps, so it must follow each change
    // to those in the loops.
    auto recompute = [&] {
        const Cells cells = cellsFor(clientWidth, available, count, grid.columns, grid.horizontalGap,
                                     grid.verticalGap, lineHeight);
        grid.cellWidth = cells.width;
        grid.cellHeight = cells.height;
        grid.rows = cells.rows;
    };
    auto anotherColumnFits = [&] { return count / (grid.columns + 1) > 0; };

    // More columns while the cells are too low, still wide, and there are buttons for them;
    // the vertical gap shrinks first. One loop that tests all three each round, so it ends.
    while (grid.cellWidth > kMaxCellWidth && grid.cellHeight < kMinCellHeight && anotherColumnFits()) {
        // With a margin of 10, the gap falls step by step to 5; the next round adds a column and
        // starts again from 10.
        if (grid.verticalGap < 6) {
            grid.verticalGap = verticalMargin;
            ++grid.columns;
        } else {
            --grid.verticalGap;
        }
        recompute();
    }
    // The gap becomes a twentieth of the cell width, at least 2 but never above the margin. At 640
    // wide with 4 columns and a margin of 10, cells of 147 give a gap of 7, and the cells then
    // widen to (640 - 35) / 4 = 151.
    grid.horizontalGap = std::min(horizontalMargin, std::max(2, grid.cellWidth / 20));
    grid.cellWidth = (clientWidth - (grid.columns + 1) * grid.horizontalGap) / grid.columns;
    // The columns stay fixed from here on; only the gaps give way, each down to 2.
    while (grid.verticalGap > 2 && grid.cellHeight < kMinCellHeight && anotherColumnFits()) {
        --grid.verticalGap;
        if (grid.horizontalGap > 2)
            --grid.horizontalGap;
        recompute();
    }

    int x = grid.horizontalGap;
    int y = top + grid.verticalGap;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && x + grid.cellWidth > clientWidth) {
            y += grid.cellHeight + grid.verticalGap;
            x = grid.horizontalGap;
        }
        grid.cells.emplace_back(x, y, x + grid.cellWidth, y + grid.cellHeight);
        x += grid.cellWidth + grid.horizontalGap;
    }
    grid.rows = grid.cells.empty() ? 0 : (int(grid.cells.size()) - 1) / grid.columns + 1;
    return grid;
}

int dragIndexForPosition(const ButtonGrid& grid, CPoint point)
{
    const int count = int(grid.cells.size());
    if (count == 0)
        return -1;
    // A pitch of at least 1 keeps the divisions valid when cells have collapsed.
    const int rowPitch = std::max(1, grid.verticalGap + grid.cellHeight);
    const int columnPitch = std::max(1, grid.horizontalGap + grid.cellWidth);
    const int row = std::clamp((point.y - grid.top - grid.verticalGap) / rowPitch, 0, std::max(0, grid.rows - 1));
    const int column = std::clamp((point.x - grid.horizontalGap) / columnPitch, 0, grid.columns - 1);
    // In a grid of 3 columns and 8 buttons, row 2, column 2 is index 8, which becomes 7.
    return std::min(column + row * grid.columns, count - 1);
}

} // namespace stanzaview

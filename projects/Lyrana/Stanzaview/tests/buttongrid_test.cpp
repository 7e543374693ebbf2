// The button grid shared by the song list and the choosers, and where a dragged button drops.
#include <gtest/gtest.h>

#include <Stanzaview/buttongrid.h>

namespace {

using stanzaview::ButtonGrid;
using stanzaview::dragIndexForPosition;
using stanzaview::layoutButtonGrid;

// Each case names a window, a number of buttons and the grid expected for it; the gaps passed in
// are 8 by 8, and the expected gap shows whether they had to shrink.
TEST(ButtonGrid, LaysOutColumnsAndCells)
{
    const struct {
        const char* name;
        int width;
        int height;
        int top;
        int count;
        int columns;
        int cellWidth;
        int cellHeight;
        int verticalGap;
    } cases[] = {
        {"no buttons: nothing", 400, 300, 20, 0, 1, 0, 0, 8},
        {"one button five lines high", 400, 300, 20, 1, 1, 384, 75, 8},
        {"30 songs in a short wide window take five columns", 1000, 300, 0, 30, 5, 190, 40, 8},
        {"a narrow window keeps one column, gaps shrink to 2", 150, 300, 0, 30, 1, 146, 7, 2},
        {"few buttons in a very low window stop when no column is left", 2000, 40, 0, 3, 3, 656, 24, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The third case can be worked by hand: five columns leave six gaps, so cells are (1000 -
        // 6 * 8) / 5 = 190 wide, and six rows leave seven gaps, so they are (300 - 7 * 8) / 6 = 40
        // high.
        const ButtonGrid grid = layoutButtonGrid(c.width, c.height, c.top, c.count, 15, 8, 8);
        // The loop below indexes the cells up to the count, so a wrong size has to end the test
        // here.
        ASSERT_EQ(int(grid.cells.size()), c.count);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.cellWidth, c.cellWidth);
        EXPECT_EQ(grid.cellHeight, c.cellHeight);
        EXPECT_EQ(grid.verticalGap, c.verticalGap);
        for (int i = 0; i < c.count; ++i) {
            const CRect& cell = grid.cells[size_t(i)];
            EXPECT_LE(cell.right, c.width) << i;
            EXPECT_GE(cell.top, c.top + grid.verticalGap) << i;
            // Row by row: column i % columns of row i / columns.
            EXPECT_EQ(cell.left, grid.horizontalGap + (i % c.columns) * (grid.cellWidth + grid.horizontalGap)) << i;
            EXPECT_EQ(cell.top, c.top + grid.verticalGap + (i / c.columns) * (grid.cellHeight + grid.verticalGap)) << i;
        }
    }
}

// A drop must give a usable index wherever the mouse is released, so points off the grid are
// pulled to the nearest column and row, and the result is capped at the last button.
TEST(ButtonGrid, DragIndexFollowsTheCellsAndEndsOnTheLastButton)
{
    // 27 buttons in four columns: the last row holds three, then one empty cell.
    const ButtonGrid grid = layoutButtonGrid(1000, 320, 20, 27, 15, 8, 8);
    // The expected indexes are row * 4 + column, so they hold for four columns only.
    ASSERT_EQ(grid.columns, 4);
    const int columnPitch = grid.cellWidth + grid.horizontalGap;
    const int rowPitch = grid.cellHeight + grid.verticalGap;
    // The point lies 5 pixels inside the cell, clear of the gaps; the 20 must match the top given
    // to the layout above.
    auto at = [&](int column, int row) {
        return CPoint(grid.horizontalGap + column * columnPitch + 5, 20 + grid.verticalGap + row * rowPitch + 5);
    };
    // Row 3, column 2 gives 3 * 4 + 2 = 14. Row 6, column 3 would give 27, one past the last of 27
    // buttons, and is held at 26.
    const struct {
        const char* name;
        CPoint point;
        int index;
    } cases[] = {
        {"first cell", at(0, 0), 0},
        {"third column of the fourth row", at(2, 3), 14},
        {"the empty cell after the last button", at(3, 6), 26},
        {"beyond the grid's bottom right", CPoint(5000, 5000), 26},
        {"above and left of the grid", CPoint(-50, -50), 0},
        {"on the text line above the grid", CPoint(at(1, 0).x, 2), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dragIndexForPosition(grid, c.point), c.index) << c.name;
    // Without buttons there is no index to drop on, and -1 says so.
    EXPECT_EQ(dragIndexForPosition(layoutButtonGrid(500, 300, 0, 0, 15, 8, 8), CPoint(10, 10)), -1);
}

} // namespace

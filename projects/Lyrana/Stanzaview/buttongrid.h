/* The grid of large buttons that the song list and the leader and profile choosers share: one
 * column of cells as tall as five text lines, more columns (and smaller gaps) while the cells
 * would be lower than 32 pixels and still wider than 160, then the buttons row by row. A pure
 * function of the window's size, font and margins, so each case is checked without a window.
 * Any thread. */
#ifndef STANZAVIEW_BUTTONGRID_H
#define STANZAVIEW_BUTTONGRID_H

#include <desktop/wintypes.h>

#include <vector>

namespace stanzaview {

struct ButtonGrid {
    int horizontalGap = 0;
    int verticalGap = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int columns = 1;
    int rows = 0;
    int top = 0;              // where the grid starts: below the text line on top
    std::vector<CRect> cells; // one per button, in order
};

/* Lays out count buttons below top in a client area clientWidth x clientHeight, with the
 * window's margins and the line height of its font. No buttons, no cells. */
ButtonGrid layoutButtonGrid(int clientWidth, int clientHeight, int top, int count, int lineHeight,
                            int horizontalMargin, int verticalMargin);

/* The button a dragged one would drop on at point: the grid cell under it, kept within the
 * grid; a cell past the last button (the empty end of the last row) is the last button. -1
 * without buttons. */
int dragIndexForPosition(const ButtonGrid& grid, CPoint point);

} // namespace stanzaview

#endif

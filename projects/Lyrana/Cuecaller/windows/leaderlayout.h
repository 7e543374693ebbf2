/* The rules of the leader's window geometry as pure functions: how the control bar fits its
 * row of buttons into its width, and where the main window opens from its stored placement.
 * Any thread. */
#ifndef CUECALLER_WINDOWS_LEADERLAYOUT_H
#define CUECALLER_WINDOWS_LEADERLAYOUT_H

#include <desktop/wintypes.h>

namespace cuecaller {

// The bar's buttons: gap before each and after the last, and the width of each.
struct ButtonRow {
    int gap = 6;
    int width = 80;
    bool operator==(const ButtonRow&) const = default;
};

/* Gaps shrink from 6 to 3 first, then widths from 80 to 40, until the row of count buttons
 * fits barWidth; a narrower bar keeps gap 3 and width 40 and clips the row. */
ButtonRow fitButtonRow(int count, int barWidth);
// The width of the row at gap 3 and width 40: the bar's minimum width.
constexpr int minimumButtonRowWidth(int count)
{
    return count * 43 + 3;
}
// The x of button i.
constexpr int buttonLeft(const ButtonRow& row, int i)
{
    return row.gap + i * (row.width + row.gap);
}

// Show states as stored: 1 normal, 3 maximised, 5 shown as it is.
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMaximized = 3;
inline constexpr int kShowDefault = 5;

// The placement values of group "windows/" + the program name.
struct StoredPlacement {
    bool fullScreen = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int state = kShowDefault;
};

/* The main window's rectangle: the stored one when its size is not 0, the state is 1 or 3
 * and its top-left corner lies on the virtual screen; otherwise the whole virtual screen. */
CRect mainWindowRect(const StoredPlacement& stored, const CRect& virtualScreen);

/* The state a close writes: 3 maximised, else 1 (a minimised window is stored as normal). */
constexpr int storedShowState(bool maximized)
{
    return maximized ? kShowMaximized : kShowNormal;
}

} // namespace cuecaller

#endif

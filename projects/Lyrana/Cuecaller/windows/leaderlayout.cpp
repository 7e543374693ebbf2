// The control bar's button row and the main window's opening rectangle.
#include <Cuecaller/windows/leaderlayout.h>

namespace cuecaller {

// Computes window geometry from plain numbers. fitButtonRow takes off one pixel at a time, gaps
// before widths: 20 buttons need 21 * 6 + 20 * 80 = 1726, and a bar of 1000 ends at gap 3 and
// width 46, which need 983. mainWindowRect accepts a stored placement or falls back to the whole
// screen.
ButtonRow fitButtonRow(int count, int barWidth)
{
    ButtonRow row;
    const auto needed = [count](const ButtonRow& r) { return (count + 1) * r.gap + count * r.width; };
    while (needed(row) > barWidth) {
        if (row.gap > 3)
            --row.gap;
        else if (row.width > 40)
            --row.width;
        else
            break;
    }
    return row;
}

CRect mainWindowRect(const StoredPlacement& stored, const CRect& virtualScreen)
{
    const bool sized = stored.width != 0 && stored.height != 0;
    const bool knownState = stored.state == kShowNormal || stored.state == kShowMaximized;
    // Right and bottom are exclusive: with right at 1920, an x of 1920 is off the screen.
    const bool onScreen = stored.x >= virtualScreen.left && stored.x < virtualScreen.right
        && stored.y >= virtualScreen.top && stored.y < virtualScreen.bottom;
    if (sized && knownState && onScreen)
        return CRect(stored.x, stored.y, stored.x + stored.width, stored.y + stored.height);
    return virtualScreen;
}

} // namespace cuecaller

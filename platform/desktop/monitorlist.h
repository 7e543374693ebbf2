/* The monitors of the desktop in the one order that every program numbers them by: a projector
 * started with "--display n" opens on monitor n - 1 of this list, and the program that starts
 * it passes the monitor's position here plus 1, so both always mean the same monitor.
 * Threads: monitorRects() on the application's thread; the rest is pure. */
#ifndef DESKTOP_MONITORLIST_H
#define DESKTOP_MONITORLIST_H

#include <desktop/wintypes.h>

#include <optional>
#include <vector>

namespace desktop {

/* The monitors' rectangles in desktop coordinates, in the order the system reports them. */
std::vector<CRect> monitorRects();

/* The "--display" number of the monitor at index in the list. */
constexpr int displayNumberOf(int index) noexcept { return index + 1; }

/* The monitor a "--display" number names; none when the number is outside the list. */
std::optional<CRect> monitorOfDisplayNumber(const std::vector<CRect>& monitors, int number);

} // namespace desktop

#endif

/* Where the Projector that Reelcast starts opens: beside Reelcast's window on the same monitor.
 * Both would open centred on the primary monitor, the Projector's larger window over the
 * remote's controls.
 *
 *   - each side of the remote's window (right, left, below, above) is a room reaching to the
 *     edge of the monitor's work area, less a gap for a window manager's frame and title bar;
 *   - in each room the Projector's default 640 x 480 window, made smaller (4:3 kept) where the
 *     room is smaller, never larger; beside the remote's centre as far as the room allows;
 *   - the largest of the four wins, the first in that order on a tie;
 *   - none when the largest is smaller than kMinimumWidth x kMinimumHeight.
 *
 * Any thread; no state. */
#ifndef REELCAST_PROJECTORPLACE_H
#define REELCAST_PROJECTORPLACE_H

#include <desktop/wintypes.h>

#include <optional>

namespace reelcast {

inline constexpr int kProjectorWidth = 640;
inline constexpr int kProjectorHeight = 480;
inline constexpr int kMinimumWidth = 160;
inline constexpr int kMinimumHeight = 120;
inline constexpr int kFrameGap = 40;

// remote: Reelcast's window with its frame; workArea: its monitor's, less panels.
std::optional<CRect> projectorRectBeside(const CRect& remote, const CRect& workArea);

} // namespace reelcast

#endif

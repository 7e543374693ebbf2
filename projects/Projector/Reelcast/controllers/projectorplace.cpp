// The started Projector's rectangle beside the remote.
#include "projectorplace.h"

#include <algorithm>

namespace reelcast {

namespace {

// The Projector's window in room, as large as fits up to the default size, its centre as near
// to centre as the room allows.
CRect fitInto(const CRect& room, const CPoint& centre)
{
    if (room.Width() <= 0 || room.Height() <= 0)
        return CRect();
    int width = std::min(kProjectorWidth, int(room.Width()));
    int height = width * kProjectorHeight / kProjectorWidth;
    if (height > room.Height()) {
        height = room.Height();
        width = height * kProjectorWidth / kProjectorHeight;
    }
    const int left = std::clamp(centre.x - width / 2, int(room.left), int(room.right) - width);
    const int top = std::clamp(centre.y - height / 2, int(room.top), int(room.bottom) - height);
    return CRect(left, top, left + width, top + height);
}

} // namespace

std::optional<CRect> projectorRectBeside(const CRect& remote, const CRect& workArea)
{
    const CPoint centre = remote.CenterPoint();
    const CRect rooms[] = {
        CRect(remote.right + kFrameGap, workArea.top, workArea.right, workArea.bottom),
        CRect(workArea.left, workArea.top, remote.left - kFrameGap, workArea.bottom),
        CRect(workArea.left, remote.bottom + kFrameGap, workArea.right, workArea.bottom),
        CRect(workArea.left, workArea.top, workArea.right, remote.top - kFrameGap),
    };
    CRect best;
    for (const CRect& room : rooms) {
        // Clamped to the work area: a remote partly off its monitor leaves less room, not more.
        CRect inside;
        inside.IntersectRect(room, workArea);
        const CRect placed = fitInto(inside, centre);
        if (placed.Width() > best.Width())
            best = placed;
    }
    if (best.Width() < kMinimumWidth || best.Height() < kMinimumHeight)
        return std::nullopt;
    return best;
}

} // namespace reelcast

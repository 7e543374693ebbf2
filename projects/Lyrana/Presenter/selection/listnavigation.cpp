// Moving the selection of a selection view with the keys.
#include <Presenter/selection/listnavigation.h>

#include <desktop/wintypes.h>

#include <algorithm>

namespace presenter {

// Turns a key into a target index with a scroll direction, and a row with such a direction into
// the first visible row. Both count a page below 1 as 1.
ListMove navigationMove(int key, int selected, int count, int page) noexcept
{
    if (count <= 0)
        return {};
    page = std::max(page, 1);
    int target = -1;
    bool forward = true;
    switch (key) {
    case VK_DOWN:
        target = selected + 1 < count ? selected + 1 : -1;
        break;
    case VK_UP:
        target = selected >= 1 ? selected - 1 : -1;
        forward = false;
        break;
    case VK_NEXT:
        target = std::min(selected + page, count - 1);
        break;
    case VK_PRIOR:
        target = std::max(selected - page, 0);
        forward = false;
        break;
    case VK_HOME:
        target = 0;
        forward = false;
        break;
    case VK_END:
        target = count - 1;
        break;
    default:
        return {};
    }
    // End or Page Down on the last entry lands where it started, which is reported as no move.
    if (target == selected)
        target = -1;
    return {target, forward};
}

int scrollToShow(int row, int position, int page, bool forward) noexcept
{
    page = std::max(page, 1);
    // With position 0 and page 5, row 7 gives 3, so rows 3 to 7 show.
    if (forward)
        return row >= position + page ? row - page + 1 : position;
    return std::min(row, position);
}

} // namespace presenter

/* The size algorithms of the splitter window, over a small pane interface so that they run and
 * are tested without windows: the minimum sums, sharing out a change of the splitter's size,
 * moving space between neighbours (bar drags and setPaneSize) and sizing a new pane. Sizes are
 * pixels on the split axis. The functions touch only the panes given: any thread that owns
 * them. */
#ifndef PANEKIT_PKSPLITSIZING_H
#define PANEKIT_PKSPLITSIZING_H

#include <span>
#include <vector>

#include <desktop/wintypes.h>

namespace pk {

/* One pane as the algorithms see it. */
class SplitPane {
public:
    virtual ~SplitPane() = default;
    virtual int currentSize() const = 0;
    virtual void currentSize(int size) = 0;
    virtual int preferredSize() const = 0;
    virtual void preferredSize(int size) = 0;
    /* The effective limits; a maximum of 0 means none. */
    virtual int minSize() const = 0;
    virtual int maxSize() const = 0;
    /* The size the pane's contents want (a plain window: its last client size). */
    virtual int contentsSize() const = 0;
    virtual bool fixed() const = 0;
    virtual void fixed(bool on) = 0;
    /* The window's minimum on both axes, its split-axis part raised to the pane's own minimum. */
    virtual CSize minWndSize() const = 0;
};

using SplitPanes = std::span<SplitPane* const>;

struct SplitMinimum {
    CSize minSize;       // the smallest splitter that holds every pane and bar
    int totalSize = 0;   // current pane sizes plus bars
    int growableCount = 0;
    int shrinkableCount = 0;
};

/* barSizes[i] is the bar in front of pane i + 1. vertical: the panes are stacked. */
SplitMinimum calcSplitMinimum(SplitPanes panes, std::span<const int> barSizes, bool vertical);

/* Whether a change of delta aimed at pane index can be placed, passing what the pane does not
 * take on along step (+1 or -1); and the same, applied. A pane keeps its contents or
 * preferred size while panes further on can give or take the rest, and never goes below its
 * minimum. A failed adjust may have changed some panes. */
bool canAdjustSize(SplitPanes panes, int index, int delta, int step);
bool adjustSize(SplitPanes panes, int index, int delta, int step);

/* Shares out the difference between available (already raised to the minimum sums) and the
 * current total: growth in equal shares over the growable panes, shrinking in passes down to
 * the minimums. Afterwards the panes and bars fill available exactly. */
void fitPanes(SplitPanes panes, std::span<const int> barSizes, int available);

/* Moves the edge after pane index by delta: pane index changes by delta, the panes after it
 * by -delta. All or nothing; on success every preferred size becomes the current size. */
bool moveEdge(SplitPanes panes, int index, int delta);
/* setPaneSize(index, size): pane index takes size (not below its minimum, not when fixed) and
 * the following panes absorb the difference. All or nothing; on success every preferred size
 * becomes the current size. */
bool setPaneSize(SplitPanes panes, int index, int size);
/* setPaneSize(index, size, fixed): the same, fixed or not, with the space from the following
 * panes, else from the previous ones; on success the pane's fixed flag becomes fixed. */
bool setPaneSize(SplitPanes panes, int index, int size, bool fixed);

/* Sizes the existing panes for a new one asked to be size pixels (with a bar of newBarSize in
 * front when others exist) in available pixels, and returns the new pane's current size: the
 * existing panes keep their preferred sizes when everything fits, else go to their minimums,
 * and the new pane takes the rest, at least newMinSize. */
int makeRoomForPane(SplitPanes panes, std::span<const int> barSizes, int available, int size,
                    int newBarSize, int newMinSize);

/* The leading edge of each pane when the panes lie one after the other with the bars between. */
std::vector<int> paneOffsets(SplitPanes panes, std::span<const int> barSizes);

} // namespace pk

#endif

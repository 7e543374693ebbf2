// The splitter's size algorithms over the pane interface.
#include "pksplitsizing.h"

#include <algorithm>

namespace pk {

namespace {

bool inRange(SplitPanes panes, int index)
{
    return index >= 0 && index < int(panes.size());
}

int barSize(std::span<const int> barSizes, int paneIndex)
{
    // The bar in front of pane i is bar i - 1; the first pane has none.
    const int bar = paneIndex - 1;
    return bar >= 0 && bar < int(barSizes.size()) ? barSizes[size_t(bar)] : 0;
}

int paneTotal(SplitPanes panes)
{
    int total = 0;
    for (const SplitPane* pane : panes)
        total += pane->currentSize();
    return total;
}

int barTotal(SplitPanes panes, std::span<const int> barSizes)
{
    int total = 0;
    for (int i = 1; i < int(panes.size()); ++i)
        total += barSize(barSizes, i);
    return total;
}

bool isGrowable(const SplitPane& pane)
{
    return pane.maxSize() == 0 || pane.currentSize() < pane.maxSize();
}

bool isShrinkable(const SplitPane& pane)
{
    return pane.currentSize() > pane.minSize();
}

/* The size a pane falls back to before it goes toward its minimum. A preferred size below the
 * minimum (a pane added smaller than its window allows) would take the pane below it. */
int keptSize(const SplitPane& pane)
{
    return std::max(pane.preferredSize(), pane.minSize());
}

/* Shrinking passes: each pane above its minimum takes an equal share of the difference (the
 * last one all that is left), never going below its minimum; passes repeat until the
 * difference is used up or nothing more can give. */
int shrinkPanes(SplitPanes panes, int difference, int shrinkable)
{
    while (difference < 0 && shrinkable > 0) {
        int k = shrinkable;
        int share = difference / k;
        if (share == 0)
            share = -1;
        bool changed = false;
        for (SplitPane* pane : panes) {
            if (k <= 0 || difference == 0)
                break;
            const int old = pane->currentSize();
            if (old <= pane->minSize())
                continue;
            const int wanted = old + (k == 1 ? difference : share);
            const int now = std::max(wanted, pane->minSize());
            if (now != old) {
                pane->currentSize(now);
                difference += old - now;
                --k;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    return difference;
}

/* Restores every pane's current size. */
void restoreSizes(SplitPanes panes, const std::vector<int>& sizes)
{
    for (size_t i = 0; i < panes.size(); ++i)
        panes[i]->currentSize(sizes[i]);
}

std::vector<int> currentSizes(SplitPanes panes)
{
    std::vector<int> sizes;
    sizes.reserve(panes.size());
    for (const SplitPane* pane : panes)
        sizes.push_back(pane->currentSize());
    return sizes;
}

void keepCurrentAsPreferred(SplitPanes panes)
{
    for (SplitPane* pane : panes)
        pane->preferredSize(pane->currentSize());
}

} // namespace

SplitMinimum calcSplitMinimum(SplitPanes panes, std::span<const int> barSizes, bool vertical)
{
    SplitMinimum result;
    int splitMin = 0;
    int crossMin = 0;
    for (int i = 0; i < int(panes.size()); ++i) {
        const SplitPane& pane = *panes[size_t(i)];
        const CSize m = pane.minWndSize();
        splitMin += vertical ? m.cy : m.cx;
        crossMin = std::max(crossMin, int(vertical ? m.cx : m.cy));
        result.totalSize += pane.currentSize();
        if (isGrowable(pane))
            ++result.growableCount;
        if (isShrinkable(pane))
            ++result.shrinkableCount;
        result.totalSize += barSize(barSizes, i);
        splitMin += barSize(barSizes, i);
    }
    result.minSize = vertical ? CSize(crossMin, splitMin) : CSize(splitMin, crossMin);
    return result;
}

bool canAdjustSize(SplitPanes panes, int index, int delta, int step)
{
    if (!inRange(panes, index))
        return false;
    const SplitPane& pane = *panes[size_t(index)];
    if (pane.fixed())
        return canAdjustSize(panes, index + step, delta, step);
    const int n = pane.currentSize() + delta;
    const int min = pane.minSize();
    const int kept = keptSize(pane);
    if ((n >= pane.contentsSize() && n >= min) || (n >= kept && n >= min))
        return true;
    if (canAdjustSize(panes, index + step, n - kept, step))
        return true;
    if (n >= min)
        return true;
    return canAdjustSize(panes, index + step, n - min, step);
}

bool adjustSize(SplitPanes panes, int index, int delta, int step)
{
    if (delta == 0)
        return true;
    if (!inRange(panes, index))
        return false;
    SplitPane& pane = *panes[size_t(index)];
    if (pane.fixed())
        return adjustSize(panes, index + step, delta, step);
    const int n = pane.currentSize() + delta;
    const int min = pane.minSize();
    const int kept = keptSize(pane);
    if ((n >= pane.contentsSize() && n >= min) || (n >= kept && n >= min)) {
        pane.currentSize(n);
        return true;
    }
    if (pane.preferredSize() == 0)
        return false;
    if (canAdjustSize(panes, index + step, n - kept, step)) {
        pane.currentSize(kept);
        return adjustSize(panes, index + step, n - kept, step);
    }
    if (n >= min) {
        pane.currentSize(n);
        return true;
    }
    pane.currentSize(min);
    return adjustSize(panes, index + step, n - min, step);
}

void fitPanes(SplitPanes panes, std::span<const int> barSizes, int available)
{
    if (panes.empty())
        return;
    const SplitMinimum sums = calcSplitMinimum(panes, barSizes, false);
    const int bars = barTotal(panes, barSizes);
    int difference = available - sums.totalSize;

    if (difference > 0 && sums.growableCount > 0) {
        int remaining = sums.growableCount;
        const int share = std::max(1, difference / remaining);
        for (size_t i = 0; i < panes.size() && remaining > 0 && difference > 0; ++i) {
            if (!isGrowable(*panes[i]))
                continue;
            const int give = remaining == 1 ? difference : std::min(share, difference);
            const int before = paneTotal(panes);
            adjustSize(panes, int(i), give, -1);
            // What a failed adjust could not place stays in the difference for the panes after
            // it, instead of being lost.
            difference -= paneTotal(panes) - before;
            --remaining;
        }
    } else if (difference < 0 && sums.shrinkableCount > 0) {
        difference = shrinkPanes(panes, difference, sums.shrinkableCount);
    }

    // Whatever is still unplaced (no growable pane, or adjusts that failed at the last pane)
    // goes to the panes, so that they always fill the splitter: extra space to the last pane
    // that is not fixed, missing space from the panes above their minimums.
    difference = available - bars - paneTotal(panes);
    if (difference > 0) {
        for (size_t i = panes.size(); i-- > 0;) {
            if (!panes[i]->fixed()) {
                panes[i]->currentSize(panes[i]->currentSize() + difference);
                break;
            }
        }
    } else if (difference < 0) {
        const SplitMinimum now = calcSplitMinimum(panes, barSizes, false);
        shrinkPanes(panes, difference, now.shrinkableCount);
    }
}

bool moveEdge(SplitPanes panes, int index, int delta)
{
    if (delta == 0 || !inRange(panes, index))
        return false;
    if (!canAdjustSize(panes, index, delta, -1) || !canAdjustSize(panes, index + 1, -delta, +1))
        return false;
    const std::vector<int> before = currentSizes(panes);
    const int total = paneTotal(panes);
    // A request the neighbours cannot absorb leaves every size as it was.
    if (!adjustSize(panes, index, delta, -1) || !adjustSize(panes, index + 1, -delta, +1)
        || paneTotal(panes) != total) {
        restoreSizes(panes, before);
        return false;
    }
    keepCurrentAsPreferred(panes);
    return true;
}

namespace {

/* Gives pane index exactly size and lets its neighbours along step absorb the difference;
 * all or nothing. */
bool resizeAgainst(SplitPanes panes, int index, int size, int step)
{
    SplitPane& pane = *panes[size_t(index)];
    const int delta = size - pane.currentSize();
    const std::vector<int> before = currentSizes(panes);
    const int total = paneTotal(panes);
    pane.currentSize(size);
    if (!adjustSize(panes, index + step, -delta, step) || paneTotal(panes) != total) {
        restoreSizes(panes, before);
        return false;
    }
    return true;
}

} // namespace

// The pane asked for takes the size itself: handing the change to adjustSize would let a pane
// at its contents size pass it on, so that a smaller size request moved the space between its
// neighbours and left the pane as it was.
bool setPaneSize(SplitPanes panes, int index, int size)
{
    if (!inRange(panes, index))
        return false;
    const SplitPane& pane = *panes[size_t(index)];
    const int delta = size - pane.currentSize();
    if (pane.fixed() || delta == 0 || size < pane.minSize() || !canAdjustSize(panes, index + 1, -delta, +1))
        return false;
    if (!resizeAgainst(panes, index, size, +1))
        return false;
    keepCurrentAsPreferred(panes);
    return true;
}

bool setPaneSize(SplitPanes panes, int index, int size, bool fixed)
{
    if (!inRange(panes, index))
        return false;
    SplitPane& pane = *panes[size_t(index)];
    if (size < pane.minSize())
        return false;
    const bool wasFixed = pane.fixed();
    pane.fixed(false);
    const int delta = size - pane.currentSize();
    if (delta != 0) {
        const bool following = canAdjustSize(panes, index + 1, -delta, +1);
        const bool previous = !following && canAdjustSize(panes, index - 1, -delta, -1);
        if ((!following && !previous) || !resizeAgainst(panes, index, size, following ? +1 : -1)) {
            pane.fixed(wasFixed);
            return false;
        }
    }
    pane.fixed(fixed);
    keepCurrentAsPreferred(panes);
    return true;
}

int makeRoomForPane(SplitPanes panes, std::span<const int> barSizes, int available, int size,
                    int newBarSize, int newMinSize)
{
    int rest = available - barTotal(panes, barSizes);
    for (const SplitPane* pane : panes)
        rest -= pane->preferredSize();
    const int bar = panes.empty() ? 0 : newBarSize;
    const bool fits = rest >= size + bar;
    int used = 0;
    for (int i = 0; i < int(panes.size()); ++i) {
        SplitPane& pane = *panes[size_t(i)];
        pane.currentSize(fits ? pane.preferredSize() : pane.minSize());
        used += barSize(barSizes, i) + pane.currentSize();
    }
    // The new bar takes its room too, so that the new pane ends at the splitter's edge.
    return std::max(available - used - bar, newMinSize);
}

std::vector<int> paneOffsets(SplitPanes panes, std::span<const int> barSizes)
{
    std::vector<int> offsets;
    offsets.reserve(panes.size());
    int position = 0;
    for (int i = 0; i < int(panes.size()); ++i) {
        position += barSize(barSizes, i);
        offsets.push_back(position);
        position += panes[size_t(i)]->currentSize();
    }
    return offsets;
}

} // namespace pk

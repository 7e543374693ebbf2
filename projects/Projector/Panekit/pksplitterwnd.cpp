// The splitter window: pane records, bars, placing, sizing hooks and bar dragging.
#include "pksplitterwnd.h"

#include <algorithm>

#include <QCursor>
#include <QWidget>

#include <vellrt/vlexception.h>

#include "pkchildwnd.h"

using namespace pk;

namespace {

// A pane size handed in (often a stored setting, which may hold anything) is limited to far
// more than any screen, so that the sums of the panes and bars stay within an int.
constexpr int kMaxPaneSize = 1 << 20;

// Negative sizes become 0 and anything above 1048576 is cut to that.
int paneSizeInRange(int size) { return std::clamp(size, 0, kMaxPaneSize); }

} // namespace

// ---- panes and bars ------------------------------------------------------------------------

int PKSplitterPane::minSize() const
{
    // The stricter of the record's own minimum and the window's counts: 8 and 50 give 50. Without
    // a window only the record's own applies.
    const int w = m_wnd ? along(m_wnd->getMinSize()) : 0;
    return m_minSize == 0 ? w : std::max(m_minSize, w);
}

int PKSplitterPane::maxSize() const
{
    // Both are limits, so the tighter one holds; 0 on either side means that side sets none.
    const int w = m_wnd ? along(m_wnd->getMaxSize()) : 0;
    if (m_maxSize == 0)
        return w;
    return w == 0 ? m_maxSize : std::min(m_maxSize, w);
}

CSize PKSplitterPane::minWndSize() const
{
    CSize size = m_wnd ? m_wnd->getMinSize() : CSize(0, 0);
    if (m_minSize != 0)
        (m_vertical ? size.cy : size.cx) = m_minSize;
    return size;
}

int PKSplitterPane::contentsSize() const
{
    return m_wnd ? along(m_wnd->getContentsSize()) : 0;
}

// Only hides the window; the record keeps its pointer and nothing is deleted here.
void PKSplitterPane::closeWindow()
{
    if (m_wnd && m_wnd->hasWindow())
        m_wnd->hide();
}

// Paints the fill first and the line over it; CLR_NONE turns either off. The line is the bar's
// rectangle less the border on both sides along the split axis, so 7 pixels with a border of 3
// leave a line of 1.
void PKSplitterBar::draw(XDC& dc)
{
    if (m_fillColor != CLR_NONE && !m_rect.IsRectEmpty())
        dc.FillRect(&m_rect, m_fillColor);
    if (m_lineColor == CLR_NONE)
        return;
    CRect line = m_rect;
    if (m_vertical)
        line.DeflateRect(0, m_border, 0, m_border);
    else
        line.DeflateRect(m_border, 0, m_border, 0);
    if (!line.IsRectEmpty())
        dc.FillRect(&line, m_lineColor);
}

// ---- the splitter --------------------------------------------------------------------------

PKSplitterWnd::PKSplitterWnd(int flags, const vell::VLString& name)
    : m_name(name), m_splitFlags(flags & kStacked)
{
}

PKSplitterWnd::~PKSplitterWnd()
{
    // The records never own their windows: the manager's destructor deletes those.
    m_panes.clear();
    m_bars.clear();
}

// The pointers are borrowed from m_panes and must not outlive the records. The list is a snapshot,
// which is why addPane asks for a new one after adding its pane.
std::vector<SplitPane*> PKSplitterWnd::paneList() const
{
    std::vector<SplitPane*> list;
    list.reserve(m_panes.size());
    for (const auto& pane : m_panes)
        list.push_back(pane.get());
    return list;
}

std::vector<int> PKSplitterWnd::barSizes() const
{
    std::vector<int> sizes;
    sizes.reserve(m_bars.size());
    for (const PKSplitterBar& bar : m_bars)
        sizes.push_back(bar.size());
    return sizes;
}

void PKSplitterWnd::setSplitFlag(int flags, bool on)
{
    m_splitFlags = on ? (m_splitFlags | flags) : (m_splitFlags & ~flags);
}

// Builds the record, makes room among the existing panes, appends bar and pane, fits everything to
// the client area and only then creates the child at its final offset. A null child is ignored.
void PKSplitterWnd::addPane(PKChildWnd* child, int size, int barWidth, int barBorder, DWORD lineColor,
                            DWORD fillColor, bool fixed)
{
    assertOwningThread();
    if (!child)
        return;
    size = paneSizeInRange(size);
    const bool stacked = isVerticalSplit();
    const CRect r = clientRect();
    const int available = stacked ? r.Height() : r.Width();

    auto pane = std::make_unique<PKSplitterPane>();
    pane->vertical(stacked);
    pane->setWnd(child);
    pane->preferredSize(size);
    // A fixed pane of size 0 would have no size to keep: it is sized like any other pane.
    bool isFixed = fixed && size != 0;
    if (!isFixed) {
        const int min = stacked ? child->getMinSize().cy : child->getMinSize().cx;
        const int max = stacked ? child->getMaxSize().cy : child->getMaxSize().cx;
        pane->minSize(min);
        pane->maxSize(max);
        // Equal, non-zero window limits leave no room to resize, so the pane counts as fixed even
        // if the caller did not ask for it.
        isFixed = min == max && min != 0;
    }
    pane->fixed(isFixed);
    // A floor of 8 pixels for panes that can be resized; a fixed pane's own minimum is overwritten
    // just below.
    if (pane->minSize() < 8)
        pane->minSize(8);
    // With both limits equal to the current size, say 40, fitPanes finds the pane neither growable
    // nor shrinkable and leaves it out of the sharing.
    if (isFixed) {
        pane->currentSize(size);
        pane->minSize(size);
        pane->maxSize(size);
    }

    const std::vector<SplitPane*> existing = paneList();
    const std::vector<int> bars = barSizes();
    const int newBar = barWidth + 2 * barBorder;
    // Must run before the new bar and pane are appended, since it accounts for them separately.
    // With 500 available, one pane preferring 200, a new size of 100 and a bar of 5, all fits: the
    // old pane gets 200 and the new one the remaining 295.
    const int rest = makeRoomForPane(existing, bars, available, size, newBar, pane->minSize());
    // A fixed pane keeps its size; the panes before it share out the difference below.
    if (!isFixed)
        pane->currentSize(rest);
    // The first pane gets no bar, so there is one bar fewer than panes and bar i lies between
    // panes i and i + 1. movePanes and the drag code index by this.
    if (!m_panes.empty())
        m_bars.emplace_back(stacked, barWidth, barBorder, lineColor, fillColor);
    m_panes.push_back(std::move(pane));
    // Without a client area yet, the sizes stay as they are until onSize fits them.
    if (available > 0) {
        const int minimum = along(CPoint(getMinSize().cx, getMinSize().cy));
        fitPanes(paneList(), barSizes(), std::max(available, minimum));
    }
    // Read back after fitPanes, which may have changed the size set above.
    const int current = m_panes.back()->currentSize();
    const int offset = paneOffsets(paneList(), barSizes()).back();
    m_panes.back()->offset(offset);

    child->setInitialSize(stacked ? CSize(r.Width(), current) : CSize(current, r.Height()));
    createChildWnd(child, stacked ? 0 : offset, stacked ? offset : 0);
    // Making room may have resized the earlier panes too, so all of them are placed again.
    movePanes();
}

// The new window takes over the pane's place and current size; the panes are not fitted again. A
// bad index or null window is ignored.
void PKSplitterWnd::setPane(int index, PKChildWnd* wnd)
{
    assertOwningThread();
    if (index < 0 || index >= getPaneCount() || !wnd)
        return;
    m_panes[size_t(index)]->setWnd(wnd);
    movePanes();
}

void PKSplitterWnd::setPaneSize(int index, int size)
{
    assertOwningThread();
    // A refused request leaves the sizes as they were, so nothing needs placing.
    if (pk::setPaneSize(paneList(), index, paneSizeInRange(size)))
        movePanes();
}

void PKSplitterWnd::setPaneSize(int index, int size, bool fixed)
{
    assertOwningThread();
    if (pk::setPaneSize(paneList(), index, paneSizeInRange(size), fixed))
        movePanes();
}

PKSplitterPane* PKSplitterWnd::getPane(int index)
{
    if (index < 0 || index >= getPaneCount())
        vell::vl_throwIndexOutOfBounds(__FILE__, __LINE__, index, m_panes.size());
    return m_panes[size_t(index)].get();
}

// The pointer refers to the element inside m_bars and ends with it when the bars are cleared.
PKSplitterBar* PKSplitterWnd::getBar(int index)
{
    if (index < 0 || index >= getBarCount())
        vell::vl_throwIndexOutOfBounds(__FILE__, __LINE__, index, m_bars.size());
    return &m_bars[size_t(index)];
}

PKSplitterPane* PKSplitterWnd::findPane(PKChildWnd* wnd)
{
    const int index = getPaneIndex(wnd);
    return index < 0 ? nullptr : m_panes[size_t(index)].get();
}

int PKSplitterWnd::getPaneIndex(PKChildWnd* wnd)
{
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i]->getWnd() == wnd)
            return int(i);
    }
    return -1;
}

void PKSplitterWnd::clearPanes()
{
    assertOwningThread();
    // The window pointers are saved first, because the records holding them are dropped before the
    // windows are deleted.
    std::vector<PKChildWnd*> windows;
    for (const auto& pane : m_panes)
        windows.push_back(pane->getWnd());
    m_panes.clear();
    m_bars.clear();
    // A drag in progress refers to a bar by index, and that bar is now gone.
    m_dragBar = -1;
    dragging(false);
    // Through the manager, which forgets each window before deleting it: none goes twice.
    for (PKChildWnd* wnd : windows)
        deleteChildWnd(wnd);
}

void PKSplitterWnd::clear()
{
    // The children are about to go: no record may keep pointing at one.
    m_panes.clear();
    m_bars.clear();
    m_dragBar = -1;
    dragging(false);
    PKManagerWnd::clear();
}

void PKSplitterWnd::calcMinSize(CSize& minSize, int& totalSize, int& growableCount, int& shrinkableCount) const
{
    const SplitMinimum sums = calcSplitMinimum(paneList(), barSizes(), isVerticalSplit());
    minSize = sums.minSize;
    totalSize = sums.totalSize;
    growableCount = sums.growableCount;
    shrinkableCount = sums.shrinkableCount;
}

// Computed afresh from the current panes and bars, so it follows each added pane without waiting
// for onSize.
CSize PKSplitterWnd::getMinSize()
{
    return calcSplitMinimum(paneList(), barSizes(), isVerticalSplit()).minSize;
}

bool PKSplitterWnd::canAdjustSize(int index, int delta, int step)
{
    return pk::canAdjustSize(paneList(), index, delta, step);
}

// Changes the size records only; the windows stay where they are until movePanes runs.
bool PKSplitterWnd::adjustSize(int index, int delta, int step)
{
    return pk::adjustSize(paneList(), index, delta, step);
}

// Walks the split axis with a running position, turning the sizes into offsets, bar rectangles and
// window positions. Panes of 200 and 295 with a bar of 5 give the bar 200 to 205 and the second
// pane offset 205. Every change of pane sizes has to end here to become visible.
void PKSplitterWnd::movePanes()
{
    assertOwningThread();
    const CRect client = clientRect();
    const bool stacked = isVerticalSplit();
    int position = 0;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        PKSplitterPane& pane = *m_panes[i];
        if (i > 0) {
            PKSplitterBar& bar = m_bars[i - 1];
            const int end = position + bar.size();
            bar.rect(stacked ? CRect(0, position, client.Width(), end) : CRect(position, 0, end, client.Height()));
            position = end;
        }
        pane.offset(position);
        position += pane.currentSize();
        if (PKChildWnd* wnd = pane.getWnd()) {
            if (stacked)
                wnd->setPositionAndSize(0, pane.offset(), client.Width(), pane.currentSize(), true);
            else
                wnd->setPositionAndSize(pane.offset(), 0, pane.currentSize(), client.Height(), true);
        }
    }
    invalidate();
}

// Tests the rectangles left by the last movePanes. PtInRect excludes the far edge, so a bar from
// 200 to 205 is hit at 200 through 204.
int PKSplitterWnd::barIndex(CPoint point) const
{
    for (size_t i = 0; i < m_bars.size(); ++i) {
        if (m_bars[i].rect().PtInRect(point))
            return int(i);
    }
    return -1;
}

Qt::CursorShape PKSplitterWnd::cursorAt(CPoint point) const
{
    // During a drag the shape stays the same even when the pointer has left the bar.
    if (dragging())
        return Qt::PointingHandCursor;
    if (barIndex(point) >= 0)
        return isVerticalSplit() ? Qt::SizeVerCursor : Qt::SizeHorCursor;
    return Qt::ArrowCursor;
}

void PKSplitterWnd::onClose()
{
    if (!m_name.isEmpty()) {
        for (const auto& pane : m_panes)
            pane->closeWindow();
    }
    PKManagerWnd::onClose();
}

void PKSplitterWnd::onDraw(XDC& dc)
{
    for (PKSplitterBar& bar : m_bars)
        bar.draw(dc);
}

void PKSplitterWnd::onSize(UINT type, int cx, int cy)
{
    // A size of zero would squeeze the panes to their minimums and lose their proportions, so it
    // is ignored.
    if (cx == 0 || cy == 0)
        return;
    const std::vector<SplitPane*> panes = paneList();
    const std::vector<int> bars = barSizes();
    const SplitMinimum sums = calcSplitMinimum(panes, bars, isVerticalSplit());
    // Panes cannot go below their minimums, so a smaller window is laid out at the minimum sums:
    // 300 pixels against a sum of 400 are fitted as 400.
    cx = std::max(cx, int(sums.minSize.cx));
    cy = std::max(cy, int(sums.minSize.cy));
    setMinSize(sums.minSize);
    fitPanes(panes, bars, isVerticalSplit() ? cy : cx);
    movePanes();
    PKManagerWnd::onSize(type, cx, cy);
}

bool PKSplitterWnd::onSetCursor(UINT hitTest, UINT message)
{
    QWidget* peer = widget();
    if (peer) {
        // The hook brings no position, so the pointer is read from Qt and converted to this
        // widget's coordinates, the ones the bar rectangles use.
        const QPoint local = peer->mapFromGlobal(QCursor::pos());
        const CPoint point(local.x(), local.y());
        if (dragging() || barIndex(point) >= 0) {
            setCursor(cursorAt(point));
            return true;
        }
    }
    return PKManagerWnd::onSetCursor(hitTest, message);
}

// Action 1 on a bar starts a drag and action 0 ends it; a press elsewhere leaves m_dragBar at -1.
void PKSplitterWnd::onLeftMouseButton(int action, CPoint point)
{
    if (action == 1) {
        m_dragBar = barIndex(point);
        if (m_dragBar < 0)
            return;
        const PKSplitterBar& bar = m_bars[size_t(m_dragBar)];
        // Remembers where in the bar it was grabbed, so that it does not jump. With width 1,
        // border 2, leading edge 200 and a press at 203, the anchor is 0 + 2 + 203 - 200 = 5;
        // onMouseMove then gets 2 + 203 - 5 = 200, the unchanged edge, and at 213 it gets 210.
        m_dragAnchor = bar.width() / 2 + bar.border() + along(point) - leadingEdge(bar);
        dragging(true);
        invalidate();
        setCursor(cursorAt(point));
        // Keeps the mouse moves coming here once the pointer leaves the bar.
        setCapture();
    } else if (action == 0 && dragging()) {
        dragging(false);
        releaseCapture();
    }
}

void PKSplitterWnd::onMouseMove(UINT, CPoint point)
{
    if (!dragging() || m_dragBar < 0 || m_dragBar >= getBarCount())
        return;
    const PKSplitterBar& bar = m_bars[size_t(m_dragBar)];
    const int target = bar.width() / 2 + bar.border() + along(point) - m_dragAnchor;
    // The bar's index is also that of the pane before it, as moveEdge expects. The distance is
    // measured from the bar's present edge, not from the last mouse position, so after a refused
    // move the next one asks for the whole remaining distance.
    if (moveEdge(paneList(), m_dragBar, target - leadingEdge(bar)))
        movePanes();
}

// Contents, flow layout and scrolling by moving elements, shared by component and manager
// windows.
#include "pkscrollingwnd.h"

#include "pkflowlayout.h"

using namespace pk;

PKScrollingWnd::PKScrollingWnd() = default;

PKScrollingWnd::~PKScrollingWnd() = default;

CSize PKScrollingWnd::getContentsSize()
{
    return m_contentsSize;
}

void PKScrollingWnd::setContentsSize(int cx, int cy)
{
    m_contentsSize = CSize(cx, cy);
}

CPoint PKScrollingWnd::getScrollPosition() const
{
    return m_scroll.offset();
}

void PKScrollingWnd::updateBar(int bar, PKScrollAxis& axis, int contentsPx)
{
    const int flag = bar == SB_VERT ? kFlagVerticalScroll : kFlagHorizontalScroll;
    // An axis is managed only while the window exists and its flag is set. Otherwise the axis is
    // reset, and the move that reset() returns is still applied to the elements below.
    const bool managed = hasWindow() && isFlagSet(flag);
    // Read the client area for each bar: the bar before may have come or gone.
    const CRect client = clientRect();
    const int move = managed
        ? axis.setExtents(contentsPx, bar == SB_VERT ? client.Height() : client.Width())
        : axis.reset();
    if (move != 0)
        bar == SB_VERT ? moveContents(0, move) : moveContents(move, 0);
    // Only the return value of getScrollInfo matters here: an unmanaged axis is written to the
    // window only if the window still reports a bar for it.
    PKScrollInfo shown;
    if (managed || getScrollInfo(bar, shown))
        setScrollInfo(bar, axis.info());
}

void PKScrollingWnd::updateScrollBars()
{
    assertOwningThread();
    // The vertical axis comes second and so measures the client height after any change to the
    // horizontal bar. A change the other way round is picked up by the next round in layOutFlow.
    updateBar(SB_HORZ, m_scroll.horizontal, m_contentsSize.cx);
    updateBar(SB_VERT, m_scroll.vertical, m_contentsSize.cy);
}

// Expects the scroll model to have taken the step already: the bars are set from its new state,
// and only on the axis that moved. A zero move returns before any bar or element is touched.
void PKScrollingWnd::applyMove(const CPoint& move)
{
    if (move.x == 0 && move.y == 0)
        return;
    if (move.x != 0)
        setScrollInfo(SB_HORZ, m_scroll.horizontal.info());
    if (move.y != 0)
        setScrollInfo(SB_VERT, m_scroll.vertical.info());
    // Both distances go in one call, so a diagonal scroll moves the elements once, not once per
    // axis.
    moveContents(move.x, move.y);
}

void PKScrollingWnd::scrollToPosition(const CPoint& position)
{
    applyMove(m_scroll.scrollTo(position));
}

void PKScrollingWnd::adjustScrollPosition(int dx, int dy)
{
    applyMove(m_scroll.scrollBy(dx, dy));
}

std::vector<CPoint> PKScrollingWnd::layOutFlow(const std::vector<CSize>& sizes)
{
    assertOwningThread();
    FlowLayout flow;
    // A bar that comes or goes changes the row width: lay out again until the bars stay. A
    // narrower row never makes the contents smaller, so each bar comes at most once and three
    // rounds settle it.
    for (int round = 0; round < 3; ++round) {
        const CRect client = clientRect();
        flow = flowLayout(sizes, client.Width());
        // Must be set before updateScrollBars(), which reads the contents size to decide on the
        // bars.
        m_contentsSize = flow.contents;
        m_scroll.lineStep = flow.lineStep;
        updateScrollBars();
        // An unchanged client area means that the row width used for this layout still holds.
        if (clientRect() == client)
            break;
    }
    // Read after the loop, because updating the bars can change the scroll position. Subtracting
    // it turns contents coordinates into client ones: a place at (0, 300) with an offset of (0,
    // 120) becomes (0, 180).
    const CPoint offset = getScrollPosition();
    for (CPoint& position : flow.positions)
        position.Offset(-offset.x, -offset.y);
    return flow.positions;
}

void PKScrollingWnd::onHScroll(int position)
{
    applyMove(m_scroll.thumb(SB_HORZ, position));
}

void PKScrollingWnd::onVScroll(int position)
{
    applyMove(m_scroll.thumb(SB_VERT, position));
}

// These hooks share one path: the model takes the step and returns the distance for the elements,
// and applyMove carries it out. An override that skips applyMove would leave bars and elements out
// of step with the model.
void PKScrollingWnd::onScrollUp() { applyMove(m_scroll.lineUp()); }
void PKScrollingWnd::onScrollDown() { applyMove(m_scroll.lineDown()); }
void PKScrollingWnd::onScrollLeft() { applyMove(m_scroll.lineLeft()); }
void PKScrollingWnd::onScrollRight() { applyMove(m_scroll.lineRight()); }
void PKScrollingWnd::onScrollHome() { applyMove(m_scroll.home()); }
void PKScrollingWnd::onScrollEnd() { applyMove(m_scroll.end()); }
void PKScrollingWnd::onScrollPageUp() { applyMove(m_scroll.pageUp()); }
void PKScrollingWnd::onScrollPageDown() { applyMove(m_scroll.pageDown()); }
void PKScrollingWnd::onScrollPageHome() { applyMove(m_scroll.pageHome()); }
void PKScrollingWnd::onScrollPageEnd() { applyMove(m_scroll.pageEnd()); }
void PKScrollingWnd::onScrollPageLeft() { applyMove(m_scroll.pageLeft()); }
void PKScrollingWnd::onScrollPageRight() { applyMove(m_scroll.pageRight()); }

/* PKScrollingWnd: what the component window and the manager window share: a contents size,
 * the flow layout of their elements, and scrolling by moving the elements. Window flags 0 and
 * 1 switch the horizontal and vertical bar on; a bar shows only while the contents are longer
 * than the client area. Layouts place the elements at the current scroll position, so the
 * elements and the bars always agree and every part of the contents stays reachable.
 * Threads: as PKBaseWnd (the owning thread). */
#ifndef PANEKIT_PKSCROLLINGWND_H
#define PANEKIT_PKSCROLLINGWND_H

#include <vector>

#include <Panekit/pkchildwnd.h>
#include <Panekit/pkscrollmodel.h>

class PKScrollingWnd : public PKChildWnd {
public:
    PKScrollingWnd();
    ~PKScrollingWnd() override;

    /* The extent of the laid-out elements. */
    CSize getContentsSize() override;
    /* Sets the contents size; the scroll bars follow at the next updateScrollBars. */
    void setContentsSize(int cx, int cy);
    /* The height of the tallest row of the last layout (the vertical line). */
    int lineStep() const noexcept { return m_scroll.lineStep; }

    void onHScroll(int position) override;
    void onVScroll(int position) override;
    void onScrollUp() override;
    void onScrollDown() override;
    void onScrollLeft() override;
    void onScrollRight() override;
    void onScrollHome() override;
    void onScrollEnd() override;
    void onScrollPageUp() override;
    void onScrollPageDown() override;
    void onScrollPageHome() override;
    void onScrollPageEnd() override;
    void onScrollPageLeft() override;
    void onScrollPageRight() override;

protected:
    /* Where the view stands in the contents, in pixels. */
    CPoint getScrollPosition() const;
    /* Maps the contents size onto the bars of the flagged axes (others lose their bar). A
     * position that no longer fits moves the elements with it. */
    void updateScrollBars();
    /* Scrolls to a point of the contents (pixels), kept within the range. */
    void scrollToPosition(const CPoint& position);
    /* Scrolls by a distance (pixels), kept within the range. */
    void adjustScrollPosition(int dx, int dy);
    /* Moves every element by (dx, dy) without repainting each, then repaints once. */
    virtual void moveContents(int dx, int dy) = 0;
    /* The flow layout of elements with these sizes: sets the contents size and line step,
     * updates the bars (laying out again while a bar comes or goes) and returns each
     * element's place at the current scroll position. */
    std::vector<CPoint> layOutFlow(const std::vector<CSize>& sizes);
    const PKScrollModel& scrollModel() const noexcept { return m_scroll; }

private:
    /* Moves the elements by a scroll step's move and shows the new positions on the bars. */
    void applyMove(const CPoint& move);
    void updateBar(int bar, PKScrollAxis& axis, int contentsPx);

    CSize m_contentsSize;
    PKScrollModel m_scroll;
};

#endif

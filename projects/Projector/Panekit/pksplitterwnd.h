/* PKSplitterWnd: a manager window that lays its child windows, the panes, side by side or
 * stacked, with a bar between each two neighbours that the user drags to move space from one
 * to the other. Each pane keeps a preferred, a minimum and a maximum size and may be fixed; a
 * change of the splitter's size goes to the panes that may grow or comes from those above
 * their minimums (pksplitsizing.h), so that the panes and bars always fill it.
 * Threads: as PKBaseWnd (the owning thread). */
#ifndef PANEKIT_PKSPLITTERWND_H
#define PANEKIT_PKSPLITTERWND_H

#include <memory>
#include <vector>

#include <Qt>

#include <vellrt/vlstring.h>

#include <Panekit/pkmanagerwnd.h>
#include <Panekit/pksplitsizing.h>

class PKChildWnd;

/* One pane: its window (owned by the splitter's child list, never by the record), its sizes
 * on the split axis and its own limits. */
class PKSplitterPane : public pk::SplitPane {
public:
    PKSplitterPane() = default;
    PKSplitterPane(const PKSplitterPane&) = default;
    PKSplitterPane& operator=(const PKSplitterPane&) = default;

    bool fixed() const override { return m_fixed; }
    void fixed(bool on) override { m_fixed = on; }
    bool vertical() const { return m_vertical; }
    void vertical(bool on) { m_vertical = on; }
    /* The own limits; 0 = none. */
    void minSize(int size) { m_minSize = size; }
    void maxSize(int size) { m_maxSize = size; }
    /* The larger of the own minimum and the window's. */
    int minSize() const override;
    /* The smaller of the own maximum and the window's where both are set; 0 = none. */
    int maxSize() const override;
    CSize minWndSize() const override;
    int contentsSize() const override;
    int preferredSize() const override { return m_preferredSize; }
    void preferredSize(int size) override { m_preferredSize = size; }
    int currentSize() const override { return m_currentSize; }
    void currentSize(int size) override { m_currentSize = size; }
    int offset() const { return m_offset; }
    void offset(int value) { m_offset = value; }
    PKChildWnd* getWnd() const { return m_wnd; }
    void setWnd(PKChildWnd* wnd) { m_wnd = wnd; }
    /* Resets every field; the window is not touched. */
    void clear() { *this = PKSplitterPane(); }
    /* Hides the pane's window (a child window cannot be minimised). */
    void closeWindow();

private:
    /* The split-axis part of a window size. */
    int along(const CSize& size) const { return m_vertical ? size.cy : size.cx; }

    PKChildWnd* m_wnd = nullptr;
    int m_currentSize = 0;
    int m_preferredSize = 0;
    int m_minSize = 0;
    int m_maxSize = 0;
    int m_offset = 0;
    bool m_fixed = false;
    bool m_vertical = false;
};

/* The bar between two panes: a line of width pixels with border pixels on each side. */
class PKSplitterBar {
public:
    explicit PKSplitterBar(bool vertical = false, int width = 2, int border = 2,
                           DWORD lineColor = 0xC8C8C8, DWORD fillColor = CLR_NONE)
        : m_vertical(vertical), m_width(width), m_border(border), m_lineColor(lineColor),
          m_fillColor(fillColor)
    {
    }

    int size() const { return m_width + 2 * m_border; }
    /* Fills the rectangle (unless no fill colour), then the line across the bar's middle. */
    void draw(XDC& dc);

    bool vertical() const { return m_vertical; }
    int width() const { return m_width; }
    int border() const { return m_border; }
    DWORD lineColor() const { return m_lineColor; }
    DWORD fillColor() const { return m_fillColor; }
    const CRect& rect() const { return m_rect; }
    void rect(const CRect& r) { m_rect = r; }

private:
    bool m_vertical;
    int m_width;
    int m_border;
    DWORD m_lineColor;
    DWORD m_fillColor;
    CRect m_rect;
};

class PKSplitterWnd : public PKManagerWnd {
public:
    /* Splitter flag bits. */
    static constexpr int kStacked = 1;
    static constexpr int kDragging = 2;

    /* flags: kStacked stacks the panes top to bottom, 0 lays them side by side. */
    PKSplitterWnd(int flags, const vell::VLString& name);
    /* Frees the pane records; the manager then deletes the pane windows. */
    ~PKSplitterWnd() override;

    /* Appends a pane holding child (not created yet: the splitter creates it inside itself,
     * so its own window must exist) with the preferred size. From the second pane on, the
     * bar in front of it gets the width, border and colours. fixed with a size keeps the pane
     * at exactly that size; otherwise the limits are the child's own minimum and maximum, and
     * a child whose two are equal and not 0 is fixed at size. */
    void addPane(PKChildWnd* child, int size, int barWidth, int barBorder, DWORD lineColor,
                 DWORD fillColor, bool fixed);
    /* Puts another created child of the splitter into a pane and places the panes again; the
     * previous window is not touched. Nothing for a bad index or null. */
    void setPane(int index, PKChildWnd* wnd);
    /* A pane's size at the cost of the following panes; nothing when they cannot give it. */
    void setPaneSize(int index, int size);
    /* The same, else at the cost of the previous panes; the fixed flag is set on success. */
    void setPaneSize(int index, int size, bool fixed);
    /* Valid indexes only: others throw vell::VLIndexOutOfBoundsException. */
    PKSplitterPane* getPane(int index);
    PKSplitterBar* getBar(int index);
    int getPaneCount() const { return int(m_panes.size()); }
    int getBarCount() const { return int(m_bars.size()); }
    /* The first pane holding the window; null or -1 when none. */
    PKSplitterPane* findPane(PKChildWnd* wnd);
    int getPaneIndex(PKChildWnd* wnd);
    /* Forgets every pane and bar, and closes and deletes the pane windows. */
    void clearPanes();

    void calcMinSize(CSize& minSize, int& totalSize, int& growableCount, int& shrinkableCount) const;
    bool canAdjustSize(int index, int delta, int step);
    bool adjustSize(int index, int delta, int step);
    /* Places the panes and bars one after the other and repaints. */
    void movePanes();
    void adjustPanes() { movePanes(); }
    /* The first bar whose rectangle holds the client point; -1 when none. */
    int barIndex(CPoint point) const;
    /* The cursor for the pointer at a client point: the hand while dragging, the resize
     * cursor of the split axis over a bar, the arrow elsewhere. */
    Qt::CursorShape cursorAt(CPoint point) const;

    bool isVerticalSplit() const { return (m_splitFlags & kStacked) != 0; }
    bool isHorizontalSplit() const { return !isVerticalSplit(); }
    /* Any of the given splitter flag bits (not the window flags of PKBaseWnd). */
    bool isSplitFlagSet(int flags) const { return (m_splitFlags & flags) != 0; }
    void setSplitFlag(int flags, bool on);
    bool dragging() const { return isSplitFlagSet(kDragging); }
    void dragging(bool on) { setSplitFlag(kDragging, on); }
    const vell::VLString& name() const { return m_name; }

    /* Forgets the panes and bars, then closes and deletes the children. */
    void clear() override;
    CSize getMinSize() override;
    void onClose() override;
    /* Draws the bars; the panes cover the rest. */
    void onDraw(XDC& dc) override;
    /* Shares the change out over the panes (never below the minimum sums) and places them. */
    void onSize(UINT type, int cx, int cy) override;
    bool onSetCursor(UINT hitTest, UINT message) override;
    /* Bar dragging: a press on a bar starts it (the mouse is captured), the release ends it. */
    void onLeftMouseButton(int action, CPoint point) override;
    void onMouseMove(UINT keyFlags, CPoint point) override;
    /* The panes stay where the splitter puts them. */
    void onLayoutChildren() override {}

private:
    std::vector<pk::SplitPane*> paneList() const;
    std::vector<int> barSizes() const;
    int along(const CPoint& p) const { return isVerticalSplit() ? p.y : p.x; }
    int leadingEdge(const PKSplitterBar& bar) const { return bar.vertical() ? bar.rect().top : bar.rect().left; }

    vell::VLString m_name;
    int m_splitFlags = 0;
    int m_dragAnchor = 0;
    int m_dragBar = -1;
    std::vector<std::unique_ptr<PKSplitterPane>> m_panes;
    std::vector<PKSplitterBar> m_bars;
};

#endif

// The scroll model and the flow layout without windows: line, page, home and end steps, thumb
// moves, large contents, and the layout tables of the component and manager windows.
#include <gtest/gtest.h>

#include <Panekit/pkflowlayout.h>
#include <Panekit/pkscrollmodel.h>

#include "recordingwnd.h"

namespace {

/* A model over contents of cx x cy in a view of clientX x clientY, both bars on. */
PKScrollModel model(int cx, int cy, int clientX, int clientY, int lineStep)
{
    // An axis moves only if its contents exceed its view, so model(300, 1000, 300, 400, 40)
    // scrolls vertically but not horizontally.
    PKScrollModel m;
    m.horizontal.setExtents(cx, clientX);
    m.vertical.setExtents(cy, clientY);
    m.lineStep = lineStep;
    return m;
}

TEST(ScrollModel, BarMapsContentsAndView)
{
    PKScrollAxis axis;
    // The return value is how far the contents must move to stay in range, here nothing. The last
    // position is contents less view, 1000 - 400 = 600.
    EXPECT_EQ(axis.setExtents(1000, 400), 0);
    EXPECT_EQ(axis.info(), (PKScrollInfo{0, 1000, 400, 0}));
    EXPECT_TRUE(axis.needsBar());
    EXPECT_EQ(axis.lastPosition(), 600);
    axis.setExtents(400, 400);
    EXPECT_FALSE(axis.needsBar()) << "contents that just fit need no bar";
}

// Steps return the distance the contents move, so going down is negative while the offset grows. A
// page is the view less one line, 400 - 40 = 360, which leaves 600 - 360 = 240 for the end step.
TEST(ScrollModel, PageAndEndStepsMoveTheContents)
{
    PKScrollModel m = model(300, 1000, 300, 400, 40);
    EXPECT_EQ(m.pageDown(), CPoint(0, -360)) << "a page leaves one line of the last in view";
    EXPECT_EQ(m.pageEnd(), CPoint(0, -240));
    EXPECT_EQ(m.offset(), CPoint(0, 600)) << "600 in all to the end";
    EXPECT_EQ(m.pageDown(), CPoint(0, 0));
    EXPECT_EQ(m.lineUp(), CPoint(0, 40));
    EXPECT_EQ(m.pageUp(), CPoint(0, 360));
    EXPECT_EQ(m.pageUp(), CPoint(0, 200)) << "stops at the top";
    EXPECT_EQ(m.lineUp(), CPoint(0, 0));
}

// A horizontal line is 32 pixels whatever lineStep says, so a page is 400 - 32 = 368. After both,
// the offset is 400 and 200 remain to the end.
TEST(ScrollModel, HorizontalStepsAndHomeEnd)
{
    PKScrollModel m = model(1000, 300, 400, 300, 40);
    EXPECT_EQ(m.lineRight(), CPoint(-32, 0));
    EXPECT_EQ(m.pageRight(), CPoint(-368, 0));
    EXPECT_EQ(m.end(), CPoint(-200, 0));
    EXPECT_EQ(m.lineRight(), CPoint(0, 0));
    EXPECT_EQ(m.home(), CPoint(600, 0));
    EXPECT_EQ(m.pageLeft(), CPoint(0, 0));
}

TEST(ScrollModel, PageHomeReturnsBothWaysInOneMove)
{
    PKScrollModel m = model(1000, 1000, 400, 400, 50);
    m.lineRight();
    m.lineDown();
    m.lineDown();
    // One line right is 32 and two lines down are 2 x 50, undone together in a single result.
    EXPECT_EQ(m.pageHome(), CPoint(32, 100));
    EXPECT_EQ(m.offset(), CPoint(0, 0));
    EXPECT_EQ(m.pageEnd(), CPoint(-600, -600));
    // Home keeps the vertical position.
    EXPECT_EQ(m.home(), CPoint(600, 0));
    EXPECT_EQ(m.offset(), CPoint(0, 600));
}

TEST(ScrollModel, SmallViewsPageByOneLine)
{
    // Both views are smaller than their line steps, 30 against 40 and 20 against 32, so view less
    // line would be negative and the line step is used.
    PKScrollModel m = model(100, 1000, 20, 30, 40);
    EXPECT_EQ(m.pageDown(), CPoint(0, -40)) << "a view smaller than a line pages by a line";
    EXPECT_EQ(m.pageRight(), CPoint(-32, 0));
    m.lineStep = 0;
    EXPECT_EQ(m.lineDown(), CPoint(0, 0)) << "no line step: the line steps do nothing";
}

TEST(ScrollModel, AxesWithoutABarNeverMove)
{
    // No extents are set, so each axis has nothing to scroll, even with a line step.
    PKScrollModel m;
    m.lineStep = 40;
    EXPECT_EQ(m.lineDown(), CPoint(0, 0));
    EXPECT_EQ(m.pageEnd(), CPoint(0, 0));
    EXPECT_EQ(m.thumb(pk::SB_VERT, 300), CPoint(0, 0));
}

TEST(ScrollModel, ThumbMovesAndShrinkingViewsKeepThePositionInRange)
{
    PKScrollModel m = model(300, 1000, 300, 400, 40);
    EXPECT_EQ(m.thumb(pk::SB_VERT, 250), CPoint(0, -250));
    // Already at 250, so only 600 - 250 = 350 are left to move.
    EXPECT_EQ(m.thumb(pk::SB_VERT, 9999), CPoint(0, -350)) << "a thumb stops at the last position";
    // A taller view: the position comes back so that the contents end at the view's end.
    EXPECT_EQ(m.vertical.setExtents(1000, 800), 400);
    // The last position is now 1000 - 800 = 200, so the offset falls from 600 and the contents
    // move back by 400.
    EXPECT_EQ(m.offset(), CPoint(0, 200));
    EXPECT_EQ(m.vertical.reset(), 200);
    EXPECT_EQ(m.offset(), CPoint(0, 0));
}

TEST(ScrollModel, LargeContentsScrollInUnitsOfSeveralPixels)
{
    PKScrollAxis axis;
    axis.setExtents(100000, 500);
    // Bar values are in units of 4 pixels, while offsets and the returned moves stay in pixels:
    // 100000 / 4 = 25000 and 500 / 4 = 125.
    EXPECT_EQ(axis.scale(), 4);
    EXPECT_EQ(axis.maximum(), 25000);
    EXPECT_EQ(axis.page(), 125);
    EXPECT_LT(axis.lastPosition(), PKScrollAxis::kUnitLimit);
    EXPECT_EQ(axis.scrollBy(40), -40);
    EXPECT_EQ(axis.scrollBy(1), -4) << "at least one unit";
    // thumbTo takes units: 1000 units are 4000 pixels, and the two steps before had reached 44, so
    // the contents move by 3956.
    EXPECT_EQ(axis.thumbTo(1000), -3956);
    EXPECT_EQ(axis.offset(), 4000);
    // scrollTo takes pixels and stops at the last unit, 25000 - 125 = 24875.
    EXPECT_EQ(axis.scrollTo(200000), -(24875 * 4 - 4000));
}

struct FlowCase {
    const char* name;
    std::vector<CSize> sizes;
    int rowWidth;
    std::vector<CPoint> positions;
    CSize contents;
    // The height of the tallest row, which need not be the first: "wide first" has rows of 20 and
    // 30 and expects 30.
    int lineStep;
};

// An item wraps when its right edge would pass rowWidth, so 125 + 125 still fits in 250. An item
// wider than the row gets a row to itself, without an empty row before it, and the contents then
// grow wider than rowWidth. In "components" the third item would end at 300, so it starts a row at
// y 40, below the taller item.
TEST(FlowLayout, RowsWrapAtTheRightEdge)
{
    const FlowCase cases[] = {
        {"components", {{100, 30}, {100, 40}, {100, 30}}, 250, {{0, 0}, {100, 0}, {0, 40}}, {200, 70}, 40},
        {"children", {{200, 100}, {200, 150}, {200, 100}}, 450, {{0, 0}, {200, 0}, {0, 150}}, {400, 250}, 150},
        {"wide first", {{300, 20}, {50, 30}}, 250, {{0, 0}, {0, 20}}, {300, 50}, 30},
        {"wide later", {{50, 30}, {300, 20}, {10, 10}}, 250, {{0, 0}, {0, 30}, {0, 50}}, {300, 60}, 30},
        {"exact fit", {{125, 10}, {125, 10}}, 250, {{0, 0}, {125, 0}}, {250, 10}, 10},
        {"empty", {}, 250, {}, {0, 0}, 0},
        {"zero width", {{40, 10}, {40, 10}}, 0, {{0, 0}, {0, 10}}, {40, 20}, 10},
    };
    for (const FlowCase& c : cases) {
        const pk::FlowLayout layout = pk::flowLayout(c.sizes, c.rowWidth);
        EXPECT_EQ(layout.positions, c.positions) << c.name;
        EXPECT_EQ(layout.contents, c.contents) << c.name;
        EXPECT_EQ(layout.lineStep, c.lineStep) << c.name;
    }
}

} // namespace

// The splitter window: adding panes, sharing out size changes, fixed panes, dragging a bar,
// cursors, drawing the bars, and the pane records when panes or the splitter go away.
#include <climits>
#include <memory>

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <desktop/testing/qtapptest.h>
#include <vellrt/vlexception.h>

#include <Panekit/pkrouting.h>
#include <Panekit/pksplitterwnd.h>

#include "recordingwnd.h"

namespace {

using namespace pk;

// Each test builds a Host, adds panes through it and compares exact pixel rectangles after a
// resize, a drag or a removal. Sizes run along one axis, left to right by default or top to bottom
// with kStacked, and each bar takes three pixels between two panes. Mouse and size events go
// through routeMessage rather than the real event system, so the handlers run in the order
// written. The splitter owns the pane windows it accepts, so tests keep plain pointers to them and
// count destructor calls to check ownership.
class SplitterWindow : public desktop::testing::QtAppTest {};

/* A pane window that counts its deletion. */
class PaneWnd : public PKChildWnd {
public:
    explicit PaneWnd(int* deleted = nullptr) : m_deleted(deleted) {}
    ~PaneWnd() override
    {
        if (m_deleted)
            ++*m_deleted;
    }

private:
    int* m_deleted;
};

/* A shown host widget with a splitter of the given client size in it. */
struct Host {
    QWidget widget;
    // Declared after the widget, so it is destroyed first, while the parent widget it was created
    // in still exists.
    std::unique_ptr<PKSplitterWnd> splitter;

    // The host is shown because Qt lets only a visible widget grab the mouse, which the drag test
    // checks. The initial size is set before createAt, so the window starts with the client size
    // the expected rectangles are based on.
    Host(int flags, int cx, int cy) : splitter(std::make_unique<PKSplitterWnd>(flags, vell::VLString()))
    {
        widget.resize(1000, 1000);
        widget.show();
        splitter->setInitialSize(cx, cy);
        EXPECT_TRUE(splitter->createAt(0, 0, &widget));
    }
    // The returned pointer is only borrowed: the splitter deletes the pane, so it must not be used
    // after clearPanes, closeWindow or the end of the Host. The two colours are those of the bar's
    // line and of the fill beside it.
    PaneWnd* add(int size, bool fixed = false, int* deleted = nullptr)
    {
        auto* pane = new PaneWnd(deleted);
        splitter->addPane(pane, size, 1, 1, 0x000000, 0x969696, fixed);
        return pane;
    }
};

CRect geometry(const PKBaseWnd& window)
{
    return CRect(window.widget()->geometry());
}

// Only moves carry MK_LBUTTON, as in a drag with the button held; presses and releases pass no key
// flags.
void mouse(PKBaseWnd& window, UINT message, int x, int y)
{
    routeMessage(window, mouseMessage(message, message == WM_MOUSEMOVE ? MK_LBUTTON : 0, CPoint(x, y)));
}

TEST_F(SplitterWindow, AddedPanesFillTheSplitterWithBarsBetween)
{
    Host host(0, 400, 300);
    PaneWnd* a = host.add(100);
    EXPECT_EQ(geometry(*a), CRect(0, 0, 400, 300)) << "a lone pane takes the whole splitter";
    EXPECT_EQ(host.splitter->getBarCount(), 0);
    PaneWnd* b = host.add(150);
    EXPECT_EQ(geometry(*a), CRect(0, 0, 100, 300)) << "the first pane returns to its preferred size";
    EXPECT_EQ(host.splitter->getBar(0)->rect(), CRect(100, 0, 103, 300));
    // The second pane asked for 150 but ends at the edge: 400 - 100 - 3 leaves it 297. The last
    // pane that is not fixed absorbs whatever the others leave.
    EXPECT_EQ(geometry(*b), CRect(103, 0, 400, 300)) << "the new pane takes the rest, up to the edge";
    EXPECT_EQ(host.splitter->getPane(1)->offset(), 103);
    EXPECT_EQ(b->size(), CSize(297, 300)) << "the pane window's stored size follows";
    EXPECT_EQ(host.splitter->getPaneIndex(b), 1);
    EXPECT_EQ(host.splitter->findPane(a), host.splitter->getPane(0));
    // An unknown window is an ordinary answer of -1, while a bad index throws. Two panes have a
    // single bar, so bar 1 is already past the end.
    EXPECT_EQ(host.splitter->getPaneIndex(nullptr), -1);
    EXPECT_THROW(host.splitter->getPane(-1), vell::VLIndexOutOfBoundsException);
    EXPECT_THROW(host.splitter->getBar(1), vell::VLIndexOutOfBoundsException);
}

TEST_F(SplitterWindow, SizeChangesAreSharedOutAndKeepTheMinimums)
{
    Host host(PKSplitterWnd::kStacked, 300, 400);
    PaneWnd* a = host.add(100);
    PaneWnd* b = host.add(150);
    ASSERT_EQ(geometry(*b), CRect(0, 103, 300, 400));

    // The growth is odd on purpose, 501 - 400 = 101, to pin the rounding: the first pane gets 50
    // and becomes 150, the second gets 51 and goes from 297 to 348, which ends at 153 + 348 = 501.
    host.splitter->setSize(300, 501, true);
    EXPECT_EQ(geometry(*a), CRect(0, 0, 300, 150)) << "the first growable pane takes half";
    EXPECT_EQ(geometry(*b), CRect(0, 153, 300, 501)) << "the second takes the rest";

    routeMessage(*host.splitter, sizeMessage(SIZE_RESTORED, 300, 0));
    EXPECT_EQ(geometry(*a), CRect(0, 0, 300, 150)) << "a zero size changes no pane";

    // Ten pixels cannot hold both panes and the bar, which need 19. The panes stop at their
    // minimum of 8 instead of shrinking to zero or below.
    host.splitter->setSize(300, 10, true);
    EXPECT_EQ(host.splitter->getPane(0)->currentSize(), 8);
    EXPECT_EQ(host.splitter->getPane(1)->currentSize(), 8);
    EXPECT_EQ(host.splitter->getMinSize(), CSize(0, 8 + 3 + 8)) << "the minimum is the sum of the panes and bars";
    EXPECT_EQ(host.splitter->getPane(0)->preferredSize(), 100) << "resizing keeps the preferred sizes";
}

TEST_F(SplitterWindow, WindowsWithOneSizeMakeFixedPanes)
{
    Host host(0, 400, 300);
    auto* firm = new PaneWnd;
    // An equal minimum and maximum width makes the pane fixed even though addPane is told false.
    // The limits are set before the pane is added, which is why this test does not use Host::add
    // for it.
    firm->setMinSize(60, 0);
    firm->setMaxSize(60, 0);
    host.splitter->addPane(firm, 80, 1, 1, 0, 0x969696, false);
    PaneWnd* rest = host.add(100);
    const PKSplitterPane* pane = host.splitter->getPane(0);
    EXPECT_TRUE(pane->fixed());
    EXPECT_EQ(pane->minSize(), 80) << "the requested size, not the window's";
    EXPECT_EQ(pane->currentSize(), 80);

    // The whole growth of 200 goes to the pane that is not fixed, which starts at 80 + 3 = 83 and
    // now reaches 600.
    host.splitter->setSize(600, 300, true);
    EXPECT_EQ(geometry(*firm), CRect(0, 0, 80, 300));
    EXPECT_EQ(geometry(*rest), CRect(83, 0, 600, 300));

    auto* explicitlyFixed = new PaneWnd;
    // The new pane takes 50 at the right edge and its bar 3, so the middle pane must end at 600 -
    // 50 - 3 = 547. The first pane is fixed and gives nothing.
    host.splitter->addPane(explicitlyFixed, 50, 1, 1, 0, 0x969696, true);
    EXPECT_TRUE(host.splitter->getPane(2)->fixed());
    EXPECT_EQ(host.splitter->getPane(2)->currentSize(), 50) << "a fixed pane added last keeps its size";
    EXPECT_EQ(geometry(*rest), CRect(83, 0, 547, 300)) << "the panes before it make room";
}

TEST_F(SplitterWindow, DraggingABarMovesSpaceBetweenItsNeighbours)
{
    Host host(0, 400, 300);
    PaneWnd* a = host.add(100);
    PaneWnd* b = host.add(150);
    EXPECT_EQ(host.splitter->cursorAt(CPoint(101, 50)), Qt::SizeHorCursor);
    EXPECT_EQ(host.splitter->cursorAt(CPoint(50, 50)), Qt::ArrowCursor) << "elsewhere the default cursor";

    mouse(*host.splitter, WM_LBUTTONDOWN, 50, 50);
    EXPECT_FALSE(host.splitter->dragging()) << "a press away from a bar starts nothing";

    // The bar covers x 100 to 102, so this press grips it two pixels from its left edge. That
    // offset holds for the whole drag: a move to 132 puts the bar at 130, and the change in y has
    // no effect.
    mouse(*host.splitter, WM_LBUTTONDOWN, 102, 50);
    EXPECT_TRUE(host.splitter->dragging());
    EXPECT_EQ(QWidget::mouseGrabber(), host.splitter->widget()) << "the mouse is captured";
    EXPECT_EQ(host.splitter->cursorAt(CPoint(102, 50)), Qt::PointingHandCursor);
    mouse(*host.splitter, WM_MOUSEMOVE, 132, 80);
    EXPECT_EQ(geometry(*a), CRect(0, 0, 130, 300));
    EXPECT_EQ(geometry(*b), CRect(133, 0, 400, 300));
    // With the two-pixel grip the bar lands at 389 and ends at 392, which leaves the right pane
    // exactly its minimum of 8.
    mouse(*host.splitter, WM_MOUSEMOVE, 391, 80);
    EXPECT_EQ(geometry(*b), CRect(392, 0, 400, 300)) << "down to the neighbour's minimum";
    // The move is refused as a whole, and the drag stays active until the button is released.
    mouse(*host.splitter, WM_MOUSEMOVE, 450, 80);
    EXPECT_EQ(geometry(*b), CRect(392, 0, 400, 300)) << "a move the neighbours cannot absorb leaves the bar";
    mouse(*host.splitter, WM_LBUTTONUP, 450, 80);
    EXPECT_FALSE(host.splitter->dragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Unlike resizing the splitter, which keeps the preferred sizes, a finished drag replaces
    // them: the first pane's goes from 100 to 389.
    EXPECT_EQ(host.splitter->getPane(0)->preferredSize(), 389) << "the drag's sizes are the new preferred ones";

    mouse(*host.splitter, WM_MOUSEMOVE, 200, 80);
    EXPECT_EQ(geometry(*b), CRect(392, 0, 400, 300)) << "no drag after the release";
}

TEST_F(SplitterWindow, StackedBarsSpanTheWidthAndShowTheVerticalCursor)
{
    Host host(PKSplitterWnd::kStacked, 300, 400);
    host.add(100);
    host.add(100);
    EXPECT_EQ(host.splitter->getBar(0)->rect(), CRect(0, 100, 300, 103));
    // The bar itself lies flat across the width; vertical() goes with the stacking direction and
    // the up-down cursor, not with the bar's shape.
    EXPECT_TRUE(host.splitter->getBar(0)->vertical());
    EXPECT_EQ(host.splitter->barIndex(CPoint(150, 101)), 0);
    EXPECT_EQ(host.splitter->cursorAt(CPoint(150, 101)), Qt::SizeVerCursor);

    host.splitter->setPaneSize(0, 150);
    EXPECT_EQ(host.splitter->getPane(0)->currentSize(), 150);
    EXPECT_EQ(host.splitter->getBar(0)->rect(), CRect(0, 150, 300, 153));
    // A size change is normally settled with the pane that follows. The last pane has none, so the
    // request for 10 is dropped and it keeps 400 - 153 = 247.
    host.splitter->setPaneSize(1, 10);
    EXPECT_EQ(host.splitter->getPane(1)->currentSize(), 247) << "the last pane has no following neighbour";
    // Pinning the last pane does take effect: the pane before it gives way and is left with 400 -
    // 200 - 3 = 197.
    host.splitter->setPaneSize(1, 200, true);
    EXPECT_EQ(host.splitter->getPane(1)->currentSize(), 200);
    EXPECT_EQ(host.splitter->getPane(0)->currentSize(), 197);
    EXPECT_TRUE(host.splitter->getPane(1)->fixed());
}

TEST_F(SplitterWindow, DrawsBarsWithTheirLineAndFill)
{
    Host host(0, 200, 100);
    host.add(100);
    host.add(50);
    // The bar starts at x 100, right after the first pane, so columns 100, 101 and 102 are fill,
    // line and fill.
    const QImage image = host.splitter->widget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 50), QColor(150, 150, 150)) << "the fill on each side of the line";
    EXPECT_EQ(image.pixelColor(101, 50), QColor(0, 0, 0)) << "the line";
    EXPECT_EQ(image.pixelColor(102, 50), QColor(150, 150, 150));
}

TEST_F(SplitterWindow, PanesAndTheirWindowsGoTogether)
{
    int deleted = 0;
    Host host(0, 400, 300);
    PaneWnd* a = host.add(100, false, &deleted);
    host.add(100, false, &deleted);

    auto* replacement = new PaneWnd(&deleted);
    host.splitter->setPane(0, nullptr);
    // A refused window is not taken over, so the test still owns the replacement and deletes it
    // below. That deletion also counts, which is why the counter is set back to 0 before the next
    // part.
    host.splitter->setPane(5, replacement);
    EXPECT_EQ(host.splitter->getPane(0)->getWnd(), a) << "a bad index or no window changes nothing";

    host.splitter->clearPanes();
    EXPECT_EQ(host.splitter->getPaneCount(), 0);
    EXPECT_EQ(host.splitter->getBarCount(), 0);
    EXPECT_EQ(host.splitter->getChildCount(), 0);
    EXPECT_EQ(deleted, 2) << "the pane windows are deleted once";
    delete replacement;
    deleted = 0;

    host.add(100, false, &deleted);
    host.add(100, false, &deleted);
    host.splitter->closeWindow();
    EXPECT_FALSE(host.splitter->hasWindow());
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(host.splitter->getPaneCount(), 0) << "no record keeps a deleted window";
    EXPECT_EQ(host.splitter->getMinSize(), CSize(0, 0));

    // The windows already went with closeWindow, so destroying the splitter must not delete them a
    // second time.
    host.splitter.reset();
    EXPECT_EQ(deleted, 2);
}

TEST_F(SplitterWindow, DestroyingTheSplitterDeletesItsPaneWindows)
{
    int deleted = 0;
    {
        // The inner scope ends the Host without clearPanes or closeWindow, so the splitter's
        // destructor alone has to delete the three windows.
        Host host(0, 400, 300);
        host.add(100, false, &deleted);
        host.add(100, false, &deleted);
        host.add(100, false, &deleted);
    }
    EXPECT_EQ(deleted, 3);
}

TEST_F(SplitterWindow, PaneSizesFromStoredSettingsBeyondAnyScreenStayInTheSplitter)
{
    // Programs add and pin panes at widths read back from their settings, which may hold any
    // integer.
    for (const int size : {INT_MAX, INT_MIN, 1 << 30}) {
        Host host(0, 600, 300);
        PaneWnd* first = host.add(size);
        PaneWnd* second = host.add(size);
        host.add(size);
        // Pinning the first pane and then resizing the second sends the extreme value through both
        // forms of setPaneSize, before a resize has to share out space among the results.
        host.splitter->setPaneSize(0, size, true);
        host.splitter->setPaneSize(1, size, false);
        host.splitter->setSize(800, 300, true);
        EXPECT_LE(geometry(*first).Width(), 800) << size;
        EXPECT_LE(geometry(*second).Width(), 800) << size;
    }
}

} // namespace

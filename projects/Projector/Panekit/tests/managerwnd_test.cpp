// The manager window: owning, creating, laying out, scrolling, closing and deleting its child
// windows.
#include <memory>

#include <gtest/gtest.h>

#include <QWidget>

#include <desktop/testing/qtapptest.h>

#include <Panekit/pkmanagerwnd.h>
#include <Panekit/pkrouting.h>

#include "recordingwnd.h"

namespace {

using namespace pk;
using pktest::RecordingWnd;

// Checks how a manager window looks after child windows it owns: it creates them, places them in
// rows, scrolls them, and closes and deletes them. Children are made on the heap and handed over;
// each writes its closing and its deletion into lists that must outlive it, and the tests compare
// those lists to see that both happen once and in order. Manager opens up the protected operations
// and Host supplies a visible parent. Closing the manager deletes its children, unless the hide
// flag turns closing into hiding.
class ManagerWindow : public desktop::testing::QtAppTest {};

struct Deaths {
    // Ids in the order of deletion, so a missing, repeated or misplaced deletion is visible.
    std::vector<int> ids;
};

/* A child that logs into a shared list and notes its own deletion. */
class Child : public RecordingWnd {
public:
    // Keeps references to both lists, which therefore have to outlive the child.
    Child(int id, CSize size, Deaths& deaths, std::vector<std::string>& closes)
        : m_id(id), m_deaths(deaths), m_closes(closes)
    {
        setInitialSize(size);
    }
    ~Child() override { m_deaths.ids.push_back(m_id); }
    void onClose() override
    {
        // Logged before the base class closes the window, so the list holds the order in which
        // closing began.
        m_closes.push_back(pktest::call("close", m_id));
        RecordingWnd::onClose();
    }
    int id() const { return m_id; }

private:
    int m_id;
    Deaths& m_deaths;
    std::vector<std::string>& m_closes;
};

/* What the children record; a base of the manager so that it outlives the manager's own
 * destructor, which still closes and deletes children. */
struct ChildRecords {
    // Base classes are destroyed in reverse order, so ChildRecords has to stay first in Manager's
    // base list for these lists to survive the window part.
    Deaths deaths;
    std::vector<std::string> closes;
};

/* The protected operations made reachable, and a child maker. */
class Manager : public ChildRecords, public pktest::Recording<PKManagerWnd> {
public:
    using PKManagerWnd::addChildWnd;
    using PKManagerWnd::createChildWnd;
    using PKManagerWnd::deleteChildWnd;
    using PKManagerWnd::placeChildWnd;

    // The child belongs to nobody until it is passed to addChildWnd or createChildWnd, after which
    // the manager deletes it.
    Child* make(int id, CSize size) { return new Child(id, size, deaths, closes); }
    // Needs a valid index: getChild answers null outside the range, and the result is used
    // unchecked.
    CPoint childPosition(int index)
    {
        int x = 0;
        int y = 0;
        getChild(index)->getPosition(x, y);
        return CPoint(x, y);
    }
};

struct Host {
    QWidget widget;
    bool create(PKManagerWnd& manager, int cx, int cy)
    {
        widget.resize(2000, 2000);
        // In Qt a child widget counts as visible only while its parents are shown, so the
        // visibility checks depend on this.
        widget.show();
        manager.setInitialSize(cx, cy);
        return manager.createAt(0, 0, &widget);
    }
};

TEST_F(ManagerWindow, LayoutPlacesChildrenInRows)
{
    Host host;
    Manager manager;
    ASSERT_TRUE(host.create(manager, 450, 300));
    manager.createChildWnd(manager.make(1, {200, 100}), 0, 0);
    manager.createChildWnd(manager.make(2, {200, 150}), 0, 0);
    manager.createChildWnd(manager.make(3, {200, 100}), 0, 0);
    // The children were all created at (0, 0), one on top of another; this call spreads them out.
    // Two of 200 fit into 450, and the third goes below the taller of them, at y = 150.
    manager.onLayoutChildren();
    EXPECT_EQ(manager.childPosition(0), CPoint(0, 0));
    EXPECT_EQ(manager.childPosition(1), CPoint(200, 0));
    EXPECT_EQ(manager.childPosition(2), CPoint(0, 150));
    // Two widths of 200 and the row heights 150 + 100.
    EXPECT_EQ(manager.getContentsSize(), CSize(400, 250));
    EXPECT_EQ(manager.lineStep(), 150);
    EXPECT_EQ(manager.getChild(1)->widget()->size(), QSize(200, 150));
}

TEST_F(ManagerWindow, CreatingAChildShowsItAndGrowsTheContents)
{
    Host host;
    Manager manager;
    ASSERT_TRUE(host.create(manager, 400, 300));
    Child* child = manager.make(1, {100, 50});
    manager.createChildWnd(child, 10, 20);
    ASSERT_TRUE(child->hasWindow());
    EXPECT_EQ(child->widget()->parentWidget(), manager.widget());
    EXPECT_EQ(child->widget()->geometry(), QRect(10, 20, 100, 50));
    EXPECT_TRUE(child->isWindowVisible());
    // The contents reach to the child's far corner: 10 + 100 by 20 + 50.
    EXPECT_EQ(manager.getContentsSize(), CSize(110, 70));
    EXPECT_EQ(manager.getChildCount(), 1);

    // A child taken without a window stays held; placing one grows the contents too.
    Child* later = manager.make(2, {30, 30});
    manager.addChildWnd(later);
    EXPECT_FALSE(later->hasWindow());
    manager.placeChildWnd(child, 200, 250);
    EXPECT_EQ(child->widget()->pos(), QPoint(200, 250));
    // Moving the first child to (200, 250) puts its far corner at (300, 300). The second child has
    // no window and changes nothing.
    EXPECT_EQ(manager.getContentsSize(), CSize(300, 300));
    EXPECT_EQ(manager.getChild(-1), nullptr);
    EXPECT_EQ(manager.getChild(2), nullptr);
}

TEST_F(ManagerWindow, HideFlagMakesCloseOnlyHide)
{
    Host host;
    Manager manager;
    manager.setFlag(kFlagHideOnClose, true);
    ASSERT_TRUE(host.create(manager, 400, 300));
    manager.createChildWnd(manager.make(1, {50, 50}), 0, 0);
    manager.sendMessage(WM_CLOSE);
    // The window, the child and its window all survive the close, so display() can bring the
    // manager back without creating anything again.
    EXPECT_TRUE(manager.hasWindow());
    EXPECT_FALSE(manager.isWindowVisible());
    EXPECT_EQ(manager.getChildCount(), 1);
    EXPECT_TRUE(manager.closes.empty());
    EXPECT_TRUE(manager.display());
    EXPECT_TRUE(manager.isWindowVisible());
}

TEST_F(ManagerWindow, CloseClosesAndDeletesEveryChildOnce)
{
    Host host;
    Manager manager;
    ASSERT_TRUE(host.create(manager, 400, 300));
    manager.createChildWnd(manager.make(1, {50, 50}), 0, 0);
    manager.addChildWnd(manager.make(2, {50, 50})); // never had a window
    manager.createChildWnd(manager.make(3, {50, 50}), 60, 0);
    // Taken before the close, so that the window behind it can be checked once the manager has let
    // go of it.
    const desktop::WindowId id = manager.windowId();
    manager.sendMessage(WM_CLOSE);
    // Child 2 never had a window, so it is deleted without being closed.
    const std::vector<std::string> closes = {"close(1)", "close(3)"};
    EXPECT_EQ(manager.closes, closes);
    EXPECT_EQ(manager.deaths.ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(manager.getChildCount(), 0);
    EXPECT_FALSE(manager.hasWindow());
    EXPECT_FALSE(desktop::isWindow(id));
}

TEST_F(ManagerWindow, DeletingOneChildKeepsTheOthersInOrder)
{
    Host host;
    Manager manager;
    ASSERT_TRUE(host.create(manager, 400, 300));
    Child* children[3];
    for (int i = 0; i < 3; ++i) {
        children[i] = manager.make(i + 1, {50, 50});
        manager.createChildWnd(children[i], 0, 0);
    }
    manager.deleteChildWnd(children[1]);
    EXPECT_EQ(manager.deaths.ids, std::vector<int>{2});
    EXPECT_EQ(manager.closes, std::vector<std::string>{"close(2)"});
    ASSERT_EQ(manager.getChildCount(), 2);
    EXPECT_EQ(manager.getChild(0), children[0]);
    EXPECT_EQ(manager.getChild(1), children[2]);

    // Lives on the stack and was never handed over. The manager has to look a child up before
    // deleting it; deleting this one would free memory that was never allocated.
    RecordingWnd stranger;
    manager.deleteChildWnd(&stranger);
    EXPECT_EQ(manager.getChildCount(), 2);
}

/* A child whose close asks its manager to delete it: it is still deleted only once. */
class SelfDeletingChild : public Child {
public:
    using Child::Child;
    // Must be set before the child can be closed, since onClose uses it without a check.
    Manager* manager = nullptr;
    void onClose() override
    {
        // Asks for the deletion while the manager is already closing this child. The object must
        // still be alive when the call returns, because the next line runs on it, and the request
        // must not start a second close.
        manager->deleteChildWnd(this);
        Child::onClose();
    }
};

TEST_F(ManagerWindow, AChildThatDeletesItselfOnCloseDiesOnce)
{
    Host host;
    // On the heap so that the test can choose the moment of destruction and read the results
    // afterwards.
    auto manager = std::make_unique<Manager>();
    ASSERT_TRUE(host.create(*manager, 400, 300));
    // Lists of the test's own, since those inside the manager are gone after the reset.
    Deaths deaths;
    std::vector<std::string> closes;
    auto* child = new SelfDeletingChild(7, {50, 50}, deaths, closes);
    child->manager = manager.get();
    manager->createChildWnd(child, 0, 0);
    // Takes the destructor's path rather than WM_CLOSE: the child must still be closed once and
    // deleted once.
    manager.reset();
    EXPECT_EQ(deaths.ids, std::vector<int>{7});
    EXPECT_EQ(closes, std::vector<std::string>{"close(7)"});
}

TEST_F(ManagerWindow, WheelOverAPlainManagerChangesNothing)
{
    Host host;
    Manager manager;
    // With the bar on and 400 pixels of children in a height of 100 there is room to scroll, so
    // the unchanged position shows that the wheel itself is ignored. A component window would take
    // -240 as two lines down.
    manager.setFlag(kFlagVerticalScroll, true);
    ASSERT_TRUE(host.create(manager, 120, 100));
    for (int i = 0; i < 4; ++i)
        manager.createChildWnd(manager.make(i + 1, {100, 100}), 0, 0);
    manager.onLayoutChildren();
    routeMessage(manager, wheelMessage(0, -240, CPoint(5, 5)));
    EXPECT_EQ(manager.childPosition(0), CPoint(0, 0));
    EXPECT_EQ(manager.calls("onScroll").size(), 0u);
}

TEST_F(ManagerWindow, ScrollingMovesTheChildWindowsAndLayoutKeepsThePosition)
{
    Host host;
    Manager manager;
    manager.setFlag(kFlagVerticalScroll, true);
    ASSERT_TRUE(host.create(manager, 120, 400));
    for (int i = 0; i < 10; ++i)
        manager.createChildWnd(manager.make(i + 1, {100, 100}), 0, 0);
    manager.onLayoutChildren();
    PKScrollInfo info;
    ASSERT_TRUE(manager.getScrollInfo(SB_VERT, info));
    // One child of 100 fits into the width of 120, so ten rows make 1000; the page is the client
    // height, 400.
    EXPECT_EQ(info, (PKScrollInfo{0, 1000, 400, 0}));
    manager.sendMessage(WM_VSCROLL, SB_PAGEDOWN);
    // One page is 400 less the line step of 100.
    EXPECT_EQ(manager.childPosition(0), CPoint(0, -300));
    manager.sendMessage(WM_VSCROLL, SB_BOTTOM);
    // The furthest position is 600, which brings the last child from 900 to 300.
    EXPECT_EQ(manager.childPosition(9), CPoint(0, 300));
    // Taller while scrolled to the end: the children come back with the position.
    manager.setSize(manager.widget()->width(), 700, false);
    ASSERT_TRUE(manager.getScrollInfo(SB_VERT, info));
    // At a height of 700 the furthest position is 1000 - 700 = 300, so the old 600 is pulled back
    // and the children move down with it.
    EXPECT_EQ(info.position, 300);
    EXPECT_EQ(manager.childPosition(0), CPoint(0, -300));
    EXPECT_EQ(manager.childPosition(9), CPoint(0, 600));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. Reading the widget's
    // geometry checks that the real window moved, and not just the position the child reports.
    EXPECT_EQ(manager.getChild(9)->widget()->geometry().bottom() + 1, 700);
}

} // namespace

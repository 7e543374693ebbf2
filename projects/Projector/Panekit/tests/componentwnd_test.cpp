// The component window: owning, laying out, drawing and scrolling its components, and passing
// the mouse only to visible, enabled ones.
#include <memory>

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <desktop/testing/qtapptest.h>

#include <Panekit/pkcomponentwnd.h>
#include <Panekit/pkrouting.h>

#include "recordingwnd.h"

namespace {

using namespace pk;
using pktest::call;
using ComponentWnd = pktest::Recording<PKComponentWnd>;

// Feeds a component window routed messages and scroll commands and checks what its components see,
// where they end up and when they die. A message enters through move, click or sendMessage, the
// window picks a component, and that component's callbacks append to the Tracker's log, while the
// recording wrapper keeps the calls made on the window itself. Components are heap objects the
// window takes over, and they hold a reference to the Tracker, so a test has to declare the
// Tracker before the window. Mouse tests position components by hand and need no created window;
// layout, closing, painting and scrolling go through a real window inside a Host.
class ComponentWindow : public desktop::testing::QtAppTest {};

// Has to outlive the components that refer to it, because their destructors still write here.
struct Tracker {
    std::vector<std::string> log;
    // Counts destructor runs, so a component that is never deleted shows up as a number that is
    // too low.
    int destroyed = 0;
};

/* A component that takes the pointer as a button does: mouse-over on entering, pressed on a
 * press, and a command to its owner on a release while pressed. */
class TestComponent : public PKComponent {
public:
    // The size is all a component starts with; its position comes later, from the window's layout
    // or from setPosition. Passing false for hovers gives a component that notices the pointer but
    // never marks itself as under it.
    TestComponent(UINT id, PKBaseWnd* owner, Tracker& tracker, CSize size, bool hovers = true)
        : PKComponent(id, owner), m_tracker(tracker), m_hovers(hovers)
    {
        setInitialSize(size);
    }
    ~TestComponent() override { ++m_tracker.destroyed; }

    void onMouseEnter() override
    {
        // Logged before the hover check, so a component that does not hover still shows its
        // "enter" entry.
        m_tracker.log.push_back(call("enter", id()));
        if (m_hovers)
            setFlags(kMouseOver);
    }
    void onMouseLeave() override
    {
        m_tracker.log.push_back(call("leave", id()));
        // Dropping kPressed as well cancels a press that is under way: a release arriving later
        // finds isPressed() false and sends no command.
        clearFlags(kMouseOver | kPressed);
    }
    // An action of 1 is a press and 0 a release; other values are logged and change no state. A
    // release sends the command only if a press came first and no leave cleared it in between.
    void onLeftMouseButton(int action, CPoint) override
    {
        m_tracker.log.push_back(call("left", id(), action));
        if (action == 1) {
            setFlags(kPressed);
        } else if (action == 0 && isPressed()) {
            clearFlags(kPressed);
            // The owner is the window passed to the constructor, so the command comes back to the
            // window under test and appears there as onCommand with this component's id.
            getOwner()->sendMessage(WM_COMMAND, id());
        }
    }
    void onRightMouseButton(int action, CPoint) override { m_tracker.log.push_back(call("right", id(), action)); }
    void onClose() override
    {
        m_tracker.log.push_back(call("close", id()));
        PKComponent::onClose();
    }

private:
    Tracker& m_tracker;
    bool m_hovers;
};

/* A window of the given client size inside a host widget. */
struct Host {
    QWidget widget;
    // Gives the window its size before creating it, since createAt takes just a position and a
    // parent. The cast is unchecked, so the window passed in must really be a PKChildWnd.
    bool create(PKBaseWnd& window, int cx, int cy, int x = 0, int y = 0)
    {
        widget.resize(2000, 2000);
        window.setInitialSize(cx, cy);
        return static_cast<PKChildWnd&>(window).createAt(x, y, &widget);
    }
};

// Hands the message straight to the routing, with no Qt event involved, so it also works on a
// window that was never created.
void move(PKBaseWnd& window, int x, int y)
{
    routeMessage(window, mouseMessage(WM_MOUSEMOVE, 0, CPoint(x, y)));
}

// Uses the same action numbers as onLeftMouseButton: 1 is down, 0 is up, anything else a double
// click. A click goes to the component found by the last move, so call move() first.
void click(PKBaseWnd& window, int action, int x, int y)
{
    const UINT message = action == 1 ? WM_LBUTTONDOWN : action == 0 ? WM_LBUTTONUP : WM_LBUTTONDBLCLK;
    routeMessage(window, mouseMessage(message, 0, CPoint(x, y)));
}

// In a width of 250 two components of 100 fit, and a third would reach 300, so it starts a new
// row. That row begins at y = 40, below the taller of the first two, which makes the contents 200
// wide and 40 + 30 = 70 high. The line step equals the tallest component, 40.
TEST_F(ComponentWindow, LayoutPlacesComponentsInRows)
{
    Host host;
    Tracker tracker;
    ComponentWnd window;
    ASSERT_TRUE(host.create(window, 250, 100));
    window.addComponent(new TestComponent(1, &window, tracker, {100, 30}), false, false);
    window.addComponent(new TestComponent(2, &window, tracker, {100, 40}), false, false);
    // The last add alone asks for a layout, so the rows are worked out once with all three
    // components present.
    window.addComponent(new TestComponent(3, &window, tracker, {100, 30}), true, true);
    EXPECT_EQ(window.getComponent(0)->rect(), CRect(0, 0, 100, 30));
    EXPECT_EQ(window.getComponent(1)->rect(), CRect(100, 0, 200, 40));
    EXPECT_EQ(window.getComponent(2)->rect(), CRect(0, 40, 100, 70));
    EXPECT_EQ(window.getContentsSize(), CSize(200, 70));
    EXPECT_EQ(window.lineStep(), 40);

    window.clearComponents();
    // Laying out an empty window must reset both values; otherwise the old 200 x 70 and the step
    // of 40 would remain.
    window.onLayoutComponents();
    EXPECT_EQ(window.getContentsSize(), CSize(0, 0));
    EXPECT_EQ(window.lineStep(), 0);
}

TEST_F(ComponentWindow, LookUpsByIndexIdAndPoint)
{
    Tracker tracker;
    ComponentWnd window;
    // Both components carry id 4 on purpose: the lookup by id has to settle on the one added
    // first.
    auto* first = new TestComponent(4, &window, tracker, {10, 10});
    auto* second = new TestComponent(4, &window, tracker, {10, 10});
    window.addComponent(first, false, false);
    window.addComponent(second, false, false);
    window.addComponent(first, false, false); // already held: ignored
    first->setPosition(0, 0, false);
    second->setPosition(10, 0, false);
    EXPECT_EQ(window.getComponentCount(), 2);
    EXPECT_EQ(window.getComponent(-1), nullptr);
    EXPECT_EQ(window.getComponent(2), nullptr);
    EXPECT_EQ(window.getComponentByID(4), first);
    EXPECT_EQ(window.getComponentByID(5), nullptr);
    // Rectangles include their left and top edges but not their right and bottom ones. The first
    // component covers x 0 to 9, so x = 10 already belongs to its neighbour and y = 10 to neither.
    EXPECT_EQ(window.getComponentIndexAt(CPoint(9, 9)), 0);
    EXPECT_EQ(window.getComponentIndexAt(CPoint(10, 0)), 1) << "the right edge lies outside";
    EXPECT_EQ(window.getComponentIndexAt(CPoint(5, 10)), -1) << "the bottom edge lies outside";
    EXPECT_EQ(window.getComponentAt(CPoint(19, 9)), second);
}

// The components sit at x = 0, 20 and 40, each 10 wide, so x = 25 falls inside the hidden one, x =
// 45 inside the disabled one and x = 5 inside the visible one.
TEST_F(ComponentWindow, HiddenAndDisabledComponentsTakeNoMouseInput)
{
    Tracker tracker;
    ComponentWnd window;
    auto* shown = new TestComponent(1, &window, tracker, {10, 10});
    auto* hidden = new TestComponent(2, &window, tracker, {10, 10});
    auto* disabled = new TestComponent(3, &window, tracker, {10, 10});
    for (auto* c : {shown, hidden, disabled})
        window.addComponent(c, false, false);
    shown->setPosition(0, 0, false);
    hidden->setPosition(20, 0, false);
    disabled->setPosition(40, 0, false);
    hidden->hide(false);
    disabled->enable(false, false);

    // Over the hidden and the disabled one: nothing enters, a click reaches nobody.
    move(window, 25, 5);
    click(window, 1, 25, 5);
    click(window, 0, 25, 5);
    move(window, 45, 5);
    click(window, 1, 45, 5);
    EXPECT_TRUE(tracker.log.empty());

    // Over the visible one: enter, then the clicks, then its command.
    move(window, 5, 5);
    click(window, 1, 5, 5);
    click(window, 0, 5, 5);
    const std::vector<std::string> clicked = {"enter(1)", "left(1,1)", "left(1,0)"};
    EXPECT_EQ(tracker.log, clicked);
    EXPECT_EQ(window.calls("onCommand"), std::vector<std::string>{"onCommand(1)"});

    // Hidden while pressed: the release never reaches it, so no command; the next move
    // makes it leave.
    tracker.log.clear();
    window.log.clear();
    // No move is needed first: the pointer is still over the component from the move before the
    // earlier click.
    click(window, 1, 5, 5);
    shown->hide(false);
    click(window, 0, 5, 5);
    move(window, 5, 5);
    const std::vector<std::string> hiddenClick = {"left(1,1)", "leave(1)"};
    EXPECT_EQ(tracker.log, hiddenClick);
    EXPECT_TRUE(window.calls("onCommand").empty());
    // onMouseLeave clears kPressed, so showing the component again would not bring it back
    // half-pressed.
    EXPECT_FALSE(shown->isPressed());
}

// The component logs its "enter" but never sets kMouseOver, and without that flag neither the left
// nor the right press is passed on.
TEST_F(ComponentWindow, ComponentsThatNeverHoverTakeNoClicks)
{
    Tracker tracker;
    ComponentWnd window;
    window.addComponent(new TestComponent(1, &window, tracker, {50, 50}, false), false, false);
    window.getComponent(0)->setPosition(0, 0, false);
    move(window, 5, 5);
    click(window, 1, 5, 5);
    routeMessage(window, mouseMessage(WM_RBUTTONDOWN, 0, CPoint(5, 5)));
    EXPECT_EQ(tracker.log, std::vector<std::string>{"enter(1)"}) << "the hit test is the last move's";
}

// A notch is 120 units and the count is cut to whole notches: 240 gives two steps up, -360 three
// steps down, and 100 none at all.
TEST_F(ComponentWindow, WheelScrollsOneLinePerNotch)
{
    const std::pair<int, std::vector<std::string>> cases[] = {
        {240, {"onScrollUp", "onScrollUp"}}, {-120, {"onScrollDown"}}, {100, {}}, {-360, {"onScrollDown", "onScrollDown", "onScrollDown"}}};
    for (const auto& [delta, expected] : cases) {
        // A new window for every case keeps one case's recorded calls out of the next.
        ComponentWnd window;
        routeMessage(window, wheelMessage(0, delta, CPoint(1, 1)));
        EXPECT_EQ(window.calls("onScroll"), expected) << delta;
    }
}

TEST_F(ComponentWindow, ClearingClosesOpenComponentsAndDeletesThemAll)
{
    // Declared outside the inner block so that the count can still be read after the window is
    // destroyed.
    Tracker tracker;
    {
        ComponentWnd window;
        for (UINT id = 1; id <= 3; ++id)
            window.addComponent(new TestComponent(id, &window, tracker, {5, 5}), false, false);
        // Calling onCreate directly opens the components at indexes 0 and 2, whose ids are 1 and
        // 3. The one between them stays unopened, so it must be deleted without an onClose.
        window.getComponent(0)->onCreate();
        window.getComponent(2)->onCreate();
        window.clearComponents();
        EXPECT_EQ(window.getComponentCount(), 0);
        EXPECT_EQ(tracker.destroyed, 3);
        const std::vector<std::string> closed = {"close(1)", "close(3)"};
        EXPECT_EQ(tracker.log, closed);

        window.addComponent(new TestComponent(9, &window, tracker, {5, 5}), false, false);
    }
    // Three were deleted by clearComponents and one by the destructor; a cleared component that
    // was still held would be deleted a second time here.
    EXPECT_EQ(tracker.destroyed, 4) << "the destructor deletes what is left, once";
}

TEST_F(ComponentWindow, CloseClosesOpenComponentsAndKeepsThem)
{
    Host host;
    Tracker tracker;
    ComponentWnd window;
    ASSERT_TRUE(host.create(window, 100, 100));
    window.addComponent(new TestComponent(1, &window, tracker, {5, 5}), false, false);
    window.addComponent(new TestComponent(2, &window, tracker, {5, 5}), false, false);
    // Just the second component is opened, so it alone logs a close, yet both stay held after the
    // window itself is gone.
    window.getComponent(1)->onCreate();
    window.sendMessage(WM_CLOSE);
    EXPECT_EQ(tracker.log, std::vector<std::string>{"close(2)"});
    EXPECT_FALSE(window.hasWindow());
    EXPECT_EQ(window.getComponentCount(), 2);
}

// The point (10, 10) lies inside the 50 x 50 component and (150, 80) outside it. The red pass is
// the telling one: white inside the component can then only come from the component's own drawing,
// since the window fills its background with red.
TEST_F(ComponentWindow, BackgroundNoneLeavesTheBufferUnfilled)
{
    for (const DWORD background : {CLR_NONE, RGB(255, 0, 0)}) {
        Host host;
        Tracker tracker;
        ComponentWnd window(background);
        ASSERT_TRUE(host.create(window, 200, 100));
        window.addComponent(new TestComponent(1, &window, tracker, {50, 50}), true, false);
        // grab() paints the widget into a pixmap, so the host does not have to be shown.
        const QImage image = window.widget()->grab().toImage();
        EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white)) << "the component draws itself";
        EXPECT_EQ(image.pixelColor(150, 80), background == CLR_NONE ? QColor(Qt::white) : QColor(Qt::red));
    }
}

class ComponentScrolling : public ComponentWindow {
protected:
    // The member order matters: the window is destroyed first and its components still write to
    // the tracker, which is destroyed after it.
    Host host;
    Tracker tracker;
    ComponentWnd window;

    /* count components of size each, the vertical bar on, in a window of cx x cy. */
    void fill(int count, CSize size, int cx, int cy)
    {
        // Set before the window is created and filled, so the first layout already knows it may
        // show a bar.
        window.setFlag(kFlagVerticalScroll, true);
        // A failed ASSERT here leaves fill() but not the test that called it.
        ASSERT_TRUE(host.create(window, cx, cy));
        for (int i = 0; i < count; ++i)
            window.addComponent(new TestComponent(UINT(i + 1), &window, tracker, size), i == count - 1, false);
    }
    // Components are kept in client coordinates, so scrolling down by 300 shows as a top of -300
    // for the first one.
    int top(int index) { return window.getComponent(index)->rect().top; }
    PKScrollInfo vertical()
    {
        PKScrollInfo info;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(window.getScrollInfo(SB_VERT, info));
        return info;
    }
};

TEST_F(ComponentScrolling, PagesMoveTheComponentsAndTheBarTogether)
{
    fill(10, {100, 100}, 120, 400);
    EXPECT_EQ(window.getContentsSize(), CSize(100, 1000));
    // The range ends at the contents height, 10 x 100 = 1000, and the page is the client height,
    // 400.
    EXPECT_EQ(vertical(), (PKScrollInfo{0, 1000, 400, 0}));
    window.sendMessage(WM_VSCROLL, SB_PAGEDOWN);
    // A page is the client height less one line, 400 - 100 = 300, so one line stays in view.
    EXPECT_EQ(top(0), -300);
    EXPECT_EQ(vertical().position, 300);
    window.sendMessage(WM_VSCROLL, SB_BOTTOM);
    // The furthest position is 1000 - 400 = 600, which puts the last component at 900 - 600 = 300,
    // its bottom on the window's bottom edge.
    EXPECT_EQ(top(0), -600);
    EXPECT_EQ(top(9), 300);
    window.sendMessage(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(top(0), -500);
    // The low word carries the scroll code and the high word the thumb position, which is
    // absolute: the view goes to 50 from 500, not by 50.
    window.sendMessage(WM_VSCROLL, makeLong(SB_THUMBTRACK, 50));
    EXPECT_EQ(top(0), -50);
    EXPECT_EQ(vertical().position, 50);
    window.sendMessage(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(top(0), 0);
}

TEST_F(ComponentScrolling, LayoutAtTheScrollPositionKeepsEverythingReachable)
{
    fill(10, {100, 100}, 120, 400);
    window.sendMessage(WM_VSCROLL, SB_BOTTOM);
    ASSERT_EQ(top(0), -600);
    // Taller while scrolled to the end: the position comes back and the components with it.
    window.setSize(window.widget()->width(), 800, false);
    // The height is now 800, so the furthest position falls from 600 to 1000 - 800 = 200. Had the
    // components stayed at -600, there would be blank space below them and the bar would disagree
    // with the view.
    EXPECT_EQ(vertical().position, 200);
    EXPECT_EQ(top(0), -200);
    EXPECT_EQ(window.getComponent(9)->rect().bottom, 800);
    // A layout in the middle of the contents keeps the view where it is.
    window.sendMessage(WM_VSCROLL, SB_LINEUP);
    // The line up took the position from 200 to 100. A layout that placed its rows from zero would
    // put the first component at 0 while the bar still said 100.
    window.onLayoutComponents();
    EXPECT_EQ(top(0), -100);
    EXPECT_EQ(vertical().position, 100);
    // Tall enough for everything: the bar goes and the components return to the top.
    window.setSize(window.widget()->width(), 1200, false);
    EXPECT_EQ(top(0), 0);
    // With the bar gone, the client area takes the widget's full width again.
    EXPECT_EQ(window.clientRect().Width(), window.widget()->width());
}

TEST_F(ComponentScrolling, ABarThatAppearsNarrowsTheRowsAndLaysOutAgain)
{
    // At the full width of 120 two components of 60 share a row, giving two rows and a height of
    // 200. That exceeds 150, so the bar appears and takes some width; one component per row is
    // left, and the height becomes 300.
    fill(3, {60, 100}, 120, 150);
    const int clientWidth = window.clientRect().Width();
    EXPECT_LT(clientWidth, 120);
    // The last recorded onSize carries the narrowed width, which is what the second layout works
    // with.
    EXPECT_EQ(window.calls("onSize").back(), call("onSize", 0, clientWidth, 150));
    EXPECT_EQ(window.getComponent(1)->rect(), CRect(0, 100, 60, 200));
    EXPECT_EQ(window.getComponent(2)->rect(), CRect(0, 200, 60, 300));
    EXPECT_EQ(window.getContentsSize(), CSize(60, 300));
    EXPECT_EQ(vertical(), (PKScrollInfo{0, 300, 150, 0}));
}

TEST_F(ComponentScrolling, WithoutTheFlagThereIsNoBarAndNothingScrolls)
{
    // Creates the window itself rather than through fill(), which would switch the vertical scroll
    // flag on. The contents, five rows of 100, are far taller than the window, so there would be
    // something to scroll.
    ASSERT_TRUE(host.create(window, 120, 100));
    for (UINT id = 1; id <= 5; ++id)
        window.addComponent(new TestComponent(id, &window, tracker, {100, 100}), true, false);
    PKScrollInfo info;
    EXPECT_FALSE(window.getScrollInfo(SB_VERT, info));
    window.sendMessage(WM_VSCROLL, SB_PAGEDOWN);
    routeMessage(window, wheelMessage(0, -120, CPoint(1, 1)));
    EXPECT_EQ(top(0), 0);
}

} // namespace

// Framework windows with their widgets: creation and destruction, commands climbing to
// framework parents, application messages (also from workers while the window goes), input
// through the peer, centring, size limits, timers, focus and scroll bars.
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>

#include <desktop/appmessage.h>
#include <desktop/synchandover.h>
#include <desktop/testing/qtapptest.h>

#include "recordingwnd.h"

namespace {

using namespace pk;
using pktest::RecordingWnd;
using pktest::waitFor;

// Most of the tests create RecordingWnd objects on a QWidget, set off an action and compare
// window.log with the hook calls expected, in order. Where a step reaches the hooks directly, as
// sendEvent and sendMessage do, the log is read at once. Where it depends on queued events or
// timers, waitFor comes first.
class BaseWnd : public desktop::testing::QtAppTest {};

// Makes a visible-by-default child of the given size and hands ownership to the caller, who wraps
// the result in a unique_ptr. The creation is checked with EXPECT because the fatal ASSERT form
// returns without a value and does not compile in a function that returns one.
RecordingWnd* childOf(PKParent parent, int x, int y, int cx, int cy)
{
    auto* child = new RecordingWnd;
    child->setInitialSize(cx, cy);
    EXPECT_TRUE(child->createAt(x, y, parent));
    return child;
}

TEST_F(BaseWnd, CreatingMakesThePeerAndDestroyingLeavesTheObject)
{
    QWidget host;
    host.resize(400, 300);
    RecordingWnd window;
    window.setInitialSize(120, 80);
    ASSERT_TRUE(window.createAt(10, 20, &host));
    // Creation reports onCreate first and then one onSize with the initial size, so a class may
    // build in onCreate what its onSize lays out.
    const std::vector<std::string> created = {"onCreate", "onSize(0,120,80)"};
    EXPECT_EQ(window.log, created);
    ASSERT_TRUE(window.hasWindow());
    EXPECT_EQ(window.widget()->parentWidget(), &host);
    EXPECT_EQ(window.widget()->geometry(), QRect(10, 20, 120, 80));
    // The id is kept in a local because it is needed after the window has gone: once to see that
    // it no longer names a window, and once to compare it with the next id.
    const desktop::WindowId id = window.windowId();
    EXPECT_TRUE(desktop::isWindow(id));

    window.destroyWindow();
    EXPECT_FALSE(window.hasWindow());
    EXPECT_FALSE(desktop::isWindow(id));
    // No events run between destroyWindow and this check, so the peer must leave its host at once
    // and not at some later turn of the event loop.
    EXPECT_TRUE(host.findChildren<QWidget*>().isEmpty());
    EXPECT_FALSE(window.createAt(0, 0, nullptr)) << "a child style needs a parent";

    // The object can make a window again, with a new id.
    ASSERT_TRUE(window.createAt(0, 0, &host));
    // A fresh id means that code still holding the old one cannot address the second window by
    // mistake.
    EXPECT_NE(window.windowId(), id);
}

TEST_F(BaseWnd, AParentWidgetDeletedByQtTakesTheWindowWithIt)
{
    // The host is on the heap so that it can be deleted while both framework objects are still
    // alive. Those objects must notice that Qt took their widgets, including the child, whose
    // widget goes with its parent's.
    auto host = std::make_unique<QWidget>();
    RecordingWnd parent;
    parent.setInitialSize(200, 200);
    ASSERT_TRUE(parent.createAt(0, 0, host.get()));
    std::unique_ptr<RecordingWnd> child(childOf(&parent, 0, 0, 50, 50));
    host.reset();
    EXPECT_FALSE(parent.hasWindow());
    EXPECT_FALSE(child->hasWindow());
}

TEST_F(BaseWnd, CommandsClimbFrameworkParentsAndStopAtAPlainOne)
{
    QWidget host;
    RecordingWnd top;
    top.setInitialSize(300, 300);
    ASSERT_TRUE(top.createAt(0, 0, &host));
    std::unique_ptr<RecordingWnd> middle(childOf(&top, 0, 0, 200, 200));
    std::unique_ptr<RecordingWnd> bottom(childOf(middle.get(), 0, 0, 100, 100));

    // One message to the innermost window is logged by bottom, middle and top in turn, since the
    // recording hook passes the command on. The climb ends at top because its parent is a plain
    // QWidget, which is also why top.parentWindow() is null below.
    bottom->sendMessage(WM_COMMAND, 17);
    EXPECT_EQ(bottom->calls("onCommand"), std::vector<std::string>{"onCommand(17)"});
    EXPECT_EQ(middle->calls("onCommand"), std::vector<std::string>{"onCommand(17)"});
    EXPECT_EQ(top.calls("onCommand"), std::vector<std::string>{"onCommand(17)"});
    EXPECT_EQ(bottom->parentWindow(), middle.get());
    EXPECT_EQ(top.parentWindow(), nullptr);

    // A plain widget between two framework windows ends the climb.
    auto* plain = new QWidget(top.widget());
    // The widget in between belongs to top's widget through Qt's parent link and needs no delete
    // here. The window below it gets command 18 itself, but finds no framework window as its
    // direct parent.
    std::unique_ptr<RecordingWnd> below(childOf(plain, 0, 0, 50, 50));
    // Command 17 from the first half is still in the log and would make the emptiness check fail.
    top.log.clear();
    below->sendMessage(WM_COMMAND, 18);
    EXPECT_EQ(below->calls("onCommand"), std::vector<std::string>{"onCommand(18)"});
    EXPECT_TRUE(top.calls("onCommand").empty());
}

TEST_F(BaseWnd, PostedApplicationMessagesReachTheNearestFrameworkWindow)
{
    QWidget host;
    RecordingWnd window;
    window.setInitialSize(100, 100);
    ASSERT_TRUE(window.createAt(0, 0, &host));
    // Both ends of the accepted range are tried: 0x8000 and 0xBFFF are posted, while 0xC000, one
    // past the end, is refused and returns false. The accepted ones appear in the log in decimal,
    // as 32768 and 49151.
    EXPECT_TRUE(desktop::postAppMessage(window.windowId(), 0x8000, 1, 2));
    EXPECT_TRUE(desktop::postAppMessage(window.windowId(), 0xBFFF, 3, 4));
    EXPECT_FALSE(desktop::postAppMessage(window.windowId(), 0xC000, 5, 6));

    // A plain widget inside the window that has an id of its own: its messages go up.
    QWidget plain(window.widget());
    // Declared after the widget, so it is destroyed first and the id is withdrawn while the widget
    // still exists.
    desktop::WindowRegistration plainId(&plain);
    EXPECT_TRUE(desktop::postAppMessage(plainId.id(), 0x8123, 7, 8));
    // The refused message is not counted, so three calls are awaited: two posted to the window and
    // one to the plain widget inside it. The comparison that follows also fixes their order, which
    // is the order of posting.
    ASSERT_TRUE(waitFor([&] { return window.calls("onAppMessage").size() == 3; }));
    const std::vector<std::string> expected = {"onAppMessage(32768,1,2)", "onAppMessage(49151,3,4)",
                                               "onAppMessage(33059,7,8)"};
    EXPECT_EQ(window.calls("onAppMessage"), expected);
}

// A plain widget that receives application messages itself, inside a framework window.
class ReceivingWidget : public QWidget, public desktop::AppMessageReceiver {
public:
    // The registration is a member and the widget a base class, so the QWidget part is complete
    // before its address is registered, and the registration ends before that part is destroyed.
    explicit ReceivingWidget(QWidget* parent) : QWidget(parent), registration(this) {}
    void onAppMessage(UINT message, WPARAM, LPARAM) override { received.push_back(message); }
    // The application message dispatcher looks at the event first. If it returns true the event is
    // finished here; otherwise the normal QWidget handling runs, so paint, mouse and other events
    // still work.
    bool event(QEvent* event) override { return desktop::dispatchAppMessage(event, *this) || QWidget::event(event); }

    desktop::WindowRegistration registration;
    std::vector<UINT> received;
};

TEST_F(BaseWnd, AWidgetThatReceivesApplicationMessagesKeepsItsOwn)
{
    QWidget host;
    RecordingWnd window;
    window.setInitialSize(100, 100);
    ASSERT_TRUE(window.createAt(0, 0, &host));
    // The view lies inside the window just as the plain widget of the previous test does. The
    // difference is that it takes the message itself, so nothing is left to go up to the window.
    ReceivingWidget view(window.widget());
    EXPECT_TRUE(desktop::postAppMessage(view.registration.id(), 0x8004, 0, 0));
    ASSERT_TRUE(waitFor([&] { return !view.received.empty(); }));
    EXPECT_EQ(view.received, std::vector<UINT>{0x8004});
    EXPECT_TRUE(window.calls("onAppMessage").empty());
}

// A class with a message map entry of its own for a message that workers send.
class MappedWnd : public RecordingWnd {
public:
    // Answers 0x8100 with the sum of its two parameters, which shows that both arrive and that the
    // result travels back. Other messages must go on to the base class, whose answer for an
    // unmapped one is 0.
    LRESULT onSentMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 0x8100)
            return LRESULT(wParam) + lParam;
        return RecordingWnd::onSentMessage(message, wParam, lParam);
    }
};

TEST_F(BaseWnd, SentApplicationMessagesReachTheMessageMapNotOnAppMessage)
{
    QWidget host;
    MappedWnd window;
    ASSERT_TRUE(window.createAt(0, 0, &host));
    desktop::SyncHandover handover;
    // The two start values differ from the results expected, 42 and 0, so a result that was not
    // written back would show.
    LRESULT mapped = 0;
    LRESULT unmapped = -1;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        handover.sendAppMessage(window.windowId(), 0x8100, 40, 2, &mapped);
        handover.sendAppMessage(window.windowId(), 0x8200, 1, 1, &unmapped);
        done = true;
    });
    // The window's thread has to keep handing out events while the worker sends, which join would
    // not do. This is an EXPECT because a fatal failure would return with the thread still
    // joinable, and destroying such a std::thread ends the process.
    EXPECT_TRUE(waitFor([&] { return done.load(); }));
    handover.shutdown();
    worker.join();
    // 40 + 2, computed on the window's thread. The plain variables may be read here because join
    // has ordered the worker's writes before this line.
    EXPECT_EQ(mapped, 42);
    EXPECT_EQ(unmapped, 0) << "an application message nobody maps is not handled";
    EXPECT_TRUE(window.calls("onAppMessage").empty());
    // On the window's own thread, sendMessage goes the same way.
    EXPECT_EQ(window.sendMessage(0x8100, 1, 2), 3);
}

// Message data that counts its live copies, so that a message lost anywhere shows.
struct Payload {
    // Atomic because payloads are made on the worker and may be released on either thread.
    static inline std::atomic<int> alive{0};
    Payload() { ++alive; }
    ~Payload() { --alive; }
    // Without copying, one construction matches one destruction, and the count is zero exactly
    // when no payload is left.
    Payload(const Payload&) = delete;
    Payload& operator=(const Payload&) = delete;
};

TEST_F(BaseWnd, WorkerPostingWhileTheWindowIsDestroyedNeverReachesIt)
{
    QWidget host;
    for (int round = 0; round < 20; ++round) {
        RecordingWnd window;
        window.setInitialSize(50, 50);
        ASSERT_TRUE(window.createAt(0, 0, &host));
        const desktop::WindowId id = window.windowId();
        std::atomic<int> accepted{0};
        std::atomic<bool> refused{false};
        // Posts as fast as it can until a post is refused, which is the sole way out of the loop.
        // The payload of the refused post has been constructed too, so it also has to be released
        // for the final count to come out at zero.
        std::thread worker([&] {
            while (desktop::postAppMessage(id, 0x8001, 0, std::make_shared<const Payload>()))
                ++accepted;
            refused = true;
        });
        // Goes on once at least 51 messages have been accepted, so the destruction below meets a
        // worker in full flow. The second condition ends the wait early if the worker has already
        // stopped.
        ASSERT_TRUE(waitFor([&] { return accepted > 50 || refused; }));
        // Destroyed with messages still queued, some handled and some not.
        window.destroyWindow();
        // This join returns because posting to the id of a destroyed window fails, and that
        // failure ends the worker's loop.
        worker.join();
        EXPECT_TRUE(refused);
        // Taken after the join, when no more messages can be posted. It may be smaller than the
        // accepted count, because messages still queued at the destruction are dropped.
        const size_t handled = window.calls("onAppMessage").size();
        EXPECT_LE(handled, size_t(accepted.load()));
        // Gives any message left in the queue its chance to arrive, so that the unchanged count
        // below means something.
        QCoreApplication::processEvents();
        EXPECT_EQ(window.calls("onAppMessage").size(), handled) << "nothing arrives after the window went";
    }
    // Checked after the 20 rounds: payloads that were delivered, dropped with the window or
    // refused must all have been released.
    EXPECT_EQ(Payload::alive, 0);
}

TEST_F(BaseWnd, QtEventsReachTheHooksThroughThePeer)
{
    QWidget host;
    host.resize(300, 300);
    host.show();
    RecordingWnd window;
    window.setInitialSize(200, 100);
    ASSERT_TRUE(window.createAt(0, 0, &host));
    // Drops the calls made by the creation, so that the whole log can be compared with the mouse
    // hooks alone.
    window.log.clear();
    QWidget* w = window.widget();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 40), w->mapToGlobal(QPointF(30, 40)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the log needs no waiting.
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(31, 41), w->mapToGlobal(QPointF(31, 41)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    // The move produces two calls, with the cursor hook before the move hook. The coordinates are
    // those local to the widget, not the global ones.
    const std::vector<std::string> expected = {"onLeftMouseButton(1,30,40)", "onSetCursor(1,512)",
                                               "onMouseMove(0,31,41)"};
    EXPECT_EQ(window.log, expected);

    // Leaves are reported only when asked for, once per request.
    QEvent leave(QEvent::Leave);
    // Five steps, one report. This leave comes without a request and is not reported. The next
    // request is used up by the first of two leaves, and the last request is cancelled before its
    // leave arrives.
    QCoreApplication::sendEvent(w, &leave);
    window.trackMouseEvents(TME_LEAVE, 400);
    QCoreApplication::sendEvent(w, &leave);
    QCoreApplication::sendEvent(w, &leave);
    window.trackMouseEvents(TME_LEAVE, 400);
    window.trackMouseEvents(TME_CANCEL | TME_LEAVE, 400);
    QCoreApplication::sendEvent(w, &leave);
    EXPECT_EQ(window.calls("onMouseLeave").size(), 1u);

    // A repaint erases, then draws.
    window.log.clear();
    // grab renders the widget at once, so the paint hooks run without the event loop and without
    // waiting for an exposed window.
    w->grab();
    const std::vector<std::string> painted = {"onEraseBackground", "onDraw"};
    EXPECT_EQ(window.log, painted);
}

TEST_F(BaseWnd, ClosingFromQtRunsOnCloseWhichDestroysTheWindow)
{
    RecordingWnd window;
    ASSERT_TRUE(pktest::createTopLevel(window, 50, 50, 200, 100));
    window.widget()->close();
    // One onClose is expected even though the hook destroys the window while Qt is still inside
    // close(). The framework object has let go of its window by the time close() returns.
    EXPECT_EQ(window.calls("onClose").size(), 1u);
    EXPECT_FALSE(window.hasWindow());
    // The widget itself goes once its close event has been handed out.
    ASSERT_TRUE(waitFor([] { return QApplication::topLevelWidgets().isEmpty(); }));
}

// A pane whose click sends a command that makes its main window close itself: both widgets
// are still handing out the click while the windows go.
class ClosingOnCommandWnd : public RecordingWnd {
public:
    void onCommand(int id) override
    {
        // Recorded before the close, while the window still exists. sendMessage acts at once, so
        // the window is gone when it returns and nothing that needs it may follow.
        RecordingWnd::onCommand(id);
        sendMessage(WM_CLOSE);
    }
};

class CommandOnClickWnd : public RecordingWnd {
public:
    // Sends the command for a press (action 1) and not for a release or a double click, so one
    // click closes the main window once.
    void onLeftMouseButton(int action, CPoint point) override
    {
        RecordingWnd::onLeftMouseButton(action, point);
        if (action == 1)
            sendMessage(WM_COMMAND, 5);
    }
};

TEST_F(BaseWnd, AWindowClosedWhileItsChildHandsOutAClickGoesSafely)
{
    ClosingOnCommandWnd main;
    ASSERT_TRUE(pktest::createTopLevel(main, 0, 0, 300, 300));
    CommandOnClickWnd pane;
    pane.setInitialSize(100, 100);
    ASSERT_TRUE(pane.createAt(10, 10, &main));
    QWidget* w = pane.widget();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Everything happens inside this call: the pane's mouse hook sends command 5, it climbs to
    // main, and main closes and takes the pane's window with it. Control then returns through the
    // hooks of both windows. The two objects are locals and outlive this, so what goes is their
    // windows.
    QCoreApplication::sendEvent(w, &press);
    EXPECT_EQ(main.calls("onCommand"), std::vector<std::string>{"onCommand(5)"});
    EXPECT_FALSE(main.hasWindow());
    EXPECT_FALSE(pane.hasWindow()) << "the pane's window went with its parent";
    ASSERT_TRUE(waitFor([] { return QApplication::topLevelWidgets().isEmpty(); }));
}

// A window that closes itself from a scroll hook, while its bar is still handing out the action.
class ClosingOnScrollWnd : public RecordingWnd {
public:
    // Both hooks close the window, so the outcome is the same whether the press is reported as a
    // page or as a single step. Neither calls the base class.
    void onScrollPageDown() override { sendMessage(WM_CLOSE); }
    void onScrollDown() override { sendMessage(WM_CLOSE); }
};

TEST_F(BaseWnd, AWindowClosedFromItsScrollBarsActionGoesSafely)
{
    QWidget host;
    ClosingOnScrollWnd window;
    window.setInitialSize(100, 100);
    ASSERT_TRUE(window.createAt(0, 0, &host));
    // The fields are lowest value, highest value, page and position. A range of 500 with a page of
    // 100 does not fit, so the bar appears, with its handle at the top for position 0.
    window.setScrollInfo(SB_VERT, PKScrollInfo{0, 500, 100, 0});
    auto* bar = window.widget()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    // A press on the track below the handle pages down.
    const QPointF below(bar->width() / 2.0, bar->height() * 0.6);
    QMouseEvent press(QEvent::MouseButtonPress, below, bar->mapToGlobal(below), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    EXPECT_FALSE(window.hasWindow());
    // The window is already let go when sendEvent returns, but its widget and the bar may need
    // further events before they leave the host, hence the wait.
    ASSERT_TRUE(waitFor([&] { return host.findChildren<QWidget*>().isEmpty(); }));
}

TEST_F(BaseWnd, CentringUsesTruncatingIntegerDivision)
{
    // (1000 - 400) / 2 = 300 and (700 - 300) / 2 = 200, added to the rectangle's origin of 100,
    // 50.
    EXPECT_EQ(centeredOver(CRect(100, 50, 1100, 750), CSize(400, 300)), CPoint(400, 250));
    EXPECT_EQ(centeredOver(CRect(0, 0, 1000, 700), CSize(400, 300)), CPoint(300, 200));
    // A window larger than the area gets a negative offset: (100 - 201) / 2 is -50 and (100 - 151)
    // / 2 is -25, since C++ division rounds towards zero. Rounding down would give -51 and -26.
    EXPECT_EQ(centeredOver(CRect(0, 0, 100, 100), CSize(201, 151)), CPoint(-50, -25));
    EXPECT_EQ(centeredOver(CRect(0, 0, 101, 101), CSize(10, 10)), CPoint(45, 45));
}

// A popup style, as the programs' pickers use.
class PopupWnd : public RecordingWnd {
public:
    void getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size) override
    {
        // The base class fills in the values first. Just the style is then replaced, which leaves
        // out the child style and keeps the extended style and the initial size.
        RecordingWnd::getCreateStyle(style, exStyle, size);
        style = WS_POPUP | WS_VISIBLE;
    }
};

TEST_F(BaseWnd, CreateCenteredOverPlacesChildrenAndPopups)
{
    RecordingWnd main;
    ASSERT_TRUE(pktest::createTopLevel(main, 100, 50, 1000, 700));
    RecordingWnd child;
    child.setInitialSize(400, 300);
    ASSERT_TRUE(child.createCenteredOver(&main));
    // A child is placed in its parent's coordinates, so the parent's own position on the screen
    // plays no part: (1000 - 400) / 2 and (700 - 300) / 2.
    EXPECT_EQ(child.widget()->pos(), QPoint(300, 200));

    PopupWnd popup;
    popup.setInitialSize(400, 300);
    // The popup is a top-level widget placed in screen coordinates, so the same offset of 300, 200
    // is added to the screen position of main's client origin.
    const QPoint mainOrigin = main.widget()->mapToGlobal(QPoint(0, 0));
    ASSERT_TRUE(popup.createCenteredOver(&main));
    EXPECT_TRUE(popup.widget()->isWindow());
    EXPECT_EQ(popup.widget()->pos(), mainOrigin + QPoint(300, 200));

    PopupWnd orphan;
    EXPECT_FALSE(orphan.createCenteredOver(nullptr));
}

TEST_F(BaseWnd, TopLevelWindowsTakeTheirLimitsAsTrackingSizes)
{
    RecordingWnd window;
    window.setMinSize(200, 100);
    // A zero means no limit in that direction: the width becomes Qt's own maximum while the height
    // is held to 300.
    window.setMaxSize(0, 300);
    ASSERT_TRUE(pktest::createTopLevel(window, 0, 0, 400, 250));
    EXPECT_EQ(window.widget()->minimumSize(), QSize(200, 100));
    EXPECT_EQ(window.widget()->maximumSize(), QSize(QWIDGETSIZE_MAX, 300));
    // With the window already there, the new limits must reach the widget at once. The zero also
    // lifts the earlier height limit of 300.
    window.setMaxSize(500, 0);
    EXPECT_EQ(window.widget()->maximumSize(), QSize(500, QWIDGETSIZE_MAX));
}

TEST_F(BaseWnd, TimersUseTheCallersIds)
{
    RecordingWnd window;
    ASSERT_TRUE(pktest::createTopLevel(window, 0, 0, 100, 100));
    window.setTimer(7, 5);
    window.setTimer(9, 5);
    // Two calls for timer 7 show that a timer repeats, and one for timer 9 shows that the two run
    // side by side under their own ids.
    ASSERT_TRUE(waitFor([&] { return window.calls("onTimer(7)").size() >= 2 && !window.calls("onTimer(9)").empty(); }));
    window.killTimer(7);
    window.killTimer(9);
    window.log.clear();
    // Timer 3 serves as a clock: by the time it has fired twice, a timer 7 or 9 that was still
    // running at the same interval would have left calls in the log. The totals below would then
    // differ.
    window.setTimer(3, 5);
    ASSERT_TRUE(waitFor([&] { return window.calls("onTimer(3)").size() >= 2; }));
    EXPECT_EQ(window.calls("onTimer").size(), window.calls("onTimer(3)").size());
}

TEST_F(BaseWnd, FocusWithinTheWindowCountsAsFocus)
{
    RecordingWnd main;
    ASSERT_TRUE(pktest::createTopLevel(main, 0, 0, 300, 300));
    std::unique_ptr<RecordingWnd> pane(childOf(&main, 0, 0, 100, 100));
    // Qt gives a widget the keyboard focus only while its window is active, so the activation has
    // to be complete before setFocus is tried.
    QApplication::setActiveWindow(main.widget());
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == main.widget(); }));

    pane->setFocus();
    ASSERT_TRUE(waitFor([&] { return pane->HasFocus(); }));
    EXPECT_TRUE(main.HasFocus()) << "the focus lies within the main window";

    main.setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == main.widget(); }));
    EXPECT_TRUE(main.HasFocus());
    // Focus counts upwards only: the main window has it when a pane inside does, but the pane does
    // not have it when the main window itself does.
    EXPECT_FALSE(pane->HasFocus());
}

TEST_F(BaseWnd, AScrollBarShowsOnlyWhileNeededAndChangesTheClientSize)
{
    QWidget host;
    RecordingWnd window;
    window.setInitialSize(200, 100);
    ASSERT_TRUE(window.createAt(0, 0, &host));
    PKScrollInfo info;
    EXPECT_FALSE(window.getScrollInfo(SB_VERT, info)) << "no bar before one is set";
    window.log.clear();

    // A range no larger than the page fits completely, so no bar appears, the client area stays
    // whole and no onSize is sent.
    window.setScrollInfo(SB_VERT, PKScrollInfo{0, 100, 100, 0});
    EXPECT_EQ(window.clientRect(), CRect(0, 0, 200, 100));
    EXPECT_TRUE(window.log.empty());

    window.setScrollInfo(SB_VERT, PKScrollInfo{0, 400, 100, 500});
    // The bar's width depends on the Qt style, so it is measured from the client area and used in
    // the checks that follow.
    const int barWidth = 200 - window.clientRect().Width();
    EXPECT_GT(barWidth, 0);
    EXPECT_EQ(window.calls("onSize"), std::vector<std::string>{pktest::call("onSize", 0, 200 - barWidth, 100)});
    EXPECT_EQ(window.size(), CSize(200 - barWidth, 100));
    ASSERT_TRUE(window.getScrollInfo(SB_VERT, info));
    // The highest position is the range less one page, 400 - 100 = 300, so the requested 500 is
    // brought back to 300.
    EXPECT_EQ(info, (PKScrollInfo{0, 400, 100, 300})) << "the position stays in the range";

    // Placing the window keeps its client size with the bar showing.
    window.setPosition(5, 5, false);
    // The stored size is the client size, now narrower by the bar. Placing the window has to add
    // the bar's width again, or the widget would shrink with each move.
    EXPECT_EQ(window.widget()->size(), QSize(200, 100));
    // A range of 50 is below the page of 100, so the bar goes and its width returns to the client
    // area.
    window.setScrollInfo(SB_VERT, PKScrollInfo{0, 50, 100, 0});
    EXPECT_EQ(window.clientRect(), CRect(0, 0, 200, 100));
}

TEST_F(BaseWnd, TheUsersScrollBarActionsBecomeScrollCodes)
{
    QWidget host;
    RecordingWnd window;
    window.setInitialSize(200, 100);
    ASSERT_TRUE(window.createAt(0, 0, &host));
    window.setScrollInfo(SB_HORZ, PKScrollInfo{0, 1000, 200, 0});
    auto* bar = window.widget()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    window.log.clear();
    // The actions are triggered on the Qt bar as a user's would be. A page step and a jump to the
    // end become hooks of their own, while a dragged position arrives as onHScroll with its value.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    bar->setSliderPosition(250);
    const std::vector<std::string> expected = {"onScrollPageRight", "onScrollEnd", "onHScroll(250)"};
    EXPECT_EQ(window.log, expected);
    // A window that does not scroll keeps its bar where its information says.
    EXPECT_EQ(bar->value(), 0);
}

} // namespace

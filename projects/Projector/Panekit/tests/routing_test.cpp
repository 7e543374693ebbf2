// The routing table: which message reaches which hook, with what arguments and result, for a
// window that has no widget.
#include <gtest/gtest.h>

#include <desktop/testing/qtapptest.h>

#include <Panekit/pkrouting.h>

#include "recordingwnd.h"

namespace {

using namespace pk;
using pktest::RecordingWnd;

// Feeds hand-built messages to routeMessage and checks both what it returns and which hooks it
// calls. The window is usually a RecordingWnd, whose log is compared with the expected call
// strings, so a wrong argument, an extra call and a wrong order all show up. Table tests make a
// new window for each case to start from an empty log, while the others send several messages to
// one window and compare the whole sequence. No window is ever created on screen; the calls go
// straight to the routing function.
class Routing : public desktop::testing::QtAppTest {};

struct AppCase {
    UINT message;
    // Goes into the message's fourth field, and the same number gives a different result with and
    // without it.
    bool posted;
    bool reachesHook;
};

// The range is 0x8000 to 0xBFFF with both ends included. The table tries each end and the number
// just outside it, then both ends again unposted, which must not be handled.
TEST_F(Routing, OnlyPostedApplicationMessagesReachOnAppMessage)
{
    const AppCase cases[] = {
        {0x7FFF, true, false}, {0x8000, true, true},   {0xBFFF, true, true},
        {0xC000, true, false}, {0x8000, false, false}, {0xBFFF, false, false},
    };
    for (const AppCase& c : cases) {
        RecordingWnd window;
        const Routed routed = routeMessage(window, Message{c.message, 7, 9, c.posted});
        EXPECT_EQ(routed.handled, c.reachesHook) << std::hex << c.message << " posted " << c.posted;
        // A message that is not routed must leave the log empty, not merely lack an onAppMessage
        // entry.
        const std::vector<std::string> expected =
            c.reachesHook ? std::vector<std::string>{pktest::call("onAppMessage", c.message, 7, 9)}
                          : std::vector<std::string>{};
        EXPECT_EQ(window.log, expected) << std::hex << c.message;
    }
}

TEST_F(Routing, CommandIdsFromOneTo60000ReachOnCommand)
{
    // 0 and 60001 are the nearest values outside the range, and 70000 lies beyond what 16 bits
    // hold.
    const std::pair<WPARAM, bool> cases[] = {{0, false}, {1, true}, {60000, true}, {60001, false},
                                             {70000, false}};
    for (const auto& [id, reaches] : cases) {
        RecordingWnd window;
        EXPECT_EQ(routeMessage(window, Message{WM_COMMAND, id, 0}).handled, reaches) << id;
        EXPECT_EQ(window.calls("onCommand").size(), reaches ? 1u : 0u) << id;
    }
}

TEST_F(Routing, ScrollBarCodesReachTheirHooksOnEachBar)
{
    // Indexed by scroll code. Codes 4 and 5 both report the position through onVScroll or
    // onHScroll, and code 8 is handled without any hook. The bars differ at codes 6 and 7: the
    // vertical bar uses the page home and page end hooks, the horizontal one plain home and end.
    const char* vertical[] = {"onScrollUp",       "onScrollDown",   "onScrollPageUp",
                              "onScrollPageDown", "onVScroll(321)", "onVScroll(321)",
                              "onScrollPageHome", "onScrollPageEnd", nullptr};
    const char* horizontal[] = {"onScrollLeft",      "onScrollRight",  "onScrollPageLeft",
                                "onScrollPageRight", "onHScroll(321)", "onHScroll(321)",
                                "onScrollHome",      "onScrollEnd",    nullptr};
    for (int code = 0; code <= 9; ++code) {
        for (const int bar : {SB_VERT, SB_HORZ}) {
            RecordingWnd window;
            EXPECT_TRUE(routeMessage(window, scrollMessage(bar, code, 321)).handled);
            // Code 9 is past the nine table entries, so the test on code must come before the
            // indexing. Like code 8, it expects no hook.
            const char* expected = code < 9 ? (bar == SB_VERT ? vertical : horizontal)[code] : nullptr;
            if (expected)
                EXPECT_EQ(window.log, std::vector<std::string>{expected}) << "code " << code;
            else
                EXPECT_TRUE(window.log.empty()) << "code " << code;
        }
    }
}

TEST_F(Routing, MouseButtonsGiveActionsAndClientPoints)
{
    // The negative x shows that the sign survives the trip through the message. Button hooks get 0
    // for up, 1 for down and 2 for a double click, but no key flags. Only the move passes flags
    // on: 9 is MK_LBUTTON (1) plus MK_CONTROL (8).
    const std::pair<UINT, const char*> cases[] = {
        {WM_LBUTTONUP, "onLeftMouseButton(0,-5,20)"},
        {WM_LBUTTONDOWN, "onLeftMouseButton(1,-5,20)"},
        {WM_LBUTTONDBLCLK, "onLeftMouseButton(2,-5,20)"},
        {WM_RBUTTONUP, "onRightMouseButton(0,-5,20)"},
        {WM_RBUTTONDOWN, "onRightMouseButton(1,-5,20)"},
        {WM_RBUTTONDBLCLK, "onRightMouseButton(2,-5,20)"},
        {WM_MBUTTONUP, "onMiddleMouseButton(0,-5,20)"},
        {WM_MBUTTONDOWN, "onMiddleMouseButton(1,-5,20)"},
        {WM_MBUTTONDBLCLK, "onMiddleMouseButton(2,-5,20)"},
        {WM_MOUSEMOVE, "onMouseMove(9,-5,20)"},
    };
    for (const auto& [message, expected] : cases) {
        RecordingWnd window;
        EXPECT_TRUE(routeMessage(window, mouseMessage(message, MK_LBUTTON | MK_CONTROL, CPoint(-5, 20))).handled);
        EXPECT_EQ(window.log, std::vector<std::string>{expected});
    }
}

TEST_F(Routing, WheelIsAlwaysHandledAndKeepsItsSignedDelta)
{
    RecordingWnd window;
    // MK_SHIFT is the 4 in the log, and -240 is two wheel notches of 120 towards the user.
    const Routed routed = routeMessage(window, wheelMessage(MK_SHIFT, -240, CPoint(12, 34)));
    EXPECT_TRUE(routed.handled);
    EXPECT_EQ(routed.result, 1);
    EXPECT_EQ(window.log, std::vector<std::string>{"onMouseWheel(4,-240,12,34)"});
}

TEST_F(Routing, KeysAndCharactersCarryRepeatAndFlags)
{
    RecordingWnd window;
    routeMessage(window, keyMessage(true, VK_LEFT, 3, KF_REPEAT));
    routeMessage(window, keyMessage(false, VK_LEFT, 1, KF_REPEAT | KF_UP));
    routeMessage(window, charMessage('a', 2));
    // The first number is 1 for a press and 0 for a release. 37 is VK_LEFT, 16384 is KF_REPEAT,
    // 49152 is KF_REPEAT plus KF_UP, and 97 is the letter a.
    const std::vector<std::string> expected = {"onKey(1,37,3,16384)", "onKey(0,37,1,49152)", "onChar(97,2)"};
    EXPECT_EQ(window.log, expected);
}

TEST_F(Routing, MinimisingKeepsTheStoredSizeAndCallsNothing)
{
    RecordingWnd window;
    routeMessage(window, sizeMessage(SIZE_RESTORED, 300, 200));
    // The 0 x 0 that comes with minimising must not replace the stored 300 x 200, nor reach
    // onSize. The next entry is thus the maximise, with type 2.
    routeMessage(window, sizeMessage(SIZE_MINIMIZED, 0, 0));
    EXPECT_EQ(window.size(), CSize(300, 200));
    routeMessage(window, sizeMessage(SIZE_MAXIMIZED, 640, 480));
    const std::vector<std::string> expected = {"onSize(0,300,200)", "onSize(2,640,480)"};
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(window.size(), CSize(640, 480));
}

TEST_F(Routing, SetCursorIsHandledOnlyWhenTheHookSetsOne)
{
    RecordingWnd window;
    const Routed client = routeMessage(window, setCursorMessage(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_TRUE(client.handled);
    EXPECT_EQ(client.result, 1);
    // The hook is called here too, as the second log entry shows; its false answer leaves the
    // message unhandled.
    EXPECT_FALSE(routeMessage(window, setCursorMessage(2, WM_MOUSEMOVE)).handled);
    const std::vector<std::string> expected = {"onSetCursor(1,512)", "onSetCursor(2,512)"};
    EXPECT_EQ(window.log, expected);
}

TEST_F(Routing, OtherMessagesTakeTheNormalPath)
{
    RecordingWnd window;
    // All are marked as posted, so 0x7FFF is refused for its number alone.
    for (const UINT message : {0x0000u, 0x0002u, 0x0400u, 0x7FFFu})
        EXPECT_FALSE(routeMessage(window, Message{message, 0, 0, true}).handled) << message;
    EXPECT_TRUE(window.log.empty());
}

// A class that overrides the virtual setter sees the two-number form too, and the tracking
// sizes come from the virtual getters.
class LimitedWnd : public PKChildWnd {
public:
    using PKChildWnd::setMinSize; // keeps the two-number form visible beside the override
    // One entry for each call of the override, so a test can tell that the two-number form arrived
    // here exactly once.
    std::vector<CSize> minSizes;
    void setMinSize(const CSize& size) override
    {
        minSizes.push_back(size);
        PKChildWnd::setMinSize(size);
    }
};

TEST_F(Routing, TrackingSizesLimitOnlyTheDirectionsGiven)
{
    LimitedWnd window;
    window.setMinSize(200, 100);
    EXPECT_EQ(window.minSizes, std::vector<CSize>{CSize(200, 100)});
    // A 0 means no limit in that direction: the width keeps the 5000 set below, while the height
    // drops from 4000 to 300.
    window.setMaxSize(0, 300);
    MinMaxInfo info;
    info.maxTrackSize = CPoint(5000, 4000);
    // The message carries the address of info, and the answer is written into that struct, so it
    // must stay alive for the call.
    EXPECT_TRUE(routeMessage(window, Message{WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)}).handled);
    EXPECT_EQ(info.minTrackSize, CPoint(200, 100));
    EXPECT_EQ(info.maxTrackSize, CPoint(5000, 300));

    // A minimum of 0 x 0 is applied too: the window has no frame to add.
    LimitedWnd open;
    // Starts at 10 x 10 so that the 0 x 0 expected afterwards can only come from being written.
    MinMaxInfo none;
    none.minTrackSize = CPoint(10, 10);
    routeMessage(open, Message{WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&none)});
    EXPECT_EQ(none.minTrackSize, CPoint(0, 0));
}

TEST_F(Routing, CreateCloseAndTimerHooks)
{
    RecordingWnd window;
    // A result of 0 lets creation go on, as WM_CREATE expects.
    EXPECT_EQ(routeMessage(window, Message{WM_CREATE, 0, 0}).result, 0);
    routeMessage(window, Message{WM_TIMER, 42, 0});
    routeMessage(window, Message{WM_MOUSELEAVE, 0, 0});
    routeMessage(window, Message{WM_CLOSE, 0, 0});
    const std::vector<std::string> expected = {"onCreate", "onTimer(42)", "onMouseLeave", "onClose"};
    EXPECT_EQ(window.log, expected);
}

} // namespace

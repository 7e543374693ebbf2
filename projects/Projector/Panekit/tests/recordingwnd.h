/* A framework window of any class that logs each hook call as "name(args)" before doing what
 * its class does, and helpers for windows in tests. */
#ifndef PANEKIT_TESTS_RECORDINGWND_H
#define PANEKIT_TESTS_RECORDINGWND_H

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <desktop/offscreenapp.h>

#include <Panekit/pkchildwnd.h>

// Makes window tests checkable as text: each hook call becomes one string in a log, and the tests
// compare that log with expected strings. Recording derives from a window class, and each of its
// overrides first adds an entry built by call(), then passes the same arguments to the base, so
// the window still behaves as its class does. The order of entries is therefore the order in which
// hooks were entered. The PrintTo functions stand outside pktest because GoogleTest finds them by
// argument-dependent lookup, and they make failed comparisons of points, sizes and rectangles
// readable.
inline void PrintTo(const CPoint& p, std::ostream* out)
{
    *out << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const CSize& s, std::ostream* out)
{
    *out << s.cx << " x " << s.cy;
}
inline void PrintTo(const CRect& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace pktest {

// Arguments are joined by commas without spaces, so call("onSize", 0, 300, 200) gives
// "onSize(0,300,200)". With no arguments the parentheses are left out too, and call("onClose")
// gives "onClose". Expected strings in tests must match this form exactly.
template <class... Args>
std::string call(const char* name, const Args&... args)
{
    std::ostringstream out;
    out << name;
    if constexpr (sizeof...(Args) > 0) {
        out << '(';
        // Empty before the first argument and a comma from then on, since the fold below changes
        // it after each one it writes.
        const char* separator = "";
        ((out << separator << args, separator = ","), ...);
        out << ')';
    }
    return out.str();
}

// Base must declare every hook below as virtual with the same signature, or the override
// specifiers stop the build. It may be a class derived from PKChildWnd, whose own overrides then
// still run after the logging.
template <class Base>
class Recording : public Base {
public:
    using Base::Base;
    // Grows for the life of the window, as nothing here clears it. A test that wants only later
    // calls must clear it itself.
    std::vector<std::string> log;

    /* The entries that start with a prefix, in order. */
    std::vector<std::string> calls(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& entry : log) {
            // rfind with start 0 can match only at the beginning of the entry. A short prefix
            // takes in longer names: "onScrollPage" finds both "onScrollPageUp" and
            // "onScrollPageEnd".
            if (entry.rfind(prefix, 0) == 0)
                found.push_back(entry);
        }
        return found;
    }

    // The entry goes in before the base runs, here and in the other hooks, so a hook that the base
    // calls in turn is logged after the one that caused it.
    void onCreate() override { log.push_back(call("onCreate")); Base::onCreate(); }
    void onClose() override { log.push_back(call("onClose")); Base::onClose(); }
    void onSize(UINT type, int cx, int cy) override
    {
        log.push_back(call("onSize", type, cx, cy));
        Base::onSize(type, cx, cy);
    }
    void onDraw(XDC& dc) override { log.push_back(call("onDraw")); Base::onDraw(dc); }
    void onEraseBackground(XDC& dc) override
    {
        log.push_back(call("onEraseBackground"));
        Base::onEraseBackground(dc);
    }
    // The base's answer is passed back unchanged, because the caller uses it to decide whether the
    // message counts as handled.
    bool onSetCursor(UINT hitTest, UINT message) override
    {
        log.push_back(call("onSetCursor", hitTest, message));
        return Base::onSetCursor(hitTest, message);
    }
    void onCommand(int id) override { log.push_back(call("onCommand", id)); Base::onCommand(id); }
    void onTimer(int id) override { log.push_back(call("onTimer", id)); Base::onTimer(id); }
    void onAppMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        log.push_back(call("onAppMessage", message, wParam, lParam));
        Base::onAppMessage(message, wParam, lParam);
    }
    void onKey(int down, int key, int repeat, int flags) override
    {
        log.push_back(call("onKey", down, key, repeat, flags));
        Base::onKey(down, key, repeat, flags);
    }
    void onChar(int character, int repeat) override
    {
        log.push_back(call("onChar", character, repeat));
        Base::onChar(character, repeat);
    }
    // The point is split into two numbers, so a press at (-5, 20) reads
    // "onLeftMouseButton(1,-5,20)".
    void onLeftMouseButton(int action, CPoint p) override
    {
        log.push_back(call("onLeftMouseButton", action, p.x, p.y));
        Base::onLeftMouseButton(action, p);
    }
    void onRightMouseButton(int action, CPoint p) override
    {
        log.push_back(call("onRightMouseButton", action, p.x, p.y));
        Base::onRightMouseButton(action, p);
    }
    void onMiddleMouseButton(int action, CPoint p) override
    {
        log.push_back(call("onMiddleMouseButton", action, p.x, p.y));
        Base::onMiddleMouseButton(action, p);
    }
    void onMouseMove(UINT flags, CPoint p) override
    {
        log.push_back(call("onMouseMove", flags, p.x, p.y));
        Base::onMouseMove(flags, p);
    }
    void onMouseLeave() override { log.push_back(call("onMouseLeave")); Base::onMouseLeave(); }
    void onMouseWheel(UINT flags, int delta, CPoint p) override
    {
        log.push_back(call("onMouseWheel", flags, delta, p.x, p.y));
        Base::onMouseWheel(flags, delta, p);
    }
    void onHScroll(int position) override { log.push_back(call("onHScroll", position)); Base::onHScroll(position); }
    void onVScroll(int position) override { log.push_back(call("onVScroll", position)); Base::onVScroll(position); }
    void onScrollUp() override { log.push_back(call("onScrollUp")); Base::onScrollUp(); }
    void onScrollDown() override { log.push_back(call("onScrollDown")); Base::onScrollDown(); }
    void onScrollLeft() override { log.push_back(call("onScrollLeft")); Base::onScrollLeft(); }
    void onScrollRight() override { log.push_back(call("onScrollRight")); Base::onScrollRight(); }
    void onScrollHome() override { log.push_back(call("onScrollHome")); Base::onScrollHome(); }
    void onScrollEnd() override { log.push_back(call("onScrollEnd")); Base::onScrollEnd(); }
    void onScrollPageUp() override { log.push_back(call("onScrollPageUp")); Base::onScrollPageUp(); }
    void onScrollPageDown() override { log.push_back(call("onScrollPageDown")); Base::onScrollPageDown(); }
    void onScrollPageHome() override { log.push_back(call("onScrollPageHome")); Base::onScrollPageHome(); }
    void onScrollPageEnd() override { log.push_back(call("onScrollPageEnd")); Base::onScrollPageEnd(); }
    void onScrollPageLeft() override { log.push_back(call("onScrollPageLeft")); Base::onScrollPageLeft(); }
    void onScrollPageRight() override { log.push_back(call("onScrollPageRight")); Base::onScrollPageRight(); }
};

using RecordingWnd = Recording<PKChildWnd>;

/* Runs events until a condition holds, with a limit generous enough for a loaded machine. */
inline bool waitFor(const std::function<bool()>& condition)
{
    return desktop::processEventsUntil(condition, 10000);
}

/* A top-level frameless window of the given client size at (x, y), shown. */
inline bool createTopLevel(PKBaseWnd& window, int x, int y, int cx, int cy)
{
    // CRect takes edges, not a size: x 10 with cx 300 gives a right edge of 310.
    return window.createWindow(nullptr, CRect(x, y, x + cx, y + cy), pk::WS_POPUP | pk::WS_VISIBLE);
}

} // namespace pktest

#endif

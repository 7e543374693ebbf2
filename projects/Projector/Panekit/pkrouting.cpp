// The routing of window messages to the hooks of framework windows.
#include "pkrouting.h"

#include <desktop/dc.h>

namespace pk {
namespace {

void routeScroll(PKBaseWnd& window, bool vertical, int code, int position)
{
    // The left and right codes share their values with the up and down codes (SB_LINELEFT is
    // SB_LINEUP, both 0), so one case serves both bars and the vertical flag picks the hook.
    switch (code) {
    case SB_LINEUP: vertical ? window.onScrollUp() : window.onScrollLeft(); break;
    case SB_LINEDOWN: vertical ? window.onScrollDown() : window.onScrollRight(); break;
    case SB_PAGEUP: vertical ? window.onScrollPageUp() : window.onScrollPageLeft(); break;
    case SB_PAGEDOWN: vertical ? window.onScrollPageDown() : window.onScrollPageRight(); break;
    // Dragging and releasing the thumb take the same path. The position comes from an unsigned
    // 16-bit word, so it lies within 0 to 65535.
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: vertical ? window.onVScroll(position) : window.onHScroll(position); break;
    case SB_TOP: vertical ? window.onScrollPageHome() : window.onScrollHome(); break;
    case SB_BOTTOM: vertical ? window.onScrollPageEnd() : window.onScrollEnd(); break;
    default: break; // SB_ENDSCROLL and unknown codes
    }
}

/* Mouse button messages: which hook, and which action (0 up, 1 down, 2 double click). */
bool routeMouseButton(PKBaseWnd& window, const Message& m)
{
    // The coordinates are signed, so a point left of or above the client area stays negative: a
    // low word of 0xFFFB gives x = -5.
    const CPoint point = pointFromParam(m.lParam);
    switch (m.message) {
    case WM_LBUTTONUP: window.onLeftMouseButton(0, point); return true;
    case WM_LBUTTONDOWN: window.onLeftMouseButton(1, point); return true;
    case WM_LBUTTONDBLCLK: window.onLeftMouseButton(2, point); return true;
    case WM_RBUTTONUP: window.onRightMouseButton(0, point); return true;
    case WM_RBUTTONDOWN: window.onRightMouseButton(1, point); return true;
    case WM_RBUTTONDBLCLK: window.onRightMouseButton(2, point); return true;
    case WM_MBUTTONUP: window.onMiddleMouseButton(0, point); return true;
    case WM_MBUTTONDOWN: window.onMiddleMouseButton(1, point); return true;
    case WM_MBUTTONDBLCLK: window.onMiddleMouseButton(2, point); return true;
    // False lets routeMessage go on to its own switch.
    default: return false;
    }
}

} // namespace

// A maximum of 0 means no limit in that direction: maxSize (800, 0) sets maxTrackSize.x to 800 and
// leaves y as the caller filled it. A minimum of 0 is written like any other value.
void applyLimits(const CSize& minSize, const CSize& maxSize, MinMaxInfo& info) noexcept
{
    info.minTrackSize = CPoint(minSize.cx, minSize.cy);
    if (maxSize.cx != 0)
        info.maxTrackSize.x = maxSize.cx;
    if (maxSize.cy != 0)
        info.maxTrackSize.y = maxSize.cy;
}

Routed routeMessage(PKBaseWnd& window, const Message& m)
{
    window.assertOwningThread();
    constexpr Routed handled{true, 0};
    if (isAppMessage(m.message)) {
        // Only what came through the queue is consumed here; a sent application message
        // belongs to the message map of the class that handles it.
        if (!m.posted)
            return {};
        window.onAppMessage(m.message, m.wParam, m.lParam);
        return handled;
    }
    if (routeMouseButton(window, m))
        return handled;
    switch (m.message) {
    case WM_CREATE:
        window.onCreate();
        return handled;
    case WM_CLOSE:
        window.onClose();
        return handled;
    case WM_SIZE: {
        const UINT type = UINT(m.wParam);
        // Returns before the stored size is touched, so a minimised window keeps the size it had
        // before.
        if (type == SIZE_MINIMIZED)
            return handled;
        // Sizes are read as unsigned words, unlike mouse points, so they cannot come out negative.
        const int cx = loWord(std::uintptr_t(m.lParam));
        const int cy = hiWord(std::uintptr_t(m.lParam));
        // Stored before the hook runs, so that code called from onSize already sees the new size.
        window.m_size = CSize(cx, cy);
        window.onSize(type, cx, cy);
        return handled;
    }
    case WM_PAINT:
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<CDC*>(m.wParam);
        // Without a painting context no hook runs, and an erase then returns 0 instead of 1.
        if (!dc)
            return handled;
        // The wrapper lives only for this message, so a hook must not keep a reference to it.
        XDC xdc(dc);
        if (m.message == WM_PAINT) {
            window.onDraw(xdc);
            return handled;
        }
        window.onEraseBackground(xdc);
        // The result 1 tells the platform that the background has been erased.
        return {true, 1};
    }
    case WM_TIMER:
        window.onTimer(int(m.wParam));
        return handled;
    case WM_CHAR:
        window.onChar(int(m.wParam), loWord(std::uintptr_t(m.lParam)));
        return handled;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // The low word is the repeat count and the high word the KF_ flags: an lParam of
        // 0x40000001 gives repeat 1 and flags KF_REPEAT.
        window.onKey(m.message == WM_KEYDOWN ? 1 : 0, int(m.wParam),
                     loWord(std::uintptr_t(m.lParam)), hiWord(std::uintptr_t(m.lParam)));
        return handled;
    case WM_MOUSEMOVE:
        window.onMouseMove(UINT(m.wParam), pointFromParam(m.lParam));
        return handled;
    case WM_MOUSELEAVE:
        window.onMouseLeave();
        return handled;
    case WM_MOUSEWHEEL:
        // The delta is the high word read as signed, so turning the other way stays negative:
        // 0xFF88 becomes -120.
        window.onMouseWheel(loWord(m.wParam), std::int16_t(hiWord(m.wParam)),
                            pointFromParam(m.lParam));
        return {true, 1};
    case WM_SETCURSOR:
        // When the hook declines, the message stays unhandled and the platform can choose the
        // cursor.
        if (window.onSetCursor(loWord(std::uintptr_t(m.lParam)), hiWord(std::uintptr_t(m.lParam))))
            return {true, 1};
        return {};
    case WM_GETMINMAXINFO:
        if (auto* info = reinterpret_cast<MinMaxInfo*>(m.lParam))
            applyLimits(window.getMinSize(), window.getMaxSize(), *info);
        return handled;
    case WM_VSCROLL:
    case WM_HSCROLL:
        routeScroll(window, m.message == WM_VSCROLL, loWord(m.wParam), hiWord(m.wParam));
        return handled;
    case WM_COMMAND:
        // The whole wParam is compared before it is narrowed to int, so a value with bits above
        // the low word is refused: 0x00010005 is 65541, beyond the last id.
        if (m.wParam >= WPARAM(kFirstCommandId) && m.wParam <= WPARAM(kLastCommandId)) {
            window.onCommand(int(m.wParam));
            return handled;
        }
        return {};
    default:
        return {};
    }
}

} // namespace pk

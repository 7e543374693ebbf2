/* The window messages of the framework: the ids, codes and flags that its routing turns into
 * hooks (the values of the original desktop platform, which programs and tests name), and the
 * plain message record that the routing takes. Values and helpers only; any thread. */
#ifndef PANEKIT_PKMESSAGES_H
#define PANEKIT_PKMESSAGES_H

#include <desktop/wintypes.h>

class CDC;

namespace pk {

// ---- messages ------------------------------------------------------------------------------
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_SIZE = 0x0005;
/* Paint and erase carry the painting context (CDC*) in wParam. */
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SETCURSOR = 0x0020;
/* lParam points at a MinMaxInfo. */
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
/* Wheel points are client coordinates, like those of every other mouse message. */
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;

/* Command ids that reach onCommand. */
inline constexpr int kFirstCommandId = 1;
inline constexpr int kLastCommandId = 60000;

// ---- codes and flags -----------------------------------------------------------------------
/* WM_SIZE types. */
inline constexpr UINT SIZE_RESTORED = 0;
inline constexpr UINT SIZE_MINIMIZED = 1;
inline constexpr UINT SIZE_MAXIMIZED = 2;

/* Scroll bars, and the scroll-bar codes of WM_HSCROLL and WM_VSCROLL. */
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGELEFT = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_PAGERIGHT = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_LEFT = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_RIGHT = 7;
inline constexpr int SB_ENDSCROLL = 8;

/* Hit-test code of the client area (WM_SETCURSOR). */
inline constexpr UINT HTCLIENT = 1;

/* Key-state flags of mouse messages. */
inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;

/* Key flags of onKey (the high word of a key message's lParam). */
inline constexpr int KF_ALTDOWN = 0x2000;
inline constexpr int KF_REPEAT = 0x4000; // the key was down before this message
inline constexpr int KF_UP = 0x8000;     // the key is being released

/* Mouse-tracking flags of trackMouseEvents. */
inline constexpr UINT TME_LEAVE = 0x00000002;
inline constexpr UINT TME_CANCEL = 0x80000000;

/* Window styles of getCreateStyle. */
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;

/* Window flag bits of PKBaseWnd::setFlag. */
inline constexpr int kFlagHorizontalScroll = 0;
inline constexpr int kFlagVerticalScroll = 1;
inline constexpr int kFlagHideOnClose = 2;

// ---- parameters ----------------------------------------------------------------------------
constexpr WORD loWord(std::uintptr_t v) noexcept { return WORD(v & 0xFFFF); }
constexpr WORD hiWord(std::uintptr_t v) noexcept { return WORD((v >> 16) & 0xFFFF); }
constexpr DWORD makeLong(WORD low, WORD high) noexcept { return DWORD(low) | (DWORD(high) << 16); }

/* A point packed as the mouse messages carry it: signed 16-bit x and y. */
constexpr LPARAM pointParam(int x, int y) noexcept
{
    return LPARAM(makeLong(WORD(std::int16_t(x)), WORD(std::int16_t(y))));
}
inline CPoint pointFromParam(LPARAM lParam) noexcept
{
    const auto bits = std::uintptr_t(lParam);
    return CPoint(std::int16_t(loWord(bits)), std::int16_t(hiWord(bits)));
}

/* The size limits of WM_GETMINMAXINFO. The routing sets the tracking sizes; everything else
 * keeps what the caller put there. */
struct MinMaxInfo {
    CPoint maxSize;
    CPoint maxPosition;
    CPoint minTrackSize;
    CPoint maxTrackSize;
};

/* One message for the routing. posted is true for a message that came through the window's
 * queue: only posted application messages reach onAppMessage. */
struct Message {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool posted = false;

    bool operator==(const Message&) const noexcept = default;
};

/* What the routing did with a message: handled is false when the message takes the platform's
 * normal path (no hook took it); result is what the platform gets back otherwise. */
struct Routed {
    bool handled = false;
    LRESULT result = 0;
};

/* Builders for the messages that the routing takes, so that callers and tests never pack
 * parameters by hand. */
inline Message sizeMessage(UINT type, int cx, int cy)
{
    return {WM_SIZE, type, LPARAM(makeLong(WORD(cx), WORD(cy)))};
}
inline Message mouseMessage(UINT message, UINT keyFlags, CPoint point)
{
    return {message, keyFlags, pointParam(point.x, point.y)};
}
inline Message wheelMessage(UINT keyFlags, int delta, CPoint point)
{
    return {WM_MOUSEWHEEL, makeLong(WORD(keyFlags), WORD(std::int16_t(delta))),
            pointParam(point.x, point.y)};
}
inline Message keyMessage(bool down, int key, int repeat, int flags)
{
    return {down ? WM_KEYDOWN : WM_KEYUP, WPARAM(key),
            LPARAM(makeLong(WORD(repeat), WORD(flags)))};
}
inline Message charMessage(int character, int repeat)
{
    return {WM_CHAR, WPARAM(character), LPARAM(makeLong(WORD(repeat), 0))};
}
inline Message scrollMessage(int bar, int code, int position)
{
    return {bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, makeLong(WORD(code), WORD(position)), 0};
}
inline Message setCursorMessage(UINT hitTest, UINT mouseMessage)
{
    return {WM_SETCURSOR, 0, LPARAM(makeLong(WORD(hitTest), WORD(mouseMessage)))};
}

} // namespace pk

#endif

/* The few values of the original desktop platform that the suite's signatures and behaviour
 * depend on: geometry (right and bottom exclusive), 0x00BBGGRR colours, virtual-key codes,
 * message-box result ids, message parameters and the application message range. */
#ifndef DESKTOP_WINTYPES_H
#define DESKTOP_WINTYPES_H

#include <cstdint>

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using BOOL = int;
using WCHAR = char16_t;
using COLORREF = DWORD;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// ---- geometry -------------------------------------------------------------------------------

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

/* A rectangle whose right and bottom edges lie outside it: width = right - left. */
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

class CPoint : public POINT {
public:
    constexpr CPoint() noexcept : POINT{0, 0} {}
    constexpr CPoint(int px, int py) noexcept : POINT{px, py} {}
    constexpr CPoint(const POINT& p) noexcept : POINT(p) {}
    explicit CPoint(const QPoint& p) noexcept : POINT{p.x(), p.y()} {}

    void Offset(int dx, int dy) noexcept { x += dx; y += dy; }
    QPoint toQPoint() const { return QPoint(x, y); }
    friend constexpr bool operator==(const CPoint& a, const CPoint& b) noexcept
    {
        return a.x == b.x && a.y == b.y;
    }
};

class CSize : public SIZE {
public:
    constexpr CSize() noexcept : SIZE{0, 0} {}
    constexpr CSize(int w, int h) noexcept : SIZE{w, h} {}
    constexpr CSize(const SIZE& s) noexcept : SIZE(s) {}
    explicit CSize(const QSize& s) noexcept : SIZE{s.width(), s.height()} {}

    QSize toQSize() const { return QSize(cx, cy); }
    friend constexpr bool operator==(const CSize& a, const CSize& b) noexcept
    {
        return a.cx == b.cx && a.cy == b.cy;
    }
};

class CRect : public RECT {
public:
    constexpr CRect() noexcept : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) noexcept : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) noexcept : RECT(r) {}
    CRect(const CPoint& topLeft, const CSize& size) noexcept
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    /* QRect's right() is inclusive; ours is exclusive. */
    explicit CRect(const QRect& r) noexcept : RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()} {}

    constexpr int Width() const noexcept { return right - left; }
    constexpr int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(Width(), Height()); }
    CPoint TopLeft() const noexcept { return CPoint(left, top); }
    CPoint BottomRight() const noexcept { return CPoint(right, bottom); }
    CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }
    constexpr bool IsRectEmpty() const noexcept { return right <= left || bottom <= top; }
    constexpr bool IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool PtInRect(const POINT& p) const noexcept
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }

    void SetRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) noexcept { left += dx; right += dx; top += dy; bottom += dy; }
    void InflateRect(int dx, int dy) noexcept { left -= dx; right += dx; top -= dy; bottom += dy; }
    void DeflateRect(int dx, int dy) noexcept { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) noexcept { left += l; top += t; right -= r; bottom -= b; }
    void NormalizeRect() noexcept
    {
        if (left > right) { const LONG v = left; left = right; right = v; }
        if (top > bottom) { const LONG v = top; top = bottom; bottom = v; }
    }
    /* The common part of a and b; empty (all zero) when they do not meet. Returns false then. */
    bool IntersectRect(const RECT& a, const RECT& b) noexcept
    {
        SetRect(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }

    QRect toQRect() const { return QRect(left, top, Width(), Height()); }
    friend constexpr bool operator==(const CRect& a, const CRect& b) noexcept
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// ---- colours --------------------------------------------------------------------------------

/* No colour: transparent, hollow or inherited, depending on the operation. */
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
/* The element's default colour, or "keep the context's current colour" where an operation says so. */
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

constexpr COLORREF RGB(int r, int g, int b) noexcept
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr BYTE GetRValue(COLORREF c) noexcept { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) noexcept { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) noexcept { return BYTE((c >> 16) & 0xFF); }

/* The opaque Qt colour of a colour value; CLR_NONE gives a fully transparent colour. */
inline QColor toQColor(COLORREF c)
{
    if (c == CLR_NONE)
        return QColor(0, 0, 0, 0);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF fromQColor(const QColor& c)
{
    if (c.alpha() == 0)
        return CLR_NONE;
    return RGB(c.red(), c.green(), c.blue());
}

// ---- message parameters and ids ---------------------------------------------------------------

/* Application messages: workers hand work to window threads with ids in this range. */
inline constexpr UINT WM_APP = 0x8000;
inline constexpr UINT WM_APP_LAST = 0xBFFF;
constexpr bool isAppMessage(UINT msg) noexcept { return msg >= WM_APP && msg <= WM_APP_LAST; }

/* Result ids of dialogs and message boxes. */
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;
inline constexpr int IDHELP = 9;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

/* Message-box style bits: buttons in the low nibble, icon in the next. */
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_CANCELTRYCONTINUE = 0x6;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONHAND = MB_ICONERROR;
inline constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr UINT MB_ICONASTERISK = MB_ICONINFORMATION;
/* The default button's index in bits 8-11, and a Help button. */
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_DEFBUTTON4 = 0x300;
inline constexpr UINT MB_HELP = 0x4000;

// ---- virtual-key codes -----------------------------------------------------------------------
/* Letters and digits use their upper-case ASCII code ('A' 0x41, '0' 0x30). */
inline constexpr UINT VK_LBUTTON = 0x01;
inline constexpr UINT VK_RBUTTON = 0x02;
inline constexpr UINT VK_CANCEL = 0x03;
inline constexpr UINT VK_MBUTTON = 0x04;
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_CLEAR = 0x0C;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_SELECT = 0x29;
inline constexpr UINT VK_PRINT = 0x2A;
inline constexpr UINT VK_SNAPSHOT = 0x2C;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_HELP = 0x2F;
inline constexpr UINT VK_LWIN = 0x5B;
inline constexpr UINT VK_RWIN = 0x5C;
inline constexpr UINT VK_APPS = 0x5D;
inline constexpr UINT VK_NUMPAD0 = 0x60; // to VK_NUMPAD9 0x69
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SEPARATOR = 0x6C;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
inline constexpr UINT VK_F1 = 0x70; // to VK_F24 0x87
inline constexpr UINT VK_F24 = 0x87;
inline constexpr UINT VK_NUMLOCK = 0x90;
inline constexpr UINT VK_SCROLL = 0x91;
inline constexpr UINT VK_VOLUME_MUTE = 0xAD;
inline constexpr UINT VK_VOLUME_DOWN = 0xAE;
inline constexpr UINT VK_VOLUME_UP = 0xAF;
inline constexpr UINT VK_MEDIA_NEXT_TRACK = 0xB0;
inline constexpr UINT VK_MEDIA_PREV_TRACK = 0xB1;
inline constexpr UINT VK_MEDIA_STOP = 0xB2;
inline constexpr UINT VK_MEDIA_PLAY_PAUSE = 0xB3;
inline constexpr UINT VK_OEM_1 = 0xBA;      // ;:
inline constexpr UINT VK_OEM_PLUS = 0xBB;   // =+
inline constexpr UINT VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr UINT VK_OEM_MINUS = 0xBD;  // -_
inline constexpr UINT VK_OEM_PERIOD = 0xBE; // .>
inline constexpr UINT VK_OEM_2 = 0xBF;      // /?
inline constexpr UINT VK_OEM_3 = 0xC0;      // `~
inline constexpr UINT VK_OEM_4 = 0xDB;      // [{
inline constexpr UINT VK_OEM_5 = 0xDC;      // \|
inline constexpr UINT VK_OEM_6 = 0xDD;      // ]}
inline constexpr UINT VK_OEM_7 = 0xDE;      // '"

namespace desktop {

/* The virtual-key code of a Qt key (Qt::Key); 0 for a key that has none. keypad is true when
 * the key came from the numeric keypad (Qt::KeypadModifier), which selects VK_NUMPAD0..9 and the
 * keypad operators. Any thread. */
UINT virtualKeyFromQtKey(int qtKey, bool keypad = false) noexcept;

} // namespace desktop

#endif

/* The window style bits that the self-painted statics read: text alignment, vertical
 * centring, picture sizing and the border styles of the original platform. A static keeps
 * them in its own style words (they change painting only). Any thread. */
#ifndef TRELLIS_STATICSTYLE_H
#define TRELLIS_STATICSTYLE_H

#include <desktop/wintypes.h>

// The low five bits of a static's style are its type: one alignment, or a picture.
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_ICON = 0x3;
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
inline constexpr DWORD SS_REALSIZEIMAGE = 0x800;
inline constexpr DWORD SS_SUNKEN = 0x1000;
// A one-pixel frame outside the client area.
inline constexpr DWORD WS_BORDER = 0x00800000;

// Extended styles.
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x200;
inline constexpr DWORD WS_EX_STATICEDGE = 0x20000;

/* The alignment type of a style word. */
constexpr DWORD staticType(DWORD style) noexcept { return style & SS_TYPEMASK; }

#endif

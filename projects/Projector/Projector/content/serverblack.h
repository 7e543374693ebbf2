// The X server's side of the output window's native child windows (the video's and the Off
// cover's), which the toolkit never paints. Threads: the window thread.
#ifndef PROJECTOR_SERVERBLACK_H
#define PROJECTOR_SERVERBLACK_H

#include <cstdint>

struct xcb_connection_t;

namespace projector {

// The application's connection to the X server; null off X11 (the offscreen platform).
xcb_connection_t* x11Connection();

// The server fills the native window with black wherever it uncovers it; with clearNow, the
// whole window at once too. Nothing off X11 or without a window.
void fillWithBlackByServer(uintptr_t window, bool clearNow);

} // namespace projector

#endif

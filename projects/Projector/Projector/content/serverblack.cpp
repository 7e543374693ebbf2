// Native child windows that the X server keeps black.
#include "serverblack.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace projector {

// Sets a window's background pixel over the toolkit's own xcb connection, so the server paints
// uncovered areas itself.
xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void fillWithBlackByServer(uintptr_t window, bool clearNow)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window)
        return;
    const uint32_t black = 0;
    xcb_change_window_attributes(connection, xcb_window_t(window), XCB_CW_BACK_PIXEL, &black);
    // Zero width and height reach the window's far edges; the pixel set above is used.
    if (clearNow)
        xcb_clear_area(connection, 0, xcb_window_t(window), 0, 0, 0, 0);
    // Requests may otherwise wait in xcb's buffer.
    xcb_flush(connection);
}

} // namespace projector

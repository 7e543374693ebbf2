// Lock states through Xlib's keyboard extension. Kept in its own file: X11's headers define
// names that clash with the suite's classes.
#include "lockindicators.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace versewright {

LockState readLockState()
{
    LockState state;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    ::Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return state;
    unsigned indicators = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) != Success)
        return state;
    // The core keyboard's standard indicator order: Caps Lock, Num Lock, Scroll Lock.
    state.caps = (indicators & 0x1) != 0;
    state.num = (indicators & 0x2) != 0;
    state.scroll = (indicators & 0x4) != 0;
    return state;
}

} // namespace versewright

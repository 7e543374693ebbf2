/* The message routing of every framework window: one function from a window message to the
 * window's hooks, and the pure helpers it uses. The window's peer turns Qt events into
 * messages and calls it; tests call it with a window that has no widget.
 *
 *   message                      hook                                  result
 *   WM_CREATE                    onCreate()                            handled, 0
 *   WM_CLOSE                     onClose()                             handled
 *   WM_SIZE (not minimised)      stored size = (cx, cy); onSize        handled; minimised: nothing
 *   WM_PAINT (wParam CDC*)       onDraw(XDC)                           handled
 *   WM_ERASEBKGND (wParam CDC*)  onEraseBackground(XDC)                handled, 1
 *   WM_TIMER                     onTimer(id)                           handled
 *   WM_CHAR                      onChar(character, repeat)             handled
 *   WM_KEYDOWN / WM_KEYUP        onKey(1 / 0, key, repeat, flags)      handled
 *   WM_[LRM]BUTTON*              on...MouseButton(0 up, 1 down, 2 double click, point)
 *   WM_MOUSEMOVE                 onMouseMove(flags, point)             handled
 *   WM_MOUSELEAVE                onMouseLeave()                        handled
 *   WM_MOUSEWHEEL                onMouseWheel(flags, delta, point)     handled, 1 (always)
 *   WM_SETCURSOR                 onSetCursor(hit test, message)        1 when true, else not handled
 *   WM_GETMINMAXINFO             tracking sizes from getMinSize/getMaxSize   handled
 *   WM_VSCROLL / WM_HSCROLL      by scroll-bar code (below)            handled
 *   WM_COMMAND, id 1..60000      onCommand(id)                         handled; other ids not
 *   posted 0x8000..0xBFFF        onAppMessage(message, wParam, lParam) handled (consumed)
 *   everything else, and application messages that were sent, are not handled.
 *
 *   code                    vertical bar        horizontal bar
 *   0 line up / left        onScrollUp          onScrollLeft
 *   1 line down / right     onScrollDown        onScrollRight
 *   2 page up / left        onScrollPageUp      onScrollPageLeft
 *   3 page down / right     onScrollPageDown    onScrollPageRight
 *   4, 5 thumb              onVScroll(pos)      onHScroll(pos)
 *   6 top / left            onScrollPageHome    onScrollHome
 *   7 bottom / right        onScrollPageEnd     onScrollEnd
 *   8 and others            nothing             nothing
 *
 * Threads: the window's owning thread. */
#ifndef PANEKIT_PKROUTING_H
#define PANEKIT_PKROUTING_H

#include <Panekit/pkbasewnd.h>
#include <Panekit/pkmessages.h>

namespace pk {

/* Hands one message to the window's hooks by the table above. */
Routed routeMessage(PKBaseWnd& window, const Message& message);

/* The tracking sizes of a window with these limits, written into info: the minimum always,
 * the maximum only in the directions where it is not 0. The framework's windows have no
 * border, so a client size is also the window size. */
void applyLimits(const CSize& minSize, const CSize& maxSize, MinMaxInfo& info) noexcept;

} // namespace pk

#endif

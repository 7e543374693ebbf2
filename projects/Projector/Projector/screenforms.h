/* The screens and the two window forms, apart from the output window's code because the
 * screen headers bring in X11's "Display", which would clash with the renderer's class.
 * Threads: the window thread. */
#ifndef PROJECTOR_SCREENFORMS_H
#define PROJECTOR_SCREENFORMS_H

#include <Projector/controllers/placement.h>

#include <functional>
#include <vector>

class QWidget;

namespace projector {

// The attached screens in the system's order, and the primary one's index in that list.
std::vector<ScreenArea> attachedScreens();
int primaryScreenIndex();

// Frameless, covering screen (and kept on top when asked), shown full screen on it.
void showFullScreenForm(QWidget* window, const CRect& screen, bool topMost);
// A normal window at rect, maximised when asked.
void showWindowedForm(QWidget* window, const CRect& rect, bool maximised);
// Calls changed whenever a screen goes away, while context lives.
void onScreenRemoved(QWidget* context, std::function<void()> changed);

} // namespace projector

#endif

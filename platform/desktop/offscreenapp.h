/* The application object for tests and tools that paint without a screen: creates the
 * process's QApplication on the offscreen platform (unless QT_QPA_PLATFORM names another) at
 * 96 DPI, and runs its events until a condition holds. Main thread. */
#ifndef DESKTOP_OFFSCREENAPP_H
#define DESKTOP_OFFSCREENAPP_H

#include <functional>

class QApplication;

namespace desktop {

/* The process's QApplication, created on first call when none exists. It lives until the
 * process ends. */
QApplication* ensureOffscreenApplication();

/* Processes events until condition() is true or timeoutMs have passed; returns condition(). */
bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs);

} // namespace desktop

#endif

// The offscreen application object for tests and tools.
#include "offscreenapp.h"

#include <cstdlib>

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "poolthreads.h"
#include "threadcheck.h"

namespace desktop {

QApplication* ensureOffscreenApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return existing;
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Projection renders at a fixed resolution; keep the screen's scaling out of it.
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    static int argc = 1;
    static char name[] = "suite";
    static char* argv[] = {name, nullptr};
    // Held for the life of the process: Qt's own globals must not outlive it.
    static QApplication* app = [] {
        auto* created = new QApplication(argc, argv);
        // Registered after the leak checker's own exit handler, so it runs before it.
        std::atexit(endPoolThreads);
        return created;
    }();
    return app;
}

bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    DESKTOP_ASSERT_UI_THREAD();
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace desktop

/* Debug checks that a function runs on the thread that owns the widgets (the application's). */
#ifndef TRELLIS_INTERNAL_MAINTHREAD_H
#define TRELLIS_INTERNAL_MAINTHREAD_H

#include <QCoreApplication>
#include <QThread>

namespace trellis::internal {

/* True on the application's thread, and before an application exists. */
inline bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace trellis::internal

#define TRELLIS_ASSERT_MAIN_THREAD() \
    Q_ASSERT_X(trellis::internal::onMainThread(), Q_FUNC_INFO, "called off the main thread")

#endif

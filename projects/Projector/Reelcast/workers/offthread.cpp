// Blocking work on a thread of its own while the window thread handles its events.
#include "offthread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <thread>

namespace reelcast {

bool OffThread::run(const std::function<bool()>& work, bool* result)
{
    if (m_busy)
        return false;
    m_busy = true;
    bool value = false;
    if (!QCoreApplication::instance()) {
        value = work();
    } else {
        QEventLoop loop;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            value = work();
            done.store(true);
            // Queued: the quit is handled by the loop below, also when it has not begun yet.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // User input is held back: a button pressed now is not acted on in the middle of this
        // exchange.
        while (!done.load())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        worker.join();
        // The quit posted by the worker may still wait in the queue: take it out before the
        // loop object goes.
        QCoreApplication::removePostedEvents(&loop);
    }
    m_busy = false;
    if (result)
        *result = value;
    return true;
}

} // namespace reelcast

// Which thread the caller is on, for the debug-build thread checks.
#include "threadcheck.h"

#include <QCoreApplication>
#include <QThread>

namespace desktop {

bool isUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool isObjectThread(const QObject* object)
{
    return object && QThread::currentThread() == object->thread();
}

} // namespace desktop

/* Thread checks of the desktop layer: widgets, window peers and item models belong to the UI
 * thread (the thread of the application object), other Qt objects to the thread they live in.
 * Entry points assert it in debug builds; see vellrt/vlthreadowner.h for plain objects. */
#ifndef DESKTOP_THREADCHECK_H
#define DESKTOP_THREADCHECK_H

#include <vellrt/vlthreadowner.h>

class QObject;

namespace desktop {

/* True on the thread of the application object; false when there is none. Any thread. */
bool isUiThread();

/* True on the thread that object lives in (QObject::thread()). Any thread; object must be
 * alive. */
bool isObjectThread(const QObject* object);

} // namespace desktop

/* Debug builds: the caller must be on the UI thread. */
#define DESKTOP_ASSERT_UI_THREAD() VL_ASSERT_THREAD(::desktop::isUiThread(), "the UI thread")

/* Debug builds: the caller must be on the thread that object lives in. */
#define DESKTOP_ASSERT_OBJECT_THREAD(object)                                                    \
    VL_ASSERT_THREAD(::desktop::isObjectThread(object), "the thread of the object")

#endif

/* Runs a program's event loop with one action as its first event, for tests of what ends a
 * program (closing its main window). A loop still running after the guard time is ended with
 * kLoopGuardExitCode, so a program that does not end fails its test instead of hanging it.
 * Include in test programs only; main thread. */
#ifndef DESKTOP_TESTING_RUNLOOP_H
#define DESKTOP_TESTING_RUNLOOP_H

#include <QCoreApplication>
#include <QTimer>

#include <functional>

namespace desktop::testing {

inline constexpr int kLoopGuardExitCode = 99;

/* Queues action, then returns what run (the program's Run(), which runs the event loop) does. */
inline int runLoopAfter(const std::function<void()>& action, const std::function<int()>& run, int guardMs = 30000)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kLoopGuardExitCode); });
    guard.start(guardMs);
    // The guard is the action's context: an action that never ran is dropped with it.
    QTimer::singleShot(0, &guard, action);
    return run();
}

} // namespace desktop::testing

#endif

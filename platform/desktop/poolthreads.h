/* The end of Qt's global thread pool, and of every thread, at exit. Qt runs image conversions and the like on that pool,
 * whose idle threads live on for half a minute; the leak checker that runs at exit stops every
 * thread to look at its stack, and a thread that is ending by itself then can crash the check.
 * Main thread, at the end of a program or test run. */
#ifndef DESKTOP_POOLTHREADS_H
#define DESKTOP_POOLTHREADS_H

namespace desktop {

/* Waits for the pool's tasks, ends its threads and then waits (at most a few seconds) until the
 * kernel has let them go: Qt's threads are detached, so the pool reports them ended while they
 * are still leaving. */
void endPoolThreads();

/* A program's last step in main, once its application object has gone: ends Qt's pool and the
 * reading of its children's output (vell::endChildOutputForwarding), then
 * waits (at most a few seconds) until every other thread of the process has ended, since the
 * leak checker that runs after main must find none still leaving. A thread that is still there
 * then is named on standard error after kThreadsLeftLine. Qt's session bus thread, which only
 * Qt's own teardown after main ends, is waited for then instead (this library makes sure it has
 * gone before the leak checker starts), and the standard streams' drain (vlstdstreams.h), which
 * runs to the process's end blocked in a poll, is passed over. Returns status. */
int endOfMain(int status);
inline constexpr const char* kThreadsLeftLine = "threads still running at the end of main:";

} // namespace desktop

#endif

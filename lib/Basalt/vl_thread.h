/* Threads that run a caller's function on a new system thread and can be watched, joined and
 * restarted through one record.
 *
 * Start, join and destroy may be called from any thread (a record's state is guarded by its
 * own lock), but not from the record's own thread: a thread cannot join or destroy itself.
 * "Reports" means: stores the status as the calling thread's last status and returns it;
 * "returns" leaves the last status untouched. Thread ids are the kernel's thread ids. */
#ifndef BASALT_VL_THREAD_H
#define BASALT_VL_THREAD_H

#include <stdint.h>

#include "basalt_export.h"
#include "vl_handle.h"
#include "vl_status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The function a thread runs; its result becomes the thread's exit code. */
typedef int32_t (*vl_thread_func)(void* argument);

#define VL_THREAD_POLLED_JOIN_1 1 /* kept for the core library's thread class; joins the same */
#define VL_THREAD_POLLED_JOIN_2 2
#define VL_THREAD_CREATE_STOPPED 8 /* create_ex: do not start at creation */

/* Makes a record and starts it. Null on failure (last status set). */
BASALT_EXPORT vl_thread_t vl_thread_create(vl_thread_func function, void* argument);
/* Makes a record with flags and an extra value (stored only); starts it unless
 * VL_THREAD_CREATE_STOPPED is set. Null on failure (last status set). */
BASALT_EXPORT vl_thread_t vl_thread_create_ex(vl_thread_func function, void* argument,
                                              int32_t flags, int32_t extra);

/* Runs the function on a new system thread. Reports VL_STATUS_ALREADY_STARTED while a run is
 * starting or running; a finished earlier run is reaped first. */
BASALT_EXPORT vl_status vl_thread_start(vl_thread_t thread);
/* Waits until the latest run's function is about to run (or has run). Reports
 * VL_STATUS_NOT_STARTED for a record that was never started successfully. */
BASALT_EXPORT vl_status vl_thread_waitUntilStarted(vl_thread_t thread);
/* Waits without limit until the latest run has ended (join). Reports 0 at once for a record
 * that was never started; VL_STATUS_WOULD_DEADLOCK when called from the thread itself. */
BASALT_EXPORT vl_status vl_thread_waitUntilStopped(vl_thread_t thread);

/* Flags of the latest run; false for an invalid handle. Last status untouched. */
BASALT_EXPORT int vl_thread_started(vl_thread_t thread);
BASALT_EXPORT int vl_thread_stopped(vl_thread_t thread);
/* True from a successful start until the function has returned. */
BASALT_EXPORT int vl_thread_running(vl_thread_t thread);

/* The function's result once stopped; VL_STATUS_STILL_RUNNING before, VL_STATUS_INVALID_POINTER
 * for a null output (tested before the handle). Reports. */
BASALT_EXPORT vl_status vl_thread_getExitCode(vl_thread_t thread, int32_t* exitCode);
/* The thread id of the latest start (0 before any). Reports. */
BASALT_EXPORT vl_status vl_thread_getThreadId(vl_thread_t thread, uint32_t* threadId);

/* Linux offers no safe way to stop another thread at an arbitrary point (it may hold the
 * allocator's or another library's lock), so these report VL_STATUS_NOT_SUPPORTED for a valid
 * handle and VL_STATUS_INVALID_HANDLE otherwise. */
BASALT_EXPORT vl_status vl_thread_suspend(vl_thread_t thread);
BASALT_EXPORT vl_status vl_thread_resume(vl_thread_t thread);

/* Priority bands (-127..127, clamped): -127..-84 lowest, -83..-42 below normal, -41..41
 * normal, 42..83 above normal, 84..127 highest; on Linux the thread's nice value. Raising a
 * thread above normal needs the right to do so; a refusal reports the errno. */
BASALT_EXPORT vl_status vl_thread_setPriority(vl_thread_t thread, int32_t priority);
/* Writes -84, -42, 0, 42 or 84 for the thread's level. Reports. */
BASALT_EXPORT vl_status vl_thread_getPriority(vl_thread_t thread, int32_t* priority);

/* No effect / always 0; kept for callers that tune concurrency. */
BASALT_EXPORT void vl_thread_setConcurrency(int32_t level);
BASALT_EXPORT int32_t vl_thread_getConcurrency(void);

/* Gives the processor to another ready thread. Reports 0. */
BASALT_EXPORT vl_status vl_thread_yield(void);
/* Suspends the calling thread for at least ms milliseconds (nothing for ms <= 0). */
BASALT_EXPORT void vl_thread_sleep(int32_t ms);
/* The calling thread's kernel thread id. */
BASALT_EXPORT uint32_t vl_thread_self(void);

/* Joins the latest run (blocking until its function returns), then releases the record.
 * Returns VL_STATUS_INVALID_HANDLE, VL_STATUS_WOULD_DEADLOCK (called from the thread itself,
 * nothing released) or 0. */
BASALT_EXPORT vl_status vl_thread_destroy(vl_thread_t thread);

#ifdef __cplusplus
}
#endif

#endif

/* Condition variables guarded by a base-layer mutex (vl_mutex.h), with wake-one, wake-all and
 * a close that wakes every waiter with VL_STATUS_CLOSED and refuses every later wait.
 *
 * Any thread may call any function, holding the guarding mutex or not: an operation that
 * finds the calling thread without the mutex takes it for its own duration. A wait releases
 * the mutex completely (whatever its depth) and takes it back at the same depth. A signal
 * lets exactly one of the threads waiting at that moment return 0; a signal with no waiter
 * is not remembered. "Reports" means: stores the status as the last status and returns it. */
#ifndef BASALT_VL_COND_H
#define BASALT_VL_COND_H

#include <stdint.h>

#include "basalt_export.h"
#include "vl_handle.h"
#include "vl_status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A condition variable with a private mutex of its own; null on failure. */
BASALT_EXPORT vl_condvar_t vl_condvar_create(int32_t flags);
/* A condition variable guarded by the given mutex (which must outlive it), or by a private
 * mutex when mutex is null. Null on failure (last status set). */
BASALT_EXPORT vl_condvar_t vl_condvar_create_ex(int32_t flags, vl_mutex_t mutex);

/* Waits without limit: reports 0 when woken, or returns VL_STATUS_CLOSED (last status
 * untouched) when the condition variable is or becomes closed. */
BASALT_EXPORT vl_status vl_condvar_wait(vl_condvar_t cond);
/* Waits at most timeoutMs (VL_WAIT_INFINITE: no limit), measured as one deadline on the
 * monotonic clock however often the thread is woken. Reports 0 or VL_STATUS_TIMEOUT;
 * returns VL_STATUS_CLOSED. The caller holds the mutex again at its former depth. */
BASALT_EXPORT vl_status vl_condvar_timedWait(vl_condvar_t cond, uint64_t timeoutMs);
/* Wakes one waiter if there is any. Reports 0, or VL_STATUS_CLOSED after close. */
BASALT_EXPORT vl_status vl_condvar_signal(vl_condvar_t cond);
/* Wakes every waiter. Reports 0, or VL_STATUS_CLOSED after close. */
BASALT_EXPORT vl_status vl_condvar_broadcast(vl_condvar_t cond);
/* Wakes every waiter with VL_STATUS_CLOSED and refuses later waits, signals and broadcasts.
 * Reports 0, also when already closed. */
BASALT_EXPORT vl_status vl_condvar_close(vl_condvar_t cond);

/* True once closed; true for an invalid handle. Last status untouched. */
BASALT_EXPORT int vl_condvar_isClosed(vl_condvar_t cond);
/* True when the handle is a condition variable. */
BASALT_EXPORT int vl_condvar_isValidHandle(vl_condvar_t cond);
/* The guarding mutex; null for an invalid handle. */
BASALT_EXPORT vl_mutex_t vl_condvar_getMutex(vl_condvar_t cond);
/* vl_mutex_lock / vl_mutex_unlock / vl_mutex_hasLock on the guarding mutex. The first two
 * answer 0 for an invalid handle, the last false. */
BASALT_EXPORT vl_status vl_condvar_acquireMutex(vl_condvar_t cond);
BASALT_EXPORT vl_status vl_condvar_releaseMutex(vl_condvar_t cond);
BASALT_EXPORT int vl_condvar_mutexHasLock(vl_condvar_t cond);

/* Closes, waits until no other thread is inside an operation on it, then releases it (and its
 * private mutex, if it made one). A guarding mutex that the caller holds stays held: it is
 * released only while the woken waiters leave and taken back at the same depth. */
BASALT_EXPORT vl_status vl_condvar_destroy(vl_condvar_t cond);

#ifdef __cplusplus
}
#endif

#endif

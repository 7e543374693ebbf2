/* Mutexes that know their owner and recursion depth, optionally recursive and optionally
 * named so that several processes share them (a flock'ed file in $XDG_RUNTIME_DIR).
 *
 * Any thread may call any function. "Reports" means: stores the status as the calling
 * thread's last status (vl_status.h) and returns it. Owner and depth are kept per record, so
 * for a named mutex each process has its own owner and depth while the lock file gives the
 * exclusion between processes (and between records of one name inside one process). */
#ifndef BASALT_VL_MUTEX_H
#define BASALT_VL_MUTEX_H

#include <stdint.h>

#include "basalt_export.h"
#include "vl_handle.h"
#include "vl_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VL_MUTEX_PRIVATE   1 /* no effect; the private mutex of a condition variable uses it */
#define VL_MUTEX_NAMED     2 /* shared between processes by its name */
#define VL_MUTEX_RECURSIVE 4 /* the owner may lock again; each lock needs its unlock */

/* Makes a mutex. Named when VL_MUTEX_NAMED is set (name then required, else the name is
 * ignored). Null on failure, with the last status set to VL_STATUS_INVALID_ARGUMENT (named
 * without a usable name), VL_STATUS_OUT_OF_MEMORY or the errno of the lock file; on success
 * the last status is not touched. */
BASALT_EXPORT vl_mutex_t vl_mutex_create(int32_t flags, const char* name);

/* Takes the mutex, waiting without limit. Reports 0, VL_STATUS_WOULD_DEADLOCK when the owner
 * locks a non-recursive mutex again, VL_STATUS_INVALID_HANDLE, or an errno. */
BASALT_EXPORT vl_status vl_mutex_lock(vl_mutex_t mutex);
/* As lock, without waiting: a mutex held elsewhere reports VL_STATUS_BUSY. */
BASALT_EXPORT vl_status vl_mutex_tryLock(vl_mutex_t mutex);
/* As lock, waiting at most timeoutMs (0: try once; VL_WAIT_INFINITE: no limit). A busy mutex
 * reports VL_STATUS_TIMEOUT. The limit is one deadline on the monotonic clock. */
BASALT_EXPORT vl_status vl_mutex_timedLock(vl_mutex_t mutex, uint64_t timeoutMs);
/* Gives up one level; the last level frees the mutex. VL_STATUS_NOT_OWNER when the calling
 * thread does not hold it. */
BASALT_EXPORT vl_status vl_mutex_unlock(vl_mutex_t mutex);

/* True when the calling thread owns the mutex; false for an invalid handle. Last status
 * untouched. */
BASALT_EXPORT int vl_mutex_hasLock(vl_mutex_t mutex);
/* True when any thread owns the mutex through this record (a snapshot); false for an invalid
 * handle. Last status untouched. */
BASALT_EXPORT int vl_mutex_isLocked(vl_mutex_t mutex);

/* Frees the mutex completely and returns the depth it had; -1 when the handle is invalid or
 * the caller is not the owner. Used by waits that must release a mutex whatever its depth. */
BASALT_EXPORT int32_t vl_mutex_forceUnlock(vl_mutex_t mutex);
/* Takes the mutex again (reporting as lock does) and sets its depth. Does nothing and returns
 * 0 for a depth of 0 or less; returns the lock's status when that fails. */
BASALT_EXPORT vl_status vl_mutex_restoreLock(vl_mutex_t mutex, int32_t depth);

/* Releases the mutex and its record; does not check whether it is held. Reports 0 or
 * VL_STATUS_INVALID_HANDLE. */
BASALT_EXPORT vl_status vl_mutex_destroy(vl_mutex_t mutex);

#ifdef __cplusplus
}
#endif

#endif

/* Opaque handles of the base layer's mutexes, condition variables, threads and thread-local
 * slots. A handle is the address of a record whose first 32-bit word is its header:
 *
 *   bits  0-15  kind (VL_HANDLE_KIND_*)
 *   bits 16-31  the record's size in bytes (informative, never checked)
 *
 * Every operation checks that a handle is not null and has the kind it expects, and answers
 * VL_STATUS_INVALID_HANDLE otherwise. Nothing else is checked: a handle used after its destroy
 * is a programming error. */
#ifndef BASALT_VL_HANDLE_H
#define BASALT_VL_HANDLE_H

#include <stdint.h>

#define VL_HANDLE_KIND_MUTEX   1u
#define VL_HANDLE_KIND_THREAD  2u
#define VL_HANDLE_KIND_CONDVAR 3u
#define VL_HANDLE_KIND_TLS     4u

/* All handles share one C type so that a handle of the wrong kind is caught at run time by its
 * header, as callers across the suite expect. */
typedef void* vl_mutex_t;
typedef void* vl_condvar_t;
typedef void* vl_thread_t;
typedef void* vl_tls_t;

/* Time limit meaning "no limit" for timed locks and waits (all 64 bits set). */
#define VL_WAIT_INFINITE UINT64_MAX

#endif

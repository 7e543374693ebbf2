/* Thread-local slots: one pointer-sized value per thread under one shared handle. Values are
 * never released by the slot. Any thread may call these; none touches the last status. */
#ifndef BASALT_VL_TLS_H
#define BASALT_VL_TLS_H

#include "basalt_export.h"
#include "vl_handle.h"
#include "vl_status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes a slot; null when memory or system slots run out. */
BASALT_EXPORT vl_tls_t vl_tls_create(void);
/* Stores the value for the calling thread. Returns 0, VL_STATUS_INVALID_HANDLE or an errno. */
BASALT_EXPORT vl_status vl_tls_setValue(vl_tls_t slot, void* value);
/* Writes the calling thread's value (null when it never stored one). Returns 0,
 * VL_STATUS_INVALID_HANDLE or VL_STATUS_INVALID_POINTER for a null output. */
BASALT_EXPORT vl_status vl_tls_getValue(vl_tls_t slot, void** value);
/* Releases the slot. Returns 0 or VL_STATUS_INVALID_HANDLE. */
BASALT_EXPORT vl_status vl_tls_destroy(vl_tls_t slot);

#ifdef __cplusplus
}
#endif

#endif

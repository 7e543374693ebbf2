/* Status codes of the suite and the calling thread's last status.
 * Every operation of the base layer reports its outcome as a 32-bit status: 0 for success,
 * 0xC10010xx for a failure the suite detects, any other value an operating-system errno,
 * carried unchanged. Safe to call from any thread. */
#ifndef BASALT_VL_STATUS_H
#define BASALT_VL_STATUS_H

#include <stdint.h>

#include "basalt_export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t vl_status;

#define VL_STATUS_SUCCESS           0x00000000u
#define VL_STATUS_TIMEOUT           0xC1001000u
#define VL_STATUS_INVALID_HANDLE    0xC1001001u
#define VL_STATUS_WOULD_DEADLOCK    0xC1001002u
#define VL_STATUS_OUT_OF_MEMORY     0xC1001003u
#define VL_STATUS_NOT_STARTED       0xC1001004u
#define VL_STATUS_ALREADY_STARTED   0xC1001005u
#define VL_STATUS_STILL_RUNNING     0xC1001006u
#define VL_STATUS_NOT_FOUND         0xC1001007u
#define VL_STATUS_NOT_OWNER         0xC100100Au
#define VL_STATUS_INVALID_POINTER   0xC100100Cu
#define VL_STATUS_INVALID_ARGUMENT  0xC100100Eu
#define VL_STATUS_OPERATION_FAILED  0xC1001011u
#define VL_STATUS_ALREADY_OPEN      0xC1001013u
#define VL_STATUS_BAD_REPLY         0xC1001015u
#define VL_STATUS_PARSE_ERROR       0xC100101Bu
#define VL_STATUS_CLOSED            0xC100101Cu
#define VL_STATUS_BUSY              0xC100101Du

/* Codes this port adds to the suite's range, for conditions that only Linux has. */
#define VL_STATUS_NOT_SUPPORTED     0xC1001020u /* the platform cannot do this safely */
#define VL_STATUS_TOO_LARGE         0xC1001021u /* a frame, advert or file exceeds its size limit */
#define VL_STATUS_ACCESS_DENIED     0xC1001022u /* the system refused access to a file or folder */
#define VL_STATUS_READ_ONLY_FILE_SYSTEM 0xC1001023u /* the file system is mounted read-only */
#define VL_STATUS_FILE_READ_ONLY    0xC1001024u /* the file is marked read-only (no write permission for its owner) */
#define VL_STATUS_NOT_A_FILE        0xC1001025u /* a folder, pipe or device where a regular file is needed */
#define VL_STATUS_ALREADY_IN_STATE  0xC1001026u /* a service asked to start or stop already is in that state */

/* The calling thread's last status (0 when the thread begins). */
BASALT_EXPORT vl_status vl_status_getLastError(void);
/* Stores the status as the calling thread's last status and returns it. */
BASALT_EXPORT vl_status vl_status_setLastError(vl_status status);
/* The calling thread's errno, unchanged; does not touch the last status. */
BASALT_EXPORT vl_status vl_status_getSystemErrorStatus(void);
/* The given system error number, unchanged. */
BASALT_EXPORT vl_status vl_status_getSystemErrorStatusForCode(int code);
/* The status for a failed file operation's errno: VL_STATUS_ACCESS_DENIED for EACCES and
 * EPERM, VL_STATUS_READ_ONLY_FILE_SYSTEM for EROFS, any other errno unchanged. */
BASALT_EXPORT vl_status vl_status_getFileErrorStatusForCode(int code);
/* A short English text for a status of the suite's range or an errno; never null. */
BASALT_EXPORT const char* vl_status_getText(vl_status status);

#ifdef __cplusplus
}
#endif

#endif

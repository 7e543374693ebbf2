// The per-thread last status lives in the base layer's own thread-local storage, so it works
// in every thread from its first instruction, whoever created the thread.
#include "vl_status.h"

#include <cerrno>
#include <cstring>

namespace {
// Only vl_status_setLastError writes this; the functions here that convert a code or give its text
// leave it alone, so a stored status survives being described.
thread_local vl_status t_lastStatus = VL_STATUS_SUCCESS;
// Holds system error texts only. The next vl_status_getText call on the same thread may overwrite
// it, so a caller that keeps such a text must copy it.
thread_local char t_textBuffer[128];
}

extern "C" {

vl_status vl_status_getLastError(void)
{
    return t_lastStatus;
}

vl_status vl_status_setLastError(vl_status status)
{
    t_lastStatus = status;
    // Handing the argument back lets a caller store a status and return it in one expression.
    return status;
}

vl_status vl_status_getSystemErrorStatus(void)
{
    // Errno must still be that of the failed call, so ask before any other library call that could
    // change it.
    return static_cast<vl_status>(errno);
}

vl_status vl_status_getSystemErrorStatusForCode(int code)
{
    return static_cast<vl_status>(code);
}

vl_status vl_status_getFileErrorStatusForCode(int code)
{
    // Two errno values fold into one status here, so the original number cannot be recovered from
    // the result.
    switch (code) {
    case EACCES:
    case EPERM: return VL_STATUS_ACCESS_DENIED;
    case EROFS: return VL_STATUS_READ_ONLY_FILE_SYSTEM;
    default: return static_cast<vl_status>(code);
    }
}

const char* vl_status_getText(vl_status status)
{
    switch (status) {
    case VL_STATUS_SUCCESS: return "Success";
    case VL_STATUS_TIMEOUT: return "Timed out";
    case VL_STATUS_INVALID_HANDLE: return "Invalid handle";
    case VL_STATUS_WOULD_DEADLOCK: return "Would deadlock";
    case VL_STATUS_OUT_OF_MEMORY: return "Out of memory";
    case VL_STATUS_NOT_STARTED: return "Not started";
    case VL_STATUS_ALREADY_STARTED: return "Already started";
    case VL_STATUS_STILL_RUNNING: return "Still running";
    case VL_STATUS_NOT_FOUND: return "Not found";
    case VL_STATUS_NOT_OWNER: return "Not the owner";
    case VL_STATUS_INVALID_POINTER: return "Invalid pointer";
    case VL_STATUS_INVALID_ARGUMENT: return "Invalid argument";
    case VL_STATUS_OPERATION_FAILED: return "Operation failed";
    case VL_STATUS_ALREADY_OPEN: return "Already open";
    case VL_STATUS_BAD_REPLY: return "Bad reply";
    case VL_STATUS_PARSE_ERROR: return "Parse error";
    case VL_STATUS_CLOSED: return "Closed";
    case VL_STATUS_BUSY: return "Busy";
    case VL_STATUS_NOT_SUPPORTED: return "Not supported on this platform";
    case VL_STATUS_TOO_LARGE: return "Too large";
    case VL_STATUS_ACCESS_DENIED: return "Permission denied";
    case VL_STATUS_READ_ONLY_FILE_SYSTEM: return "Read-only file system";
    case VL_STATUS_FILE_READ_ONLY: return "The file is marked read-only";
    case VL_STATUS_NOT_A_FILE: return "Not a regular file";
    case VL_STATUS_ALREADY_IN_STATE: return "Already in that state";
    default: break;
    }
    // Clearing the low 12 bits leaves the suite's prefix: 0xC1001008 has no case above, masks to
    // 0xC1001000 and stops here instead of reaching strerror_r as a meaningless negative number.
    if ((status & 0xFFFFF000u) == 0xC1001000u)
        return "Unknown status";
    // strerror_r (GNU form) may return a static string or fill our buffer.
    return strerror_r(static_cast<int>(status), t_textBuffer, sizeof t_textBuffer);
}

}

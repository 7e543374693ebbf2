// Lock files that give named mutexes their exclusion between processes.
#ifndef BASALT_INTERNAL_LOCKFILE_P_H
#define BASALT_INTERNAL_LOCKFILE_P_H

#include <Basalt/vl_status.h>

#include <string>

namespace basalt {

// The file-name form of a mutex name: every byte outside [A-Za-z0-9._{}-] written as %XX, so
// no name reaches outside the lock folder and distinct names stay distinct. False when the
// name is null, empty or too long for a file name.
bool encodeMutexName(const char* name, std::string& encoded);

// Opens (creating when needed) the lock file "vl-mutex-<encoded name>.lock" in
// $XDG_RUNTIME_DIR or, without it, in a folder under /tmp private to the user. Returns the
// descriptor, or -1 with status set to VL_STATUS_INVALID_ARGUMENT (unusable name) or the errno.
int openLockFile(const char* name, vl_status& status);

} // namespace basalt

#endif

// Replacing a file in one step: write a temporary file beside it, flush, rename over it.
#ifndef MARKLOOM_INTERNAL_ATOMICFILE_H
#define MARKLOOM_INTERNAL_ATOMICFILE_H

#include <Basalt/vl_status.h>

#include <string>

namespace xml::internal {

// Writes bytes to `path` through a temporary file in the same folder, flushed to disk and then
// renamed over the target, so that a reader sees the old file or the new one and never a part.
// A symbolic link at `path` is followed: the file it points to is replaced, the link stays.
// Returns 0; VL_STATUS_NOT_FOUND when the temporary file cannot be created (missing folder, no
// permission); the system error number when writing, flushing or renaming fails. On failure
// the temporary file is removed and the old file is left as it was.
vl_status writeFileAtomically(const std::string& path, const std::string& bytes);

} // namespace xml::internal

#endif

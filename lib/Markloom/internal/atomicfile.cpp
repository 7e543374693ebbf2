// Replacing a file in one step with POSIX calls: open a new temporary name with O_EXCL,
// write everything, fsync, rename over the target, fsync the folder.
#include "atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace xml::internal {
namespace {

vl_status errnoStatus() {
    return errno != 0 ? static_cast<vl_status>(errno) : VL_STATUS_OPERATION_FAILED;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a symbolic link leads to, so that saving through a link keeps the link.
std::string resolveTarget(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return path;  // a dangling link: replace the link itself
    return resolved;
}

int createTemporary(const std::string& target, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = target + ".~" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
        // 0666 minus the umask, as for any new file the user saves.
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

vl_status writeFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string target = resolveTarget(path);
    std::string tempPath;
    const int fd = createTemporary(target, tempPath);
    if (fd < 0)
        return VL_STATUS_NOT_FOUND;

    // An existing file keeps its permissions.
    struct stat old;
    if (stat(target.c_str(), &old) == 0)
        fchmod(fd, old.st_mode & 07777);

    vl_status status = VL_STATUS_SUCCESS;
    if (!writeAll(fd, bytes) || fsync(fd) != 0)
        status = errnoStatus();
    if (close(fd) != 0 && status == VL_STATUS_SUCCESS)
        status = errnoStatus();
    if (status == VL_STATUS_SUCCESS && rename(tempPath.c_str(), target.c_str()) != 0)
        status = errnoStatus();
    if (status != VL_STATUS_SUCCESS) {
        unlink(tempPath.c_str());
        return status;
    }
    // Make the rename itself durable; a failure here no longer endangers the data.
    const int dirFd = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return VL_STATUS_SUCCESS;
}

} // namespace xml::internal

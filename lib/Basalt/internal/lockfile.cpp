// Lock files of named mutexes: flock'ed files in the user's runtime folder. The kernel drops
// a flock when its process dies, so a crashed holder never leaves a mutex taken. Files are
// never removed: removing a file another process may be about to lock would split the lock.
#include "lockfile_p.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace basalt {
namespace {

constexpr std::size_t kMaxEncodedNameBytes = 200; // below NAME_MAX with prefix and suffix

bool keepsAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || c == '.' || c == '_' || c == '-' || c == '{' || c == '}';
}

// $XDG_RUNTIME_DIR when set to an absolute path; else /tmp/vl-runtime-<uid>, made private to
// the user and refused when someone else owns it or it is not a plain folder.
std::string runtimeFolder()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/')
        return xdg;
    std::string folder = "/tmp/vl-runtime-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return {};
    return folder;
}

} // namespace

bool encodeMutexName(const char* name, std::string& encoded)
{
    encoded.clear();
    if (!name || !name[0])
        return false;
    for (const char* p = name; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (keepsAsIs(c)) {
            encoded += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
        if (encoded.size() > kMaxEncodedNameBytes)
            return false;
    }
    return true;
}

int openLockFile(const char* name, vl_status& status)
{
    std::string encoded;
    if (!encodeMutexName(name, encoded)) {
        status = VL_STATUS_INVALID_ARGUMENT;
        return -1;
    }
    errno = 0;
    const std::string folder = runtimeFolder();
    if (folder.empty()) {
        status = vl_status_getSystemErrorStatusForCode(errno ? errno : EACCES);
        return -1;
    }
    const std::string path = folder + "/vl-mutex-" + encoded + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        status = vl_status_getSystemErrorStatusForCode(errno);
        return -1;
    }
    status = VL_STATUS_SUCCESS;
    return fd;
}

} // namespace basalt

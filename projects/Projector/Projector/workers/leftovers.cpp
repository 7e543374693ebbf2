// Folders named after the process that made them, and the removal of those whose maker is gone.
#include "leftovers.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace projector {

namespace {

// The process id in "<pid>-..." (the part of a name after the prefix); 0 when there is none.
pid_t makerOf(const char* rest)
{
    long long pid = 0;
    const char* p = rest;
    for (; *p >= '0' && *p <= '9' && p - rest < 10; ++p)
        pid = pid * 10 + (*p - '0');
    if (p == rest || *p != '-' || pid <= 0)
        return 0;
    return static_cast<pid_t>(pid);
}

// A process that we may not signal still runs: it belongs to someone else.
bool isRunning(pid_t pid)
{
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

std::string ownedFolderTemplate(const std::string& parent, const char* prefix)
{
    return parent + "/" + prefix + std::to_string(::getpid()) + "-XXXXXX";
}

int sweepLeftoverFolders(const std::string& parent, const char* prefix)
{
    const size_t prefixLength = std::strlen(prefix);
    std::vector<std::string> gone;
    if (DIR* dir = ::opendir(parent.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strncmp(entry->d_name, prefix, prefixLength) != 0)
                continue;
            const pid_t maker = makerOf(entry->d_name + prefixLength);
            if (maker != 0 && !isRunning(maker))
                gone.push_back(parent + "/" + entry->d_name);
        }
        ::closedir(dir);
    }
    int removed = 0;
    for (const std::string& folder : gone) {
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
            continue;
        // remove_all removes links inside without following them.
        std::error_code error;
        if (std::filesystem::remove_all(folder, error) != static_cast<std::uintmax_t>(-1) && !error)
            ++removed;
    }
    return removed;
}

} // namespace projector

// Folders named after the process that made them, and the removal of those whose maker is gone.
#include "leftovers.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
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

// The value of TMPDIR in the environment of process pid of this user; empty when it has none,
// belongs to another user or has ended.
std::string temporaryFolderOf(pid_t pid)
{
    struct stat owner {};
    const std::string process = "/proc/" + std::to_string(pid);
    if (::stat(process.c_str(), &owner) != 0 || owner.st_uid != ::getuid())
        return {};
    std::ifstream file(process + "/environ", std::ios::binary);
    std::string entry;
    while (std::getline(file, entry, '\0')) {
        if (entry.rfind("TMPDIR=", 0) == 0)
            return entry.substr(7);
    }
    return {};
}

// The process group of pid, from /proc/<pid>/stat ("pid (name) state ppid pgrp ..."; the name
// may hold blanks and parentheses); 0 when unknown.
pid_t groupOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(nameEnd + 1));
    char state = 0;
    long long parent = 0;
    long long group = 0;
    fields >> state >> parent >> group;
    return fields ? static_cast<pid_t>(group) : 0;
}

bool isInside(const std::string& path, const std::string& folder)
{
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

bool endProcessesWorkingIn(const std::string& folder)
{
    using Clock = std::chrono::steady_clock;
    // A process killed in the middle of a system call takes a moment to go.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        bool found = false;
        if (DIR* proc = ::opendir("/proc")) {
            while (const dirent* entry = ::readdir(proc)) {
                const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
                if (pid <= 0 || pid == ::getpid() || !isInside(temporaryFolderOf(pid), folder))
                    continue;
                found = true;
                // Its whole group: the helpers it started need not have the variable.
                const pid_t group = groupOf(pid);
                if (group > 1 && group != ::getpgrp())
                    ::kill(-group, SIGKILL);
                else
                    ::kill(pid, SIGKILL);
            }
            ::closedir(proc);
        }
        if (!found)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string ownedFolderTemplate(const std::string& parent, const char* prefix)
{
    return parent + "/" + prefix + std::to_string(::getpid()) + "-XXXXXX";
}

int sweepLeftoverFolders(const std::string& parent, const char* prefix,
                         const std::function<void(const std::string& folder)>& beforeRemoval)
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
        // What still runs there would write the folder again after its removal.
        if (!endProcessesWorkingIn(folder))
            continue;
        if (beforeRemoval)
            beforeRemoval(folder);
        // remove_all removes links inside without following them.
        std::error_code error;
        if (std::filesystem::remove_all(folder, error) != static_cast<std::uintmax_t>(-1) && !error)
            ++removed;
    }
    return removed;
}

} // namespace projector

// Faults made in the system calls of an atomic save (VLAtomicFile::systemCalls), for the tests
// of every saver that goes through it: each saver must report the failure, keep the old file
// whole and leave no temporary file, and must write every byte when the system writes short or
// a signal interrupts a write.
#ifndef VELLRT_TESTS_ATOMICFILEFAULTS_H
#define VELLRT_TESTS_ATOMICFILEFAULTS_H

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace atomicfaults {

enum class SaveFault {
    syncFails,   // fsync of the temporary file: EIO
    renameFails, // rename over the target (or onto a new name): EIO
    diskFull,    // the first write goes through in part, the next finds the disk full (ENOSPC)
    shortWrites, // every write takes at most a few bytes: no fault, the save must be whole
    interrupted, // every other write is interrupted by a signal before it writes (EINTR): no
                 // fault either, the writer must try again
};

inline const char* faultName(SaveFault fault)
{
    switch (fault) {
    case SaveFault::syncFails: return "fsync fails";
    case SaveFault::renameFails: return "rename fails";
    case SaveFault::diskFull: return "disk full";
    case SaveFault::shortWrites: return "short writes";
    case SaveFault::interrupted: return "interrupted writes";
    }
    return "?";
}

// The status the saver must report (0: the save must succeed).
inline vl_status expectedStatus(SaveFault fault)
{
    switch (fault) {
    case SaveFault::syncFails:
    case SaveFault::renameFails: return vl_status_getFileErrorStatusForCode(EIO);
    case SaveFault::diskFull: return vl_status_getFileErrorStatusForCode(ENOSPC);
    case SaveFault::shortWrites:
    case SaveFault::interrupted: return VL_STATUS_SUCCESS;
    }
    return VL_STATUS_SUCCESS;
}

inline const SaveFault kAllFaults[] = {SaveFault::syncFails, SaveFault::renameFails, SaveFault::diskFull,
                                       SaveFault::shortWrites, SaveFault::interrupted};

// Makes the fault in every atomic save while it lives; the system's own calls come back after.
class ScopedSaveFault {
public:
    explicit ScopedSaveFault(SaveFault fault) : m_saved(vell::VLAtomicFile::systemCalls())
    {
        vell::VLAtomicFile::SystemCalls& calls = vell::VLAtomicFile::systemCalls();
        switch (fault) {
        case SaveFault::syncFails:
            calls.fsync = [](int fd) {
                struct stat info {};
                if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
                    return ::fsync(fd);
                errno = EIO;
                return -1;
            };
            break;
        case SaveFault::renameFails:
            calls.rename = [](const char*, const char*) {
                errno = EIO;
                return -1;
            };
            calls.renameNoReplace = calls.rename;
            break;
        case SaveFault::diskFull:
            calls.write = [this](int fd, const void* data, size_t size) -> ssize_t {
                if (m_writes++ > 0) {
                    errno = ENOSPC;
                    return -1;
                }
                return ::write(fd, data, std::min<size_t>(size, 3));
            };
            break;
        case SaveFault::shortWrites:
            calls.write = [](int fd, const void* data, size_t size) { return ::write(fd, data, std::min<size_t>(size, 5)); };
            break;
        case SaveFault::interrupted:
            // Short writes too, so that a save of any size meets several interruptions.
            calls.write = [this](int fd, const void* data, size_t size) -> ssize_t {
                if (m_writes++ % 2 == 0) {
                    errno = EINTR;
                    return -1;
                }
                return ::write(fd, data, std::min<size_t>(size, 7));
            };
            break;
        }
    }
    ~ScopedSaveFault() { vell::VLAtomicFile::systemCalls() = m_saved; }
    ScopedSaveFault(const ScopedSaveFault&) = delete;
    ScopedSaveFault& operator=(const ScopedSaveFault&) = delete;

private:
    vell::VLAtomicFile::SystemCalls m_saved;
    int m_writes = 0;
};

// Keeps the lines of the log of failed saves (VLAtomicFile::failureLog) in a file while it
// lives, so that a test can check that each failed save was logged once; standard output after.
class ScopedFailureLog {
public:
    explicit ScopedFailureLog(const vell::VLString& file) : m_file(file)
    {
        vell::VLAtomicFile::failureLog().setHandler(vell::VLString("file:") + file);
        vell::VLAtomicFile::failureLog().setAutoFlush(true);
    }
    ~ScopedFailureLog()
    {
        vell::VLAtomicFile::failureLog().setHandler(vell::VLString("stdout:"));
        vell::VLAtomicFile::failureLog().setAutoFlush(false);
    }
    ScopedFailureLog(const ScopedFailureLog&) = delete;
    ScopedFailureLog& operator=(const ScopedFailureLog&) = delete;

    std::string text() const
    {
        std::vector<uint8_t> bytes;
        vell::VLFile::readAll(m_file, bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    int lines() const
    {
        const std::string all = text();
        return static_cast<int>(std::count(all.begin(), all.end(), '\n'));
    }

private:
    vell::VLString m_file;
};

// The names of the temporary files of atomic saves in folder ("*.~<pid>-<n>.tmp").
inline std::vector<std::string> temporaryFilesIn(const vell::VLString& folder)
{
    std::vector<std::string> found;
    for (const vell::VLString& name : vell::VLFolder::list(folder)) {
        const std::string narrow = vell::VLFilename::getFileName(name).toUtf8();
        if (narrow.find(".~") != std::string::npos && narrow.ends_with(".tmp"))
            found.push_back(narrow);
    }
    return found;
}

// The id of a process that has just ended (a child that exits at once, reaped), as a writer
// killed during its save leaves it in its temporary file's name; -1 when no child could run.
inline pid_t endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    if (child < 0 || ::waitpid(child, nullptr, 0) != child)
        return -1;
    return child;
}

} // namespace atomicfaults

#endif

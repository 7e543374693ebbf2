// Atomic replacement of a file (temporary file beside it, then rename) and the non-blocking
// open that every loader uses.
#include "vlatomicfile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vell {
namespace {

vl_status fileError(int code) { return vl_status_getFileErrorStatusForCode(code); }

// The file a symbolic link leads to, so that saving through a link replaces the file and
// keeps the link. A dangling link is replaced itself.
std::string linkTarget(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return path;
    return resolved;
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a new temporary file beside target with a name no other writer holds (O_EXCL), so
// that two processes saving the same file never write into one temporary file. The lock tells
// another process that looks for stale temporary files that this one is in use.
int createTemporary(const std::string& target, mode_t mode, std::string& tempPath)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        tempPath = target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            ::flock(fd, LOCK_EX | LOCK_NB);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The writer's process id in a temporary file's name ("<name>.~<pid>-<n>.tmp"), 0 for any
// other name.
pid_t temporaryFileWriter(const std::string& name)
{
    static const std::string kSuffix = ".tmp";
    const size_t mark = name.rfind(".~");
    if (mark == std::string::npos || !name.ends_with(kSuffix))
        return 0;
    const std::string numbers = name.substr(mark + 2, name.size() - kSuffix.size() - (mark + 2));
    const auto isNumber = [](const std::string& text, size_t maxDigits) {
        return !text.empty() && text.size() <= maxDigits && text.find_first_not_of("0123456789") == std::string::npos;
    };
    const size_t dash = numbers.find('-');
    if (dash == std::string::npos || !isNumber(numbers.substr(0, dash), 9) || !isNumber(numbers.substr(dash + 1), 10))
        return 0;
    return static_cast<pid_t>(std::stol(numbers.substr(0, dash)));
}

// Removes the temporary files in folder whose writers died during a save: their process is
// gone and nobody holds their lock. Best effort: a file that cannot be checked is left.
void removeStaleTemporariesIn(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir))
    {
        const pid_t writer = temporaryFileWriter(entry->d_name);
        // kill(pid, 0) fails with ESRCH only when no such process exists (EPERM: it lives).
        if (writer <= 0 || ::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = folder + "/" + entry->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// rename that never replaces: the file system refuses an existing name with EEXIST. Where it
// cannot refuse (EINVAL: the flag is unknown to it, as on most network file systems), the file
// is moved by linking (VLAtomicFile::moveByLinking).
int renameWithoutReplacing(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    return VLAtomicFile::moveByLinking(from, to);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

int VLAtomicFile::moveByLinking(const char* from, const char* to)
{
    // link() never replaces, so to is this file's or nobody's. But two movers can both link one
    // file, each under a name of its own, before either removes the original: only the one
    // whose removal of the original succeeds has moved it; the others let go of their copies.
    if (systemCalls().link(from, to) != 0)
        return -1;
    struct stat linked {};
    struct stat original {};
    // A file put under the original's name after another mover took the original is not this
    // one's to remove.
    const bool stillThere =
        ::lstat(to, &linked) == 0 && ::lstat(from, &original) == 0 && sameFile(original, linked);
    if (stillThere && systemCalls().unlink(from) == 0)
        return 0;
    const int error = stillThere ? errno : ENOENT;
    ::unlink(to);
    errno = error;
    return -1;
}

void VLAtomicFile::removeStaleTemporaries(const VLString& folder)
{
    const std::string narrow = folder.toUtf8();
    if (!narrow.empty())
        removeStaleTemporariesIn(narrow);
}

VLAtomicFile::SystemCalls& VLAtomicFile::systemCalls()
{
    static SystemCalls calls{::write, ::fsync, ::rename, renameWithoutReplacing, ::link, ::unlink};
    return calls;
}

VLAtomicFile::~VLAtomicFile() { discard(); }

VLLog& VLAtomicFile::failureLog()
{
    // Never destroyed: a save made while the process ends (in a destructor) is logged too.
    static VLLog* const log = new VLLog(VLString("save"));
    return *log;
}

vl_status VLAtomicFile::fail(vl_status status)
{
    if (m_status == VL_STATUS_SUCCESS)
    {
        m_status = status;
        // Once per save, at its first failure: what follows only reports the same one.
        failureLog().error("Saving \"%s\" failed: %s (0x%08x)", m_target.c_str(), vl_status_getText(status),
                           static_cast<unsigned>(status));
    }
    return vl_status_setLastError(m_status);
}

vl_status VLAtomicFile::begin(const VLString& path, unsigned permissions)
{
    if (isOpen())
        return vl_status_setLastError(VL_STATUS_ALREADY_OPEN);
    m_status = VL_STATUS_SUCCESS;
    m_tempPath.clear();
    m_target = path.toUtf8();
    if (m_target.empty())
        return fail(VL_STATUS_INVALID_ARGUMENT);
    m_target = linkTarget(m_target);

    // Refused before anything is created, as an editor refuses: a read-only mark is the
    // owner's wish even where the folder would let the file be replaced.
    struct stat existing {};
    const bool exists = ::stat(m_target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return fail(VL_STATUS_NOT_A_FILE);
    if (exists && (existing.st_mode & S_IWUSR) == 0)
        return fail(VL_STATUS_FILE_READ_ONLY);

    const vl_status created = create(permissions);
    if (created == VL_STATUS_SUCCESS && exists)
        ::fchmod(m_fd, existing.st_mode & 07777);
    return created;
}

vl_status VLAtomicFile::beginNew(const VLString& pathInFolder, unsigned permissions)
{
    if (isOpen())
        return vl_status_setLastError(VL_STATUS_ALREADY_OPEN);
    m_status = VL_STATUS_SUCCESS;
    m_tempPath.clear();
    m_target = pathInFolder.toUtf8();
    if (m_target.empty())
        return fail(VL_STATUS_INVALID_ARGUMENT);
    return create(permissions);
}

vl_status VLAtomicFile::create(unsigned permissions)
{
    // New files get the requested permissions minus the umask, applied by the kernel.
    m_fd = createTemporary(m_target, static_cast<mode_t>(permissions), m_tempPath);
    if (m_fd < 0)
    {
        m_tempPath.clear();
        return fail(fileError(errno));
    }
    removeStaleTemporariesIn(folderOf(m_target));
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

bool VLAtomicFile::write(const void* data, size_t size)
{
    if (!isOpen())
    {
        fail(VL_STATUS_INVALID_HANDLE);
        return false;
    }
    if (m_status != VL_STATUS_SUCCESS)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        ssize_t written = systemCalls().write(m_fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            fail(fileError(written < 0 ? errno : ENOSPC));
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

vl_status VLAtomicFile::finishWriting()
{
    if (m_status == VL_STATUS_SUCCESS && systemCalls().fsync(m_fd) != 0)
        fail(fileError(errno));
    if (::close(m_fd) != 0 && m_status == VL_STATUS_SUCCESS)
        fail(fileError(errno));
    m_fd = -1;
    return m_status;
}

// Makes the rename itself durable; the data is safe already, so a failure here is no error.
void VLAtomicFile::syncFolder() const
{
    int folderFd = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        systemCalls().fsync(folderFd);
        ::close(folderFd);
    }
}

vl_status VLAtomicFile::commit()
{
    if (!isOpen())
        return fail(VL_STATUS_INVALID_HANDLE);
    if (finishWriting() == VL_STATUS_SUCCESS && systemCalls().rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        fail(fileError(errno));
    if (m_status != VL_STATUS_SUCCESS)
    {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        return vl_status_setLastError(m_status);
    }
    m_tempPath.clear();
    syncFolder();
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

vl_status VLAtomicFile::commitAsNew(const std::function<VLString(int attempt)>& nameFor, VLString& chosenPath,
                                    int maxAttempts)
{
    if (!isOpen())
        return fail(VL_STATUS_INVALID_HANDLE);
    if (finishWriting() == VL_STATUS_SUCCESS)
    {
        bool published = false;
        for (int attempt = 0; attempt < maxAttempts && !published; ++attempt)
        {
            const std::string name = nameFor(attempt).toUtf8();
            if (name.empty())
            {
                fail(VL_STATUS_INVALID_ARGUMENT);
                break;
            }
            m_target = name;
            if (systemCalls().renameNoReplace(m_tempPath.c_str(), name.c_str()) == 0)
                published = true;
            else if (errno != EEXIST)
            {
                fail(fileError(errno));
                break;
            }
        }
        // Every name taken is the caller's answer (someone holds them), not a failed save: not
        // logged.
        if (!published && m_status == VL_STATUS_SUCCESS)
            m_status = fileError(EEXIST);
    }
    if (m_status != VL_STATUS_SUCCESS)
    {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        return vl_status_setLastError(m_status);
    }
    m_tempPath.clear();
    chosenPath = VLString::fromUtf8(m_target);
    syncFolder();
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

void VLAtomicFile::discard()
{
    if (!isOpen())
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
    if (m_status == VL_STATUS_SUCCESS)
        m_status = VL_STATUS_CLOSED;
}

vl_status VLAtomicFile::openRegularFileForReading(const VLString& path, int& fd, int64_t* sizeBytes,
                                                   LeaseWait leaseWait)
{
    fd = -1;
    const std::string narrow = path.toUtf8();
    if (narrow.empty())
        return vl_status_setLastError(static_cast<vl_status>(ENOENT));
    // O_NONBLOCK makes open() return at once for a pipe without a writer. A regular file refuses
    // it only while another process holds a lease on it: when asked, it is then opened as any
    // reader opens it, which waits until the lease is given up, so that a file slow to open is
    // read, never taken for one that is not there.
    int opened = ::open(narrow.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0 && errno == EWOULDBLOCK && leaseWait == LeaseWait::untilGiven) {
        struct stat named {};
        if (::stat(narrow.c_str(), &named) == 0 && S_ISREG(named.st_mode))
            opened = ::open(narrow.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        else
            errno = EWOULDBLOCK;
    }
    if (opened < 0)
        return vl_status_setLastError(fileError(errno));
    struct stat info {};
    if (::fstat(opened, &info) != 0)
    {
        const int error = errno;
        ::close(opened);
        return vl_status_setLastError(fileError(error));
    }
    if (!S_ISREG(info.st_mode))
    {
        ::close(opened);
        return vl_status_setLastError(VL_STATUS_NOT_A_FILE);
    }
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags >= 0)
        ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    if (sizeBytes)
        *sizeBytes = static_cast<int64_t>(info.st_size);
    fd = opened;
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

} // namespace vell

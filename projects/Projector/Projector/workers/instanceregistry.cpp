// Instance numbers from per-desktop named mutexes, and the entry files that list them.
#include "instanceregistry.h"

#include <Beamcore/projectorprotocol.h>
#include <Basalt/vl_mutex.h>
#include <Trellis/vellapp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace projector {

using vell::VLString;

namespace {

// A file name of the mutex name: every character outside a safe set becomes '_'.
std::string fileNameOf(const VLString& name)
{
    // Works byte by byte on the UTF-8 form, so "a/b c" becomes "a_b_c" and a two-byte character
    // becomes two underscores. No slash survives, which keeps the result a single path component
    // inside folder().
    std::string out;
    for (char c : name.toUtf8()) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                          || c == '-' || c == '_' || c == '.' || c == '{' || c == '}';
        out += safe ? c : '_';
    }
    return out;
}

bool readEntry(const std::string& path, RunningInstance& entry)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    int port = 0;
    long long pid = 0;
    // Both numbers must be read. The entry is filled only after the range checks below, so a
    // malformed file leaves the caller's entry as it was.
    const bool ok = std::fscanf(file, "port=%d\npid=%lld", &port, &pid) == 2;
    std::fclose(file);
    if (!ok || port < 1 || port > 65535 || pid <= 0)
        return false;
    entry.port = port;
    entry.pid = pid;
    return true;
}

// Whether another record (another process, or another registry of this one) holds the mutex.
bool isHeld(const VLString& name)
{
    vl_mutex_t probe = vl_mutex_create(VL_MUTEX_NAMED, name.toUtf8().c_str());
    if (!probe)
        return false;
    // A trial lock answers the question: success means nobody held it, so it is released at once.
    // Only BUSY counts as held; any other failure reads as not held.
    const vl_status status = vl_mutex_tryLock(probe);
    if (status == VL_STATUS_SUCCESS)
        vl_mutex_unlock(probe);
    vl_mutex_destroy(probe);
    return status == VL_STATUS_BUSY;
}

} // namespace

InstanceRegistry::InstanceRegistry(VLString baseName) : m_baseName(std::move(baseName)) {}

InstanceRegistry::~InstanceRegistry()
{
    // The entry goes while the lock is still held. In the other order a new process could take the
    // number and publish, and its fresh entry would be deleted here.
    if (!m_entryPath.empty())
        ::unlink(m_entryPath.c_str());
    if (m_mutex) {
        vl_mutex_unlock(m_mutex);
        vl_mutex_destroy(m_mutex);
    }
}

VLString InstanceRegistry::programNameFor(int instance)
{
    // Numbers 0 (before acquire) and 1 both give the plain name; 2 gives "Projector 2".
    return instance > 1 ? VLString::format("Projector %d", instance) : VLString("Projector");
}

VLString InstanceRegistry::mutexName(const VLString& baseName, int instance)
{
    // acquire, listRunning and entryPath all build the name here, so lock and entry agree on the
    // instance they mean.
    return CVellApp::createExclusionName(VLString::format("%s-%d", baseName.toUtf8().c_str(), instance),
                                         CVellApp::ExclusionDesktop);
}

int InstanceRegistry::defaultPort() const noexcept
{
    return beamcore::kProjectorPort + (m_instance > 0 ? m_instance - 1 : 0);
}

std::string InstanceRegistry::folder()
{
    // Where the named mutexes keep their lock files.
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // An empty or relative value is passed over. User id 1000 then gets "/tmp/vl-runtime-1000".
    if (xdg && xdg[0] == '/')
        return xdg;
    return "/tmp/vl-runtime-" + std::to_string(getuid());
}

std::string InstanceRegistry::entryPath(const VLString& baseName, int instance)
{
    return folder() + "/" + fileNameOf(mutexName(baseName, instance)) + ".instance";
}

vl_status InstanceRegistry::acquire()
{
    // A repeated call keeps the number already held instead of taking a second one.
    if (m_mutex)
        return VL_STATUS_SUCCESS;
    for (int n = 1; n <= kMaxInstances; ++n) {
        vl_mutex_t mutex = vl_mutex_create(VL_MUTEX_NAMED, mutexName(m_baseName, n).toUtf8().c_str());
        if (!mutex) {
            // When no error was recorded, a general failure is returned, so the caller never sees
            // success without a number.
            const vl_status status = vl_status_getLastError();
            return status != VL_STATUS_SUCCESS ? status : VL_STATUS_OPERATION_FAILED;
        }
        const vl_status status = vl_mutex_tryLock(mutex);
        if (status == VL_STATUS_SUCCESS) {
            // The mutex stays locked from here until the destructor; holding it is what reserves
            // the number.
            m_mutex = mutex;
            m_instance = n;
            return VL_STATUS_SUCCESS;
        }
        // This handle did not get the lock, so it is released before the next number is tried.
        // Only BUSY leads on to that number.
        vl_mutex_destroy(mutex);
        if (status != VL_STATUS_BUSY)
            return status;
    }
    return VL_STATUS_BUSY;
}

vl_status InstanceRegistry::publish(int port)
{
    // Only the holder of a number may write its entry; the path below is built from m_instance.
    if (!m_mutex)
        return VL_STATUS_OPERATION_FAILED;
    const std::string path = entryPath(m_baseName, m_instance);
    // The text is written to a side file and renamed into place, so a reader in listRunning finds
    // the old entry or the complete new one, never half of one.
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return vl_status_getSystemErrorStatusForCode(errno);
    char text[64];
    const int length = std::snprintf(text, sizeof text, "port=%d\npid=%lld\n", port, static_cast<long long>(::getpid()));
    // A short write counts as a failure too, and the partial file is removed below.
    const bool written = ::write(fd, text, size_t(length)) == length;
    // Saved because close may overwrite errno before the status is made from it.
    const int error = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const vl_status status = vl_status_getSystemErrorStatusForCode(written ? errno : error);
        ::unlink(temporary.c_str());
        return status;
    }
    // Remembered only after the rename, so the destructor removes nothing that was not published.
    m_entryPath = path;
    return VL_STATUS_SUCCESS;
}

std::vector<RunningInstance> InstanceRegistry::listRunning(const VLString& baseName)
{
    std::vector<RunningInstance> running;
    for (int n = 1; n <= kMaxInstances; ++n) {
        const std::string path = entryPath(baseName, n);
        struct stat info {};
        // A number without an entry file is skipped before any mutex is made for it. The loop goes
        // on past gaps, since instance 1 may have ended while 2 still runs.
        if (::stat(path.c_str(), &info) != 0)
            continue;
        RunningInstance entry;
        entry.instance = n;
        if (isHeld(mutexName(baseName, n)) && readEntry(path, entry))
            running.push_back(entry);
    }
    return running;
}

} // namespace projector

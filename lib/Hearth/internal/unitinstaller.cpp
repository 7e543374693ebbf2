/* Unit file install and removal: an atomic write, then systemctl with argument arrays. */
#include "unitinstaller.h"

#include "commandrunner.h"
#include "systemdunit.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace util::internal {

namespace {

bool systemctl(const UnitPlacement& placement, std::initializer_list<std::string> arguments)
{
    return runCommand(placement.systemctl, arguments, placement.timeoutMs).status == VL_STATUS_SUCCESS;
}

// Writes through a temporary file in the same folder and renames it into place, so a unit
// is never seen half-written.
bool writeAtomically(const std::string& path, const std::string& content)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = ::fchmod(fd, 0644) == 0;
    while (ok && done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok)
            done += static_cast<size_t>(written);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace

std::string ownExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length <= 0 ? std::string() : std::string(buffer, static_cast<size_t>(length));
}

bool installUnit(const UnitPlacement& placement, const std::string& serviceName,
                 const std::string& displayName, const std::string& executable, bool enable)
{
    if (!isValidServiceName(serviceName))
        return false;
    const std::string unit = unitNameFor(serviceName);
    const std::string text = composeUnitFile({displayName, executable, serviceName});
    if (text.empty())
        return false;
    const std::string path = placement.unitRoot + "/" + unit;
    if (::access(path.c_str(), F_OK) == 0)
        return false; // installed already: never overwrite someone's unit
    if (!writeAtomically(path, text))
        return false;
    if (systemctl(placement, {"daemon-reload"})
        && (!enable || systemctl(placement, {"enable", "--", unit})))
        return true;
    ::unlink(path.c_str());
    systemctl(placement, {"daemon-reload"});
    return false;
}

bool uninstallUnit(const UnitPlacement& placement, const std::string& serviceName)
{
    if (!isValidServiceName(serviceName))
        return false;
    const std::string unit = unitNameFor(serviceName);
    const std::string path = placement.unitRoot + "/" + unit;
    if (::access(path.c_str(), F_OK) != 0)
        return false;
    // Disabling needs the file ([Install] names the links to remove), so it comes first.
    const bool disabled = systemctl(placement, {"disable", "--", unit});
    const bool removed = ::unlink(path.c_str()) == 0;
    const bool reloaded = systemctl(placement, {"daemon-reload"});
    return disabled && removed && reloaded;
}

} // namespace util::internal

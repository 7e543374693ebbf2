/* Unit file install and removal: an atomic write, then systemctl with argument arrays. */
#include "unitinstaller.h"

#include "commandrunner.h"
#include "systemdunit.h"

#include <vellrt/vlfile.h>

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
    // Never seen half-written; a failure is logged with the other failed saves.
    if (vell::VLFile::writeAtomically(vell::VLString(path), text.data(), text.size(), 0644) != VL_STATUS_SUCCESS)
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

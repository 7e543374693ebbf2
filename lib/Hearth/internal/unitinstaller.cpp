/* Unit file install and removal: an atomic write, then systemctl with argument arrays. */
#include "unitinstaller.h"

#include "commandrunner.h"
#include "systemdunit.h"

#include <vellrt/vlfile.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace util::internal {

namespace {

// Runs systemctl; on failure, problem receives why.
bool systemctl(const UnitPlacement& placement, std::initializer_list<std::string> arguments, std::string& problem)
{
    const CommandResult result = runCommand(placement.systemctl, arguments, placement.timeoutMs);
    if (result.status == VL_STATUS_SUCCESS)
        return true;
    std::string what = "systemctl";
    for (const std::string& argument : arguments)
        if (argument != "--")
            what += " " + argument;
    problem = describeFailure(what, placement.systemctl, result, placement.timeoutMs);
    return false;
}

bool fail(std::string* problem, std::string text)
{
    if (problem)
        *problem = std::move(text);
    return false;
}

// Whether systemctl can be run at all; problem says why not.
bool systemctlPresent(const UnitPlacement& placement, std::string* problem)
{
    if (::access(placement.systemctl.c_str(), X_OK) == 0)
        return true;
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        return fail(problem, placement.systemctl + " was not found: the service manager systemd is not installed");
    return fail(problem, placement.systemctl + " cannot be run: " + std::strerror(error));
}

} // namespace

std::string ownExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length <= 0 ? std::string() : std::string(buffer, static_cast<size_t>(length));
}

bool installUnit(const UnitPlacement& placement, const std::string& serviceName,
                 const std::string& displayName, const std::string& executable, bool enable,
                 std::string* problem)
{
    if (!isValidServiceName(serviceName))
        return fail(problem, "\"" + serviceName + "\" is not a valid systemd unit name");
    const std::string unit = unitNameFor(serviceName);
    const std::string text = composeUnitFile({displayName, executable, serviceName});
    if (text.empty())
        return fail(problem, "the unit file cannot be written for the program path " + executable);
    // Checked first: without systemctl nothing is written.
    if (!systemctlPresent(placement, problem))
        return false;
    const std::string path = placement.unitRoot + "/" + unit;
    if (::access(path.c_str(), F_OK) == 0) // installed already: never overwrite someone's unit
        return fail(problem, "the unit file " + path + " exists already (installed before?)");
    // Never seen half-written; a failure is logged with the other failed saves.
    if (const vl_status status = vell::VLFile::writeAtomically(vell::VLString(path), text.data(), text.size(), 0644);
        status != VL_STATUS_SUCCESS)
        return fail(problem, "the unit file " + path + " could not be written: " + vl_status_getText(status));
    std::string why;
    if (!systemctl(placement, {"daemon-reload"}, why)) {
        ::unlink(path.c_str());
        return fail(problem, why);
    }
    // An automatic service runs from its install on, as it will after every boot.
    if (!enable || systemctl(placement, {"enable", "--now", "--", unit}, why))
        return true;
    // Enabled but not started leaves links to the unit: they go before it does.
    std::string ignored;
    systemctl(placement, {"disable", "--now", "--", unit}, ignored);
    ::unlink(path.c_str());
    systemctl(placement, {"daemon-reload"}, ignored);
    return fail(problem, why);
}

bool uninstallUnit(const UnitPlacement& placement, const std::string& serviceName, std::string* problem)
{
    if (!isValidServiceName(serviceName))
        return fail(problem, "\"" + serviceName + "\" is not a valid systemd unit name");
    const std::string unit = unitNameFor(serviceName);
    const std::string path = placement.unitRoot + "/" + unit;
    if (::access(path.c_str(), F_OK) != 0)
        return fail(problem, "the unit file " + path + " does not exist (not installed)");
    if (!systemctlPresent(placement, problem))
        return false;
    // Disabling needs the file ([Install] names the links to remove), so it comes first; the
    // running service stops with it. Until it is stopped and disabled the file stays: a unit
    // whose file went while it still runs or is still enabled could neither be stopped by name
    // nor uninstalled again ("not installed").
    std::string why;
    if (!systemctl(placement, {"disable", "--now", "--", unit}, why))
        return fail(problem, why + "; the unit file " + path + " stays, so that uninstalling can be tried again");
    if (::unlink(path.c_str()) != 0)
        return fail(problem, "the unit file " + path + " could not be removed: " + std::strerror(errno));
    if (!systemctl(placement, {"daemon-reload"}, why))
        return fail(problem, why);
    return true;
}

} // namespace util::internal

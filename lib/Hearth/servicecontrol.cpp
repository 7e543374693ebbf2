/* Service control on systemd: states from ActiveState/SubState, controls through systemctl. */
#include "servicecontrol.h"

#include "internal/commandrunner.h"
#include "internal/systemdunit.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace util {

namespace {

// Pause between two state reads in control(). Each read is a systemctl call of its own, so a
// smaller value means more commands during a wait.
constexpr int kPollIntervalMs = 250;

// What systemd reports, in the suite's service states. Activation and deactivation are the
// pending states; a unit that failed is stopped; a state systemd adds later is unknown.
VLServiceState stateFrom(const std::map<std::string, std::string>& values)
{
    // Without a loaded unit the ActiveState says nothing about a service, so it isn't looked at.
    // systemctl can report "inactive" for a unit that doesn't exist, which would otherwise read as
    // stopped.
    const auto load = values.find("LoadState");
    if (load == values.end() || load->second != "loaded")
        return kServiceUnknown;
    const auto active = values.find("ActiveState");
    if (active == values.end())
        return kServiceUnknown;
    const std::string& state = active->second;
    if (state == "active" || state == "reloading" || state == "refreshing")
        return kServiceRunning;
    if (state == "inactive" || state == "failed")
        return kServiceStopped;
    if (state == "activating")
        return kServiceStartPending;
    if (state == "deactivating")
        return kServiceStopPending;
    return kServiceUnknown;
}

// Splits at any run of white space; empty or blank text gives an empty list.
vell::VLStringArray splitWords(const std::string& text)
{
    vell::VLStringArray words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word)
        words.add(vell::VLString(word));
    return words;
}

} // namespace

// Takes the first candidate that this process may execute. When neither qualifies it still returns
// a path, so the problem shows up later as a failed command and not as an empty program name.
vell::VLString VLServiceManagerPaths::defaultSystemctl()
{
    for (const char* candidate : {"/usr/bin/systemctl", "/bin/systemctl"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return "/usr/bin/systemctl";
}

bool isValidServiceName(const vell::VLString& name)
{
    return internal::isValidServiceName(name.toUtf8());
}

// An empty name leaves the object closed and the last error untouched. Otherwise the result of
// open() is found only in the last error, since a constructor returns nothing.
VLService::VLService(const vell::VLString& name, bool lookup, const VLServiceManagerPaths& paths)
    : m_paths(paths)
{
    if (!name.isEmpty())
        vl_status_setLastError(open(name, lookup));
}

// A copy asks the manager again instead of taking over the stored properties, so it can end up
// closed when the unit is no longer loaded. No lookup is needed, because m_name already holds the
// resolved name.
VLService::VLService(const VLService& other) : VLObject(other), m_paths(other.m_paths)
{
    if (other.m_open)
        open(other.m_name, false);
}

VLService& VLService::operator=(const VLService& other)
{
    if (this == &other)
        return *this;
    const vell::VLString name = other.m_name;
    const bool reopen = other.m_open;
    // open() refuses an object that is already open, and it runs systemctl from m_paths, so
    // closing and taking over the paths must both come before it.
    close();
    m_paths = other.m_paths;
    if (reopen)
        open(name, false);
    return *this;
}

VLService::~VLService()
{
    close();
}

// Resolves the name to a loaded unit and keeps its properties for the getters. The unit, name and
// open flag are set only after every check has passed, so a failed call leaves the object closed
// with no properties.
vl_status VLService::open(const vell::VLString& name, bool lookup)
{
    if (m_open)
        return VL_STATUS_ALREADY_OPEN;
    m_config.clear();
    if (name.isEmpty())
        return VL_STATUS_INVALID_ARGUMENT;
    // A display name ("Sample Server") is no unit name; with lookup it may still name one.
    if (!isValidServiceName(name)) {
        // actualServiceName() gives back its input when it finds nothing, so an equal name means
        // no match. The inner call passes false for lookup, which limits the recursion to one
        // level.
        const vell::VLString actual = lookup ? actualServiceName(name, m_paths) : name;
        if (actual == name || !isValidServiceName(actual))
            return VL_STATUS_INVALID_ARGUMENT;
        return open(actual, false);
    }

    static const char* const kConfigProperties =
        "Id,LoadState,Type,ExecStart,User,DynamicUser,Description,Requires,UnitFileState";
    std::string unit = internal::unitNameFor(name.toUtf8());
    std::map<std::string, std::string> values;
    vl_status status = show(unit, kConfigProperties, values);
    if (status != VL_STATUS_SUCCESS)
        return status;
    vell::VLString opened = name;

    // A name can be well formed and still be a description, such as "Backup" for a unit file
    // nightly.service. The second query then replaces all values of the first, so no property of
    // the wrong unit remains.
    if (values["LoadState"] != "loaded" && lookup) {
        const vell::VLString actual = actualServiceName(name, m_paths);
        if (actual != name && isValidServiceName(actual)) {
            unit = internal::unitNameFor(actual.toUtf8());
            values.clear();
            status = show(unit, kConfigProperties, values);
            if (status != VL_STATUS_SUCCESS)
                return status;
            opened = actual;
        }
    }
    // systemctl show also succeeds for a unit that doesn't exist, so the load state decides here
    // and not the command's status. A missing key reads as empty and is refused as well.
    if (values["LoadState"] != "loaded")
        return VL_STATUS_NOT_FOUND;

    m_config = std::move(values);
    m_unit = unit;
    m_name = opened;
    m_open = true;
    return VL_STATUS_SUCCESS;
}

// Ends only the use of the unit by this object; the service itself keeps its state. m_config
// stays, so getters that read it go on answering until the next open() clears it.
vl_status VLService::close()
{
    m_open = false;
    m_unit.clear();
    return VL_STATUS_SUCCESS;
}

// Reads the given comma-separated properties of one unit into values, which is replaced on success
// and left alone on failure. The "--" keeps a unit name that starts with "-" from being read as an
// option.
vl_status VLService::show(const std::string& unit, const char* properties,
                          std::map<std::string, std::string>& values) const
{
    const internal::CommandResult result = internal::runCommand(
        m_paths.systemctl.toUtf8(), {"show", "--no-pager", "-p", properties, "--", unit},
        m_paths.commandTimeoutMs);
    // No systemctl, no running systemd, or a call that hangs: the manager cannot be asked.
    if (result.status != VL_STATUS_SUCCESS)
        return VL_STATUS_OPERATION_FAILED;
    values = internal::parseProperties(result.output);
    return VL_STATUS_SUCCESS;
}

// Success means that systemctl accepted the request, not that the unit has reached the new state;
// control() finds that out by polling. Without --no-ask-password the call could sit waiting for a
// password.
vl_status VLService::runSystemctl(const char* verb, const std::string& unit) const
{
    // --no-block: this class does its own waiting, with its own time limit.
    const internal::CommandResult result = internal::runCommand(
        m_paths.systemctl.toUtf8(), {verb, "--no-block", "--no-ask-password", "--", unit},
        m_paths.commandTimeoutMs);
    return result.status == VL_STATUS_SUCCESS ? VL_STATUS_SUCCESS : VL_STATUS_OPERATION_FAILED;
}

// Asks the manager on each call and stores nothing. A closed object and a failed query both give
// kServiceUnknown, which control() treats as an error.
VLServiceState VLService::state() const
{
    if (!m_open)
        return kServiceUnknown;
    std::map<std::string, std::string> values;
    if (show(m_unit, "LoadState,ActiveState,SubState", values) != VL_STATUS_SUCCESS)
        return kServiceUnknown;
    return stateFrom(values);
}

bool VLService::start(uint64_t timeoutMs)
{
    return vl_status_setLastError(control(kServiceRunning, timeoutMs)) == VL_STATUS_SUCCESS;
}

bool VLService::stop(uint64_t timeoutMs)
{
    return vl_status_setLastError(control(kServiceStopped, timeoutMs)) == VL_STATUS_SUCCESS;
}

bool VLService::pause(uint64_t timeoutMs)
{
    return vl_status_setLastError(control(kServicePaused, timeoutMs)) == VL_STATUS_SUCCESS;
}

// Sends at most one start or stop request, then polls state() until the target is reached, the
// state becomes unknown or the time is up. Pausing is refused before systemctl is called.
vl_status VLService::control(VLServiceState target, uint64_t timeoutMs)
{
    if (target != kServiceRunning && target != kServiceStopped && target != kServicePaused)
        return VL_STATUS_INVALID_ARGUMENT;
    if (target == kServicePaused)
        return VL_STATUS_NOT_SUPPORTED;

    // A state nobody knows is a failure: reporting success here would tell the caller that
    // a service started or stopped when nothing was done.
    const VLServiceState current = state();
    if (current == kServiceUnknown)
        return VL_STATUS_OPERATION_FAILED;
    if (current == target)
        return VL_STATUS_ALREADY_IN_STATE;

    vl_status status = VL_STATUS_SUCCESS;
    // A unit already on its way to the target gets no second request, only the wait. A start
    // during kServiceStopPending, or a stop during kServiceStartPending, is still sent.
    if (target == kServiceStopped && current != kServiceStopPending)
        status = runSystemctl("stop", m_unit);
    else if (target == kServiceRunning && current != kServiceStartPending)
        status = runSystemctl("start", m_unit);
    if (status != VL_STATUS_SUCCESS)
        return status;

    using Clock = std::chrono::steady_clock;
    // A steady clock, so that setting the system time neither shortens nor stretches the wait.
    const Clock::time_point begin = Clock::now();
    for (;;) {
        const VLServiceState now = state();
        if (now == target)
            return VL_STATUS_SUCCESS;
        if (now == kServiceUnknown)
            return VL_STATUS_OPERATION_FAILED;
        if (timeoutMs == 0)
            return VL_STATUS_SUCCESS; // sent, not waited for; the state is a known one
        // The limit is tested after the state, so a target reached late still counts as success.
        // With 1000 ms and instant queries, the reads fall near 0, 250, 500, 750 and 1000 ms; the
        // call can overrun by a pause and a query.
        if (Clock::now() - begin > std::chrono::milliseconds(timeoutMs))
            return VL_STATUS_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollIntervalMs));
    }
}

// Looks up a property stored by open(). A missing key and an empty property both give "", so
// callers that must know whether anything was loaded test m_config itself.
vell::VLString VLService::configValue(const char* key) const
{
    const auto found = m_config.find(key);
    return found == m_config.end() ? vell::VLString() : vell::VLString(found->second);
}

// The same value for every loaded unit, whatever its Type property says; 0 when no properties are
// held.
uint32_t VLService::getType() const
{
    return m_config.empty() ? 0 : 0x10;
}

uint32_t VLService::getStartType() const
{
    if (m_config.empty())
        return 0;
    const std::string state = configValue("UnitFileState").toUtf8();
    // The prefix test also takes "enabled-runtime", as the one for "masked" takes
    // "masked-runtime". Other values, such as "disabled" or "static", fall through to
    // kServiceDemandStart, since such units can still be started by hand.
    if (state.rfind("enabled", 0) == 0 || state == "linked" || state == "alias")
        return kServiceAutoStart;
    if (state.rfind("masked", 0) == 0)
        return kServiceDisabled;
    return kServiceDemandStart;
}

uint32_t VLService::getErrorControl() const
{
    return m_config.empty() ? 0 : 1;
}

vell::VLString VLService::getProgramName() const
{
    // ExecStart= is shown as "{ path=/usr/bin/x ; argv[]=/usr/bin/x -a ; ... }".
    const std::string exec = configValue("ExecStart").toUtf8();
    const size_t begin = exec.find("path=");
    if (begin == std::string::npos)
        return {};
    const size_t end = exec.find(" ;", begin);
    // The 5 is the length of "path=". In the example above begin is 2 and end is 17, so 10
    // characters from position 7 give "/usr/bin/x". Without " ;" the rest of the text is taken.
    return vell::VLString(exec.substr(begin + 5, end == std::string::npos ? std::string::npos : end - begin - 5));
}

vell::VLString VLService::getServiceStartName() const
{
    if (m_config.empty())
        return {};
    const vell::VLString user = configValue("User");
    // With DynamicUser and no User the result is empty, as no fixed account can be named. With
    // neither, a system service runs as root.
    if (!user.isEmpty() || configValue("DynamicUser") == "yes")
        return user;
    return "root";
}

vell::VLString VLService::getDisplayName() const
{
    return configValue("Description");
}

// Answers from the properties read by open(), so later changes to the unit don't show, whereas
// getDependents() asks the manager each time.
void VLService::getDependencies(vell::VLStringArray& list) const
{
    list = splitWords(configValue("Requires").toUtf8());
}

void VLService::getDependents(vell::VLStringArray& list) const
{
    // Emptied first, so a closed object or a failed query leaves no old entries behind.
    list.clear();
    if (!m_open)
        return;
    std::map<std::string, std::string> values;
    if (show(m_unit, "RequiredBy", values) == VL_STATUS_SUCCESS)
        list = splitWords(values["RequiredBy"]);
}

// Turns a description into the name of a unit file directly under unitRoot. Whatever goes wrong,
// the input comes back unchanged, which callers take as "not found".
vell::VLString VLService::actualServiceName(const vell::VLString& name, const VLServiceManagerPaths& paths)
{
    if (name.isEmpty())
        return name;
    const std::string root = paths.unitRoot.toUtf8();
    // An existing unit file of that name wins over any description, and saves reading the whole
    // folder.
    if (isValidServiceName(name) && ::access((root + "/" + internal::unitNameFor(name.toUtf8())).c_str(), F_OK) == 0)
        return name;

    DIR* folder = ::opendir(root.c_str());
    if (!folder)
        return name;
    vell::VLString result = name;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string file = entry->d_name;
        // The size test keeps compare() from starting before the string and drops a file called
        // just ".service", whose name would be empty.
        if (file.size() <= 8 || file.compare(file.size() - 8, 8, ".service") != 0)
            continue;
        std::ifstream stream(root + "/" + file);
        std::ostringstream text;
        text << stream.rdbuf();
        // Case is ignored, and the first match ends the search. When two units share a
        // description, the order in which readdir() returns them decides.
        if (vell::VLString(internal::unitDescription(text.str())).equalsNoCase(name)) {
            result = vell::VLString(file.substr(0, file.size() - 8));
            break;
        }
    }
    ::closedir(folder);
    return result;
}

} // namespace util

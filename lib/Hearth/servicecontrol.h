/* Control of one installed service through systemd: open by unit or display name, query the
 * state, start and stop with an optional wait, and read its configuration. Every call to the
 * service manager runs systemctl with an argument array (never a shell).
 * A VLService is used by one thread at a time; different objects may be used in parallel. */
#ifndef HEARTH_SERVICECONTROL_H
#define HEARTH_SERVICECONTROL_H

#include <Basalt/vl_status.h>
#include <vellrt/vlobject.h>
#include <vellrt/vlstring.h>

#include <cstdint>
#include <map>
#include <string>

namespace util {

/* Service states, numbered as the suite has always numbered them. systemd has no paused
 * states; they stay for callers that test for them. */
enum VLServiceState : uint32_t {
    kServiceUnknown = 0,
    kServiceStopped = 1,
    kServiceStartPending = 2,
    kServiceStopPending = 3,
    kServiceRunning = 4,
    kServiceContinuePending = 5,
    kServicePausePending = 6,
    kServicePaused = 7,
};

/* Start types (the values install() takes and getStartType() gives). */
enum VLServiceStartType : uint32_t {
    kServiceAutoStart = 2,   // enabled: started at boot
    kServiceDemandStart = 3, // installed, started on request only
    kServiceDisabled = 4,    // masked
};

/* Where unit files live and which systemctl runs. Tests point the folder at a temporary
 * one and systemctl at a stand-in program. */
struct VLServiceManagerPaths {
    vell::VLString unitRoot = "/etc/systemd/system";
    vell::VLString systemctl = defaultSystemctl(); // absolute path; never looked up in PATH
    int32_t commandTimeoutMs = 30000;               // one systemctl call at most this long

    static vell::VLString defaultSystemctl();
};

/* A service name from outside is used only when systemd accepts it as a unit name
 * ("name" or "name.service"; letters, digits and ":_.-@", not beginning with '-' or '.'). */
bool isValidServiceName(const vell::VLString& name);

class VLService : public vell::VLObject {
public:
    VLService() = default;
    // Opens the service when the name is not empty (the status is left in the last error).
    explicit VLService(const vell::VLString& name, bool lookup = false,
                       const VLServiceManagerPaths& paths = VLServiceManagerPaths());
    // A copy opens the other object's service again (lookup false) with the same paths.
    VLService(const VLService& other);
    VLService& operator=(const VLService& other);
    ~VLService() override;

    /* VL_STATUS_ALREADY_OPEN when open; VL_STATUS_INVALID_ARGUMENT for an empty or invalid
     * name; VL_STATUS_OPERATION_FAILED when the service manager cannot be asked (no
     * systemctl, no running systemd); VL_STATUS_NOT_FOUND when no such unit is loaded. With
     * lookup, a name that is no unit is looked up as a display name (Description=) among the
     * unit files of the unit folder, ignoring case. */
    vl_status open(const vell::VLString& name, bool lookup = false);
    vl_status close();
    bool isOpen() const { return m_open; }
    vell::VLString name() const { return m_name; }
    const VLServiceManagerPaths& paths() const { return m_paths; }
    void setPaths(const VLServiceManagerPaths& paths) { m_paths = paths; }

    // Queried from the service manager on every call; unknown when not open or not known.
    VLServiceState state() const;
    bool isValid() const { return state() != kServiceUnknown; }
    bool isRunning() const { return state() == kServiceRunning; }
    bool isStopped() const { return state() == kServiceStopped; }
    bool isPaused() const { return state() == kServicePaused; }

    /* Drive the service towards running / stopped and, with timeoutMs > 0, wait for it.
     * False when it already was in that state (VL_STATUS_ALREADY_IN_STATE), when the manager
     * refused, when the state cannot be known, or on time-out; the reason is left in
     * vl_status_getLastError().
     * pause() always fails with VL_STATUS_NOT_SUPPORTED: systemd services cannot pause. */
    bool start(uint64_t timeoutMs = 0);
    bool stop(uint64_t timeoutMs = 0);
    bool pause(uint64_t timeoutMs = 0);

    // The configuration read at the last successful open (0 and empty before).
    uint32_t getType() const;       // 0x10 (a service in a process of its own) once open
    uint32_t getStartType() const;  // VLServiceStartType
    uint32_t getErrorControl() const; // 1 (normal) once open
    uint32_t getTagId() const { return 0; }
    vell::VLString getProgramName() const;
    vell::VLString getLoadOrderGroup() const { return {}; }
    vell::VLString getServiceStartName() const;
    vell::VLString getDisplayName() const;
    void getDependencies(vell::VLStringArray& list) const;
    // Asks the manager afresh: every unit that requires this one, in any state.
    void getDependents(vell::VLStringArray& list) const;

    // The unit name of the unit file in the unit folder whose Description= equals name
    // ignoring case; name itself when that is a unit file's name or nothing matches.
    static vell::VLString actualServiceName(const vell::VLString& name,
                                            const VLServiceManagerPaths& paths = VLServiceManagerPaths());

private:
    // Returns 0 or a status (VL_STATUS_ALREADY_IN_STATE when nothing had to be done).
    vl_status control(VLServiceState target, uint64_t timeoutMs);
    vl_status show(const std::string& unit, const char* properties,
                   std::map<std::string, std::string>& values) const;
    vl_status runSystemctl(const char* verb, const std::string& unit) const;
    vell::VLString configValue(const char* key) const;

    VLServiceManagerPaths m_paths;
    vell::VLString m_name;
    std::string m_unit;
    bool m_open = false;
    std::map<std::string, std::string> m_config;
};

} // namespace util

#endif

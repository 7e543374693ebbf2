/* Writing and removing a service's unit file and telling systemd about it. Private to the
 * service host. */
#ifndef HEARTH_INTERNAL_UNITINSTALLER_H
#define HEARTH_INTERNAL_UNITINSTALLER_H

#include <string>

namespace util::internal {

struct UnitPlacement {
    std::string unitRoot;  // folder of unit files
    std::string systemctl; // absolute path
    int timeoutMs = 30000;
};

// The running executable's absolute path (/proc/self/exe), empty when unreadable.
std::string ownExecutablePath();

/* Writes <root>/<unit> (through a temporary file and a rename), runs daemon-reload and, when
 * enable is true, enable --now (enables and starts it). Refuses an existing unit and, writing nothing, a missing
 * systemctl; on any failure removes what it wrote. On failure, problem (when given) says why
 * in words for a console: the file error, or systemctl's own error line. */
bool installUnit(const UnitPlacement& placement, const std::string& serviceName,
                 const std::string& displayName, const std::string& executable, bool enable,
                 std::string* problem = nullptr);
/* Stops and disables the unit (disable --now), removes its file and runs daemon-reload; false when the file is
 * missing, systemctl is missing or a step fails; problem as above. The file is removed only once
 * disable --now has succeeded: a disable that fails or does not finish in time leaves it (and
 * says so), so that a later uninstall can try again. */
bool uninstallUnit(const UnitPlacement& placement, const std::string& serviceName,
                   std::string* problem = nullptr);

} // namespace util::internal

#endif

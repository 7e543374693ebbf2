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
 * enable is true, enable. Refuses an existing unit; on any failure removes what it wrote. */
bool installUnit(const UnitPlacement& placement, const std::string& serviceName,
                 const std::string& displayName, const std::string& executable, bool enable);
/* Disables the unit, removes its file and runs daemon-reload; false when the file is
 * missing or a step fails. */
bool uninstallUnit(const UnitPlacement& placement, const std::string& serviceName);

} // namespace util::internal

#endif

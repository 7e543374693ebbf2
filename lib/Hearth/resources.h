/* Lookup of files that belong to the installation rather than to the user: localised resource
 * files by the user's languages and help files in the installation's help folders.
 * Pure functions over the given folders; any thread. */
#ifndef HEARTH_RESOURCES_H
#define HEARTH_RESOURCES_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <cstdint>

namespace util {

// One locale as resource folders are named after it: its code ("en_GB", "de") and its name
// ("English"), and a number that tells locales apart.
struct VLResourceLocale {
    vell::VLString code;
    vell::VLString name;
    uint32_t id = 0;
};

class VLResourceLookup {
public:
    /* The best localised copy of name under resourceDir, normalised, or "" when none exists:
     *   resourceDir/<current code>/name, resourceDir/<current name>/name,
     *   then the same for the user locale when its id differs from the current one,
     *   then for the system locale when its id differs from both,
     *   then resourceDir/name.
     * Only existing files count (not folders). Locale codes and names come from the
     * environment and are cleaned before they become folder names. */
    static vell::VLString findResourceFile(const vell::VLString& resourceDir,
                                           const vell::VLString& name,
                                           const VLResourceLocale& current,
                                           const VLResourceLocale& user,
                                           const VLResourceLocale& system);

    /* The first existing file of: name itself; installDir/help/name; programDir/help/name;
     * programDir's parent/help/name; help/name under currentDir. "" when none exists. */
    static vell::VLString findHelpFile(const vell::VLString& name, const vell::VLString& installDir,
                                       const vell::VLString& programDir,
                                       const vell::VLString& currentDir);

    // Hands a file to the desktop's viewer ("xdg-open", found in PATH, with the path as its one
    // argument) without waiting for it. The errno of the failed start when it cannot start.
    // Viewers that have ended are collected at later calls. Any thread.
    static vl_status openWithViewer(const vell::VLString& path);
};

} // namespace util

#endif

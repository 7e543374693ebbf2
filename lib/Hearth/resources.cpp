// Localised resource lookup and help file lookup.
#include <Hearth/resources.h>

#include <Hearth/standardfolders.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>

#include <list>
#include <memory>
#include <mutex>

namespace util {

using vell::VLFileInfo;
using vell::VLFilename;
using vell::VLString;

namespace {

// The file under resourceDir/<locale folder>/name, or "" when the folder name is unusable
// or no such file exists.
VLString tryLocaleFolder(const VLString& resourceDir, const VLString& folder, const VLString& name)
{
    if (folder.trimmed().isEmpty())
        return VLString();
    const VLString candidate = VLFilename::concatPaths(
        VLFilename::concatPaths(resourceDir, VLStandardFolders::cleanName(folder)), name);
    return VLFileInfo::isFile(candidate) ? candidate : VLString();
}

constexpr const char* kViewerProgram = "xdg-open";

// Viewers started and not yet collected, so that none is left as a zombie process.
std::mutex g_viewersMutex;
std::list<std::unique_ptr<vell::VLProcess>> g_viewers;

VLString tryLocale(const VLString& resourceDir, const VLResourceLocale& locale, const VLString& name)
{
    VLString found = tryLocaleFolder(resourceDir, locale.code, name);
    if (found.isEmpty())
        found = tryLocaleFolder(resourceDir, locale.name, name);
    return found;
}

} // namespace

VLString VLResourceLookup::findResourceFile(const VLString& resourceDir, const VLString& name,
                                            const VLResourceLocale& current,
                                            const VLResourceLocale& user,
                                            const VLResourceLocale& system)
{
    if (name.isEmpty())
        return VLString();
    VLString found = tryLocale(resourceDir, current, name);
    if (found.isEmpty() && user.id != current.id)
        found = tryLocale(resourceDir, user, name);
    if (found.isEmpty() && system.id != current.id && system.id != user.id)
        found = tryLocale(resourceDir, system, name);
    if (found.isEmpty()) {
        const VLString plain = VLFilename::concatPaths(resourceDir, name);
        if (VLFileInfo::isFile(plain))
            found = plain;
    }
    return found.isEmpty() ? found : VLFilename::optimizePath(found);
}

VLString VLResourceLookup::findHelpFile(const VLString& name, const VLString& installDir,
                                        const VLString& programDir, const VLString& currentDir)
{
    if (name.isEmpty())
        return VLString();
    if (VLFileInfo::isFile(name))
        return name;
    const VLString inHelp = VLFilename::concatPaths("help", name);
    const VLString candidates[] = {
        VLFilename::concatPaths(installDir, inHelp),
        VLFilename::concatPaths(programDir, inHelp),
        VLFilename::concatPaths(VLFilename::getFolder(programDir), inHelp),
        VLFilename::concatPaths(currentDir, inHelp),
    };
    for (const VLString& candidate : candidates) {
        if (VLFileInfo::isFile(candidate))
            return candidate;
    }
    return VLString();
}

vl_status VLResourceLookup::openWithViewer(const VLString& path)
{
    std::lock_guard<std::mutex> lock(g_viewersMutex);
    g_viewers.remove_if([](const std::unique_ptr<vell::VLProcess>& viewer) {
        return viewer->wait(0) == VL_STATUS_SUCCESS;
    });
    auto viewer = std::make_unique<vell::VLProcess>();
    vell::VLStringArray arguments;
    // An absolute path, so that the viewer never reads a name starting with "-" as an option.
    arguments.add(VLFilename::isAbsolute(path) ? path
                                               : VLFilename::concatPaths(VLFilename::getCurrentDir(), path));
    const vl_status status = viewer->start(kViewerProgram, arguments);
    if (status == VL_STATUS_SUCCESS)
        g_viewers.push_back(std::move(viewer));
    return vl_status_setLastError(status);
}

} // namespace util

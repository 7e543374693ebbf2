// Localised resource lookup and help file lookup.
#include <Hearth/resources.h>

#include <Hearth/standardfolders.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>

#include <memory>
#include <thread>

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
    auto viewer = std::make_unique<vell::VLProcess>();
    vell::VLStringArray arguments;
    // An absolute path, so that the viewer never reads a name starting with "-" as an option.
    arguments.add(VLFilename::isAbsolute(path) ? path
                                               : VLFilename::concatPaths(VLFilename::getCurrentDir(), path));
    // The viewer runs on after this program and is none of the suite's: it gets no pipe whose
    // reader ends with this program.
    const vl_status status = viewer->start(kViewerProgram, arguments, VLString(), vell::ChildOutput::nothing);
    // The viewer is collected as soon as it ends, however long it stays open, so that no
    // ended viewer is left as a zombie under a program that runs for a whole service.
    if (status == VL_STATUS_SUCCESS)
        std::thread([viewer = std::move(viewer)] { viewer->wait(); }).detach();
    return vl_status_setLastError(status);
}

} // namespace util

// Finding and reading the product information file.
#include <Hearth/productinfo.h>

#include <vellrt/vlconfigfile.h>
#include <vellrt/vlfile.h>

namespace util {

using vell::VLFileInfo;
using vell::VLFilename;
using vell::VLString;

// Looks for the product file in the program's folder and then one folder up, and loads its named
// values. find gives the path that read takes, or an empty string when there is no such file.
VLString VLProductInfoFile::find(const VLString& programDir)
{
    if (programDir.isEmpty())
        return VLString();
    const VLString beside = VLFilename::concatPaths(programDir, kProductInfoFileName);
    if (VLFileInfo::isFile(beside))
        return beside;
    const VLString parent = VLFilename::getFolder(VLFilename::optimizePath(programDir));
    if (parent.isEmpty())
        return VLString();
    const VLString above = VLFilename::concatPaths(parent, kProductInfoFileName);
    return VLFileInfo::isFile(above) ? above : VLString();
}

vl_status VLProductInfoFile::read(const VLString& path, std::vector<vell::VLNamedValue>& values)
{
    // Cleared before loading, so a failed load leaves no values from an earlier call.
    values.clear();
    vell::VLConfigFile file;
    const vl_status status = file.load(path);
    if (status != VL_STATUS_SUCCESS)
        return vl_status_setLastError(status);
    values = file.entries();
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

} // namespace util

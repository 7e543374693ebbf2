// Standard desktop folders on Linux and creation of the folders a program works in.
#include <Hearth/standardfolders.h>

#include <vellrt/vlfile.h>

#include <cstdlib>

namespace util {

using vell::VLFilename;
using vell::VLString;

VLString VLStandardFolders::commonAppDataDir()
{
    // A data folder named in the environment wins over the system folder, also for root: a
    // test run points every folder at a temporary one and must never write to /var/lib, and
    // the service's unit names its own state folder the same way.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome == '/')
        return VLString(dataHome);
    return VLFilename::getCommonAppDataDir();
}
VLString VLStandardFolders::userDocumentsDir() { return VLFilename::getUserDocumentsDir(); }
VLString VLStandardFolders::userAppDataDir() { return VLFilename::getUserConfigDir(); }
VLString VLStandardFolders::userLocalAppDataDir() { return VLFilename::getUserDataDir(); }
VLString VLStandardFolders::tempDir() { return VLFilename::getTempDir(); }
VLString VLStandardFolders::programPath() { return VLFilename::getProgramPath(); }
VLString VLStandardFolders::programDir() { return VLFilename::getProgramDir(); }

VLString VLStandardFolders::cleanName(const VLString& name, const VLString& fallback)
{
    return VLFilename::makeSafeFileName(name, fallback);
}

VLString VLStandardFolders::joinCleanNames(const VLString& folder, const VLString& name1,
                                           const VLString& name2)
{
    VLString path = VLFilename::concatPaths(folder, cleanName(name1));
    if (!name2.isEmpty())
        path = VLFilename::concatPaths(path, cleanName(name2));
    return path;
}

vl_status VLStandardFolders::ensureFolder(const VLString& path)
{
    if (path.trimmed().isEmpty())
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
    if (vell::VLFileInfo::isFolder(path))
        return vl_status_setLastError(VL_STATUS_SUCCESS);
    if (vell::VLFileInfo::exists(path))
        return vl_status_setLastError(VL_STATUS_OPERATION_FAILED);
    vl_status status = vell::VLFolder::create(path, true);
    if (status == VL_STATUS_SUCCESS && !vell::VLFileInfo::isFolder(path))
        status = VL_STATUS_OPERATION_FAILED;
    return vl_status_setLastError(status);
}

} // namespace util

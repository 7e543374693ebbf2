// Temporary file names through mkstemps (exclusive creation, unpredictable names).
#include "vltempfile.h"

#include <vellrt/vlfile.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace vell {

VLString VLTempFile::getTempFileName(const VLString& prefix, const VLString& extension,
                                     const VLString& folder)
{
    VLString base = folder.isEmpty() ? VLFilename::getTempDir() : folder;
    VLString safePrefix = prefix.isEmpty() ? VLString() : VLFilename::makeSafeFileName(prefix, "tmp");
    VLString safeExtension = extension.isEmpty() ? VLString() : VLFilename::makeSafeFileName(extension, "");
    std::string templ = VLFilename::concatPaths(base, safePrefix).toUtf8();
    // With no prefix the random part must still land inside the folder: "/tmp" without a separator
    // would become "/tmpXXXXXX", a sibling of it. A doubled slash does no harm.
    if (safePrefix.isEmpty())
        templ += "/";
    templ += "XXXXXX";
    std::string suffix = safeExtension.toUtf8();
    templ += suffix;
    // mkstemps overwrites the six X's in templ itself and needs the byte length of what follows
    // them, 4 for ".log"; hence the UTF-8 size, not VLString's length.
    int fd = ::mkstemps(templ.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
    {
        vl_status_setLastError(static_cast<vl_status>(errno));
        return VLString();
    }
    ::close(fd);
    return VLString(templ);
}

VLTempFile::VLTempFile(const VLString& prefix, const VLString& extension, const VLString& folder)
    : m_path(getTempFileName(prefix, extension, folder))
{
}

VLTempFile::~VLTempFile()
{
    // The path is empty when creation failed or after release(); then there is nothing to delete.
    if (!m_path.isEmpty())
        VLFile::remove(m_path);
}

VLString VLTempFile::release()
{
    VLString path = m_path;
    m_path.clear();
    return path;
}

} // namespace vell

// New files written without a flush of their own, and the one flush that follows.
#include "biblefiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace cantica::internal {

NewFileBatch::NewFileBatch(const vell::VLString& folder)
{
    m_folderFd = ::open(folder.toUtf8().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0)
        m_openStatus = vl_status_getFileErrorStatusForCode(errno);
}

NewFileBatch::~NewFileBatch()
{
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

vl_status NewFileBatch::write(const vell::VLString& path, const std::string& bytes)
{
    const std::string narrow = path.toUtf8();
    const int fd = ::open(narrow.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return vl_status_getFileErrorStatusForCode(errno);
    m_written = true;
    int error = 0;
    for (size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<size_t>(written);
        else if (written == 0 || errno != EINTR)
            error = written == 0 ? ENOSPC : errno;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        return VL_STATUS_SUCCESS;
    ::unlink(narrow.c_str());
    return vl_status_getFileErrorStatusForCode(error);
}

vl_status NewFileBatch::flush()
{
    if (!m_written)
        return VL_STATUS_SUCCESS;
    if (m_folderFd < 0)
        return m_openStatus;
    // syncfs reports write-back errors since the folder was opened, that is of every file here.
    return ::syncfs(m_folderFd) == 0 ? VL_STATUS_SUCCESS : vl_status_getFileErrorStatusForCode(errno);
}

} // namespace cantica::internal

// Socket addresses that reach a file in a folder of any path length.
#include "socketaddress.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace trellis::internal {

// Opens the folder and addresses the file through that descriptor, as in /proc/self/fd/7/name, so
// only the file name's length counts against sun_path. The descriptor stays open until destruction
// because the address resolves through it.
FolderSocketAddress::FolderSocketAddress(const QString& path)
{
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    const int fd = ::open(QFile::encodeName(info.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    m_address.sun_family = AF_UNIX;
    const int length = std::snprintf(m_address.sun_path, sizeof m_address.sun_path, "/proc/self/fd/%d/%s", fd,
                                      name.constData());
    // snprintf returns the length it wanted, so a value reaching the buffer size means the path
    // was cut.
    if (name.isEmpty() || length < 0 || std::size_t(length) >= sizeof m_address.sun_path) {
        ::close(fd);
        std::memset(&m_address, 0, sizeof m_address);
        errno = ENAMETOOLONG;
        return;
    }
    m_folderFd = fd;
}

FolderSocketAddress::~FolderSocketAddress()
{
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

} // namespace trellis::internal

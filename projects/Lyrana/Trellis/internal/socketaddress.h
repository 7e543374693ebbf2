/* The address of a Unix-domain socket file whose path may be longer than an address holds
 * (sun_path: 108 bytes with its terminator). The runtime folder's path can be long, and a
 * socket named under it would then fail to bind without a word. So the folder is opened and
 * the address names the socket through "/proc/self/fd/<n>/<name>", which bind(), connect(),
 * chmod() and unlink() resolve as they would the long path: the socket stays in its folder,
 * guarded by the folder's permissions. The name must be short (it is a digest here).
 * One object per thread; it owns the folder's descriptor until it goes. */
#ifndef TRELLIS_INTERNAL_SOCKETADDRESS_H
#define TRELLIS_INTERNAL_SOCKETADDRESS_H

#include <QByteArray>
#include <QString>

#include <sys/socket.h>
#include <sys/un.h>

namespace trellis::internal {

class FolderSocketAddress {
public:
    // path: the socket file's full path. Invalid when its folder cannot be opened or its
    // name is too long; errno then says why.
    explicit FolderSocketAddress(const QString& path);
    ~FolderSocketAddress();
    FolderSocketAddress(const FolderSocketAddress&) = delete;
    FolderSocketAddress& operator=(const FolderSocketAddress&) = delete;

    bool isValid() const noexcept { return m_folderFd >= 0; }
    const sockaddr* address() const noexcept { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t size() const noexcept { return sizeof m_address; }
    // The short path the address holds, for chmod() and unlink().
    const char* shortPath() const noexcept { return m_address.sun_path; }

private:
    int m_folderFd = -1;
    sockaddr_un m_address{};
};

} // namespace trellis::internal

#endif

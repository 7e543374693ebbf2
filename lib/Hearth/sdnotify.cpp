/* The sd_notify datagram protocol: one AF_UNIX datagram of "KEY=value" lines per notice. */
#include "sdnotify.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace util {

// Builds the address, sends the state as one datagram over a socket made for this call alone, and
// closes that socket on the way out, so calls share no descriptor.
vl_status sdNotifySocket(const std::string& socketName, const std::string& state)
{
    // Tested before the general form check, which would answer VL_STATUS_INVALID_ARGUMENT for this
    // prefix too.
    if (socketName.rfind("vsock:", 0) == 0)
        return VL_STATUS_NOT_SUPPORTED;
    if (socketName.size() < 2 || (socketName[0] != '/' && socketName[0] != '@'))
        return VL_STATUS_INVALID_ARGUMENT;

    // Zero-filled, so a path copied without its terminator still ends in a zero byte.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // A path needs room for its terminating zero; an abstract name has none.
    const size_t room = sizeof(address.sun_path) - (socketName[0] == '/' ? 1 : 0);
    if (socketName.size() > room)
        return VL_STATUS_INVALID_ARGUMENT;
    std::memcpy(address.sun_path, socketName.data(), socketName.size());
    if (socketName[0] == '@')
        address.sun_path[0] = '\0'; // abstract namespace: leading zero byte, name not terminated
    // The length must be exact for an abstract name, as trailing zeros would count as part of it:
    // "@abc" adds 4 bytes to the offset, "/a/b" adds 5 with its terminator.
    const socklen_t length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketName.size()
                               + (socketName[0] == '/' ? 1 : 0));

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return vl_status_getSystemErrorStatus();
    ssize_t written;
    do {
        written = ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL,
                           reinterpret_cast<const sockaddr*>(&address), length);
    } while (written < 0 && errno == EINTR);
    // Taken before close(), which may change errno.
    const vl_status status = written < 0 ? vl_status_getSystemErrorStatus()
                             : static_cast<size_t>(written) != state.size() ? VL_STATUS_OPERATION_FAILED
                                                                             : VL_STATUS_SUCCESS;
    ::close(fd);
    return status;
}

vl_status sdNotify(const std::string& state, bool* sent)
{
    // Cleared first, so it is false on each early or failed return.
    if (sent)
        *sent = false;
    const char* socketName = std::getenv("NOTIFY_SOCKET");
    if (!socketName || !*socketName)
        return VL_STATUS_SUCCESS;
    const vl_status status = sdNotifySocket(socketName, state);
    if (sent)
        *sent = status == VL_STATUS_SUCCESS;
    return status;
}

} // namespace util

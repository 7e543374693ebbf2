// POSIX sockets behind VLIPAddress, VLTcpSocket and VLUdpSocket: poll() for every time limit,
// MSG_NOSIGNAL on every send, TCP_NODELAY on every connection, close-on-exec descriptors.
#include "vlsocket.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vell {
namespace {

// Implements IPv4 addresses and the TCP and UDP sockets on top of a shared base that owns one
// descriptor in m_fd, where -1 means not open. Results are vl_status values in which a system
// error keeps its errno number, and most calls also store them as the thread's last status. A TCP
// server calls listen, which opens the socket if needed, then accept, which hands each new
// descriptor to a client object; a TCP client calls connect, which also opens by itself. UDP
// sockets must be opened first. The TCP class also keeps a connected flag, cleared when send or
// receive finds the peer gone.
vl_status lastSystemError()
{
    return vl_status_setLastError(static_cast<vl_status>(errno));
}

vl_status ok() { return vl_status_setLastError(VL_STATUS_SUCCESS); }

sockaddr_in toSockaddr(VLIPAddress address, uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = htonl(address.toUInt32());
    return result;
}

// Waits for the events on fd; 0 when they came, VL_STATUS_TIMEOUT, or errno. Interrupted
// waits resume with the time that is left.
vl_status pollFor(int fd, short events, int32_t timeoutMs)
{
    // poll() skips negative descriptors, so without this test a wait without limit on an unopened
    // socket would never return.
    if (fd < 0)
        return VL_STATUS_INVALID_HANDLE;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        // -1 makes poll() wait without limit; for a negative timeoutMs the deadline above goes
        // unused.
        int waitMs = -1;
        if (timeoutMs >= 0)
        {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Once the deadline has passed, one last poll with 0 still reports a socket that is
            // ready. With a limit of 1000 ms and an interruption after 400, the next wait is at
            // most 600.
            waitMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        pollfd entry{fd, events, 0};
        int result = ::poll(&entry, 1, waitMs);
        // Errors and hang-ups wake poll() too, even when not asked for. Success therefore means
        // that the next call on fd has something to report, not that it will succeed.
        if (result > 0)
            return VL_STATUS_SUCCESS;
        if (result == 0)
            return VL_STATUS_TIMEOUT;
        if (errno != EINTR)
            return static_cast<vl_status>(errno);
    }
}

// Out of descriptors or memory: the connection stays queued, so the listening socket stays
// readable and an accept loop would come straight back to the same failure.
bool isResourceShortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// Errors that concern one pending connection, a passing shortage or a network condition, not the
// listener itself. accept() reports them as a time-out, so a caller's loop simply tries again.
bool isTransientAcceptError(int error)
{
    switch (error)
    {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // On platforms where both names have one value, a second label would be a duplicate case and
    // would not compile.
    case EWOULDBLOCK:
#endif
    case ECONNABORTED:
    case EINTR:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case EPROTO:
    case EPERM:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
        return true;
    default:
        return false;
    }
}

// The local (getsockname) or remote (getpeername) end of fd; false when there is none.
bool endpointOf(int fd, bool remote, VLIPAddress& address, uint16_t& port)
{
    sockaddr_in end{};
    socklen_t length = sizeof end;
    const int result = remote ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&end), &length)
                              : ::getsockname(fd, reinterpret_cast<sockaddr*>(&end), &length);
    if (result != 0)
        return false;
    address = VLIPAddress(ntohl(end.sin_addr.s_addr));
    port = ntohs(end.sin_port);
    return true;
}

// The result is ignored on purpose: a connection without this option still works, only small
// writes may be held back longer.
void enableNoDelay(int fd)
{
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

// ---- VLIPAddress ------------------------------------------------------------------------

VLIPAddress::VLIPAddress(const VLString& dottedQuad) { parse(dottedQuad, *this); }

bool VLIPAddress::parse(const VLString& text, VLIPAddress& out)
{
    // inet_pton accepts exactly four decimal parts of 0-255, no leading junk or trailing text.
    if (text.isEmpty() || text.length() > 15)
        return false;
    std::string narrow = text.toUtf8();
    in_addr address{};
    if (::inet_pton(AF_INET, narrow.c_str(), &address) != 1)
        return false;
    out = VLIPAddress(ntohl(address.s_addr));
    return true;
}

// An empty host means every local address, and a dotted quad is taken as it is, so only real names
// reach the resolver. It returns the status without storing it; bindTo and connect do that.
vl_status VLIPAddress::resolve(const VLString& host, VLIPAddress& out)
{
    if (host.isEmpty())
    {
        out = any();
        return VL_STATUS_SUCCESS;
    }
    if (parse(host, out))
        return VL_STATUS_SUCCESS;
    std::string name = host.toUtf8();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return VL_STATUS_NOT_FOUND;
    // The cast holds because the hints ask for AF_INET only. The first address found is used, and
    // the others are not tried.
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    out = VLIPAddress(ntohl(address->sin_addr.s_addr));
    ::freeaddrinfo(found);
    return VL_STATUS_SUCCESS;
}

VLString VLIPAddress::toString() const
{
    in_addr address{htonl(m_address)};
    // INET_ADDRSTRLEN leaves room for 15 characters and the ending zero.
    char buffer[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, buffer, sizeof buffer);
    return VLString(buffer);
}

// ---- VLSocket ---------------------------------------------------------------------------

VLSocket::~VLSocket() { close(); }

// Swapping in -1 leaves the other object without a descriptor, so its destructor closes nothing
// and the descriptor has one owner.
VLSocket::VLSocket(VLSocket&& other) noexcept
    : m_fd(other.m_fd.exchange(-1)), m_sendTimeoutMs(other.m_sendTimeoutMs.load())
{
}

VLSocket& VLSocket::operator=(VLSocket&& other) noexcept
{
    // Without this test a self-assignment would close the socket and end up with -1.
    if (this != &other)
    {
        close();
        m_fd.store(other.m_fd.exchange(-1));
        m_sendTimeoutMs.store(other.m_sendTimeoutMs.load());
    }
    return *this;
}

// A second open is refused, as overwriting m_fd would leak the descriptor it holds. SOCK_CLOEXEC
// is set in the same call, so a program started by another thread meanwhile cannot inherit the
// descriptor.
vl_status VLSocket::openDescriptor(int type)
{
    if (isOpen())
        return vl_status_setLastError(VL_STATUS_ALREADY_OPEN);
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return lastSystemError();
    m_fd.store(fd);
    return ok();
}

// Takes ownership of fd and closes the one held before. The connected flag is not touched;
// accept() sets it afterwards.
void VLSocket::adopt(int fd)
{
    close();
    m_fd.store(fd);
}

vl_status VLSocket::close()
{
    // The exchange hands the descriptor to one caller only. A second close finds -1 and succeeds,
    // and cannot close a number the system has given out again.
    int fd = m_fd.exchange(-1);
    if (fd < 0)
        return ok();
    // Linux has released the descriptor even when close() reports EINTR, so it is neither an error
    // nor a reason to retry.
    if (::close(fd) != 0 && errno != EINTR)
        return lastSystemError();
    return ok();
}

// Ends traffic both ways but keeps the descriptor open and in m_fd, so a thread waiting on it
// wakes up; close() is still needed to release it.
vl_status VLSocket::shutdown()
{
    int fd = m_fd.load();
    if (fd < 0)
        return vl_status_setLastError(VL_STATUS_INVALID_HANDLE);
    // ENOTCONN (a listener, or a connection not yet made) still wakes a poll on Linux for
    // connected sockets; for listeners poll wakes with the read shutdown as well.
    if (::shutdown(fd, SHUT_RDWR) != 0 && errno != ENOTCONN)
        return lastSystemError();
    return ok();
}

// Also succeeds when the peer has closed or the connection failed; the receive that follows tells
// which. On a listener it means a connection is waiting.
vl_status VLSocket::waitForInput(int32_t timeoutMs)
{
    return vl_status_setLastError(pollFor(m_fd.load(), POLLIN, timeoutMs));
}

vl_status VLSocket::bindTo(const VLString& host, uint16_t port)
{
    if (!isOpen())
        return vl_status_setLastError(VL_STATUS_INVALID_HANDLE);
    VLIPAddress address;
    vl_status status = VLIPAddress::resolve(host, address);
    if (status != VL_STATUS_SUCCESS)
        return vl_status_setLastError(status);
    // Has to be set before bind() to count. It lets a restarted server take its port again while
    // old connections linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(m_fd.load(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local = toSockaddr(address, port);
    if (::bind(m_fd.load(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return lastSystemError();
    return ok();
}

// After a bind to port 0 this tells which port the system picked; 0 when there is no descriptor or
// no local end.
uint16_t VLSocket::localPort() const
{
    VLIPAddress address;
    uint16_t port = 0;
    return endpointOf(m_fd.load(), false, address, port) ? port : 0;
}

VLIPAddress VLSocket::localAddress() const
{
    VLIPAddress address;
    uint16_t port = 0;
    return endpointOf(m_fd.load(), false, address, port) ? address : VLIPAddress();
}

vl_status VLSocket::setOption(int option, int value)
{
    if (!isOpen())
        return vl_status_setLastError(VL_STATUS_INVALID_HANDLE);
    if (option != VLSocket::kOptionNoDelay)
        return vl_status_setLastError(VL_STATUS_NOT_SUPPORTED);
    // Any non-zero value turns the option on.
    int flag = value ? 1 : 0;
    if (::setsockopt(m_fd.load(), IPPROTO_TCP, TCP_NODELAY, &flag, sizeof flag) != 0)
        return lastSystemError();
    return ok();
}

// Linux doubles the size asked for and caps it at a system limit. For TCP it should be set between
// open() and listen() or connect(), since the window scale is settled in the handshake.
vl_status VLSocket::setReceiveBufferBytes(int bytes)
{
    if (!isOpen())
        return vl_status_setLastError(VL_STATUS_INVALID_HANDLE);
    if (::setsockopt(m_fd.load(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0)
        return lastSystemError();
    return ok();
}

// ---- VLTcpSocket ------------------------------------------------------------------------

VLTcpSocket::~VLTcpSocket() = default;

// Moving the base takes only the VLSocket part of other, so its connected flag can still be read
// afterwards.
VLTcpSocket::VLTcpSocket(VLTcpSocket&& other) noexcept
    : VLSocket(std::move(other)), m_connected(other.m_connected.exchange(false))
{
}

VLTcpSocket& VLTcpSocket::operator=(VLTcpSocket&& other) noexcept
{
    if (this != &other)
    {
        VLSocket::operator=(std::move(other));
        m_connected.store(other.m_connected.exchange(false));
    }
    return *this;
}

vl_status VLTcpSocket::open()
{
    // VLSocket::close leaves this flag alone, so one kept from an earlier connection is cleared
    // before a new descriptor is made.
    markConnected(false);
    return openDescriptor(SOCK_STREAM);
}

vl_status VLTcpSocket::bind(const VLString& host, uint16_t port) { return bindTo(host, port); }

// Opens the socket if needed, binds and starts listening; a negative backlog asks for the system's
// maximum. A failure in the later steps leaves the socket open.
vl_status VLTcpSocket::listen(const VLString& host, uint16_t port, int backlog)
{
    if (!isOpen())
    {
        vl_status status = open();
        if (status != VL_STATUS_SUCCESS)
            return status;
    }
    vl_status status = bindTo(host, port);
    if (status != VL_STATUS_SUCCESS)
        return status;
    if (::listen(m_fd.load(), backlog < 0 ? SOMAXCONN : backlog) != 0)
        return lastSystemError();
    return ok();
}

vl_status VLTcpSocket::accept(VLTcpSocket& client, int32_t timeoutMs, VLIPAddress* peer)
{
    int fd = m_fd.load();
    if (fd < 0)
        return vl_status_setLastError(VL_STATUS_INVALID_HANDLE);
    vl_status status = pollFor(fd, POLLIN, timeoutMs);
    if (status != VL_STATUS_SUCCESS)
        return vl_status_setLastError(status);
    sockaddr_in from {};
    socklen_t fromLength = sizeof from;
    // The new descriptor does not inherit close-on-exec from the listener, so it is asked for
    // again here.
    int accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&from), &fromLength, SOCK_CLOEXEC);
    if (accepted < 0)
    {
        // Kept aside because the sleep below may change errno.
        const int error = errno;
        if (isResourceShortage(error))
        {
            // Wait out the time given (a short pause at most) so that a caller's loop does not
            // spin at full speed until resources come back.
            constexpr int32_t kShortagePauseMs = 250;
            // A limit of 1000 ms pauses 250, one of 100 pauses 100, 0 does not pause, and no limit
            // pauses 250.
            const int32_t pauseMs = timeoutMs < 0 ? kShortagePauseMs : std::min(timeoutMs, kShortagePauseMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        if (isTransientAcceptError(error))
            return vl_status_setLastError(VL_STATUS_TIMEOUT);
        return vl_status_setLastError(static_cast<vl_status>(error));
    }
    if (peer)
        *peer = from.sin_family == AF_INET ? VLIPAddress(ntohl(from.sin_addr.s_addr)) : VLIPAddress();
    enableNoDelay(accepted);
    // From here client owns the descriptor, and whatever it held before is closed.
    client.adopt(accepted);
    client.markConnected(true);
    return ok();
}

// The steps are resolve, open if needed, connect, then wait. timeoutMs counts from the wait for
// the connection; the name lookup comes before it.
vl_status VLTcpSocket::connect(const VLString& host, uint16_t port, int32_t timeoutMs)
{
    VLIPAddress address;
    vl_status status = VLIPAddress::resolve(host, address);
    if (status != VL_STATUS_SUCCESS)
        return vl_status_setLastError(status);
    if (isConnected())
        return vl_status_setLastError(VL_STATUS_ALREADY_OPEN);
    if (!isOpen() && (status = open()) != VL_STATUS_SUCCESS)
        return status;
    // The saved flags are put back after success and failure alike. Left non-blocking, the socket
    // would make a send without a limit fail with EAGAIN instead of waiting.
    int fd = m_fd.load();
    // Non-blocking only for the connect itself, so the time limit holds.
    int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    sockaddr_in remote = toSockaddr(address, port);
    int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
    // A connect that finishes at once skips both branches, and status is still the success left by
    // the steps above.
    if (result != 0 && errno == EINPROGRESS)
    {
        status = pollFor(fd, POLLOUT, timeoutMs);
        if (status == VL_STATUS_SUCCESS)
        {
            // Being writable only means that the attempt is over. SO_ERROR tells how: 0 is
            // success, and a refused connection gives ECONNREFUSED, which becomes the status.
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            status = static_cast<vl_status>(error);
        }
    }
    else if (result != 0)
        status = static_cast<vl_status>(errno);
    ::fcntl(fd, F_SETFL, flags);
    if (status != VL_STATUS_SUCCESS)
    {
        // A failed or timed-out connect leaves the descriptor in no reusable state (a retry
        // would answer "already in progress"), so the next connect starts on a fresh one.
        close();
        return vl_status_setLastError(status);
    }
    enableNoDelay(fd);
    markConnected(true);
    return ok();
}

// Sends all size bytes or returns an error. After a time-out or error part of the data may already
// be on its way, and the caller is not told how much, so the stream cannot be picked up where it
// stopped.
vl_status VLTcpSocket::send(const void* data, size_t size)
{
    int fd = m_fd.load();
    if (fd < 0)
        return vl_status_setLastError(VL_STATUS_INVALID_HANDLE);
    const int32_t limitMs = m_sendTimeoutMs.load();
    // With a limit every write is non-blocking and the waits share one deadline, so a peer
    // that reads a byte now and then cannot stretch the send without end.
    const int flags = MSG_NOSIGNAL | (limitMs >= 0 ? MSG_DONTWAIT : 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        ssize_t sent = ::send(fd, bytes, size, flags);
        if (sent < 0)
        {
            int error = errno;
            if (error == EINTR)
                continue;
            if (limitMs >= 0 && (error == EAGAIN || error == EWOULDBLOCK))
            {
                // With a limit of 5000 ms and 3200 already used, the wait is at most 1800; the
                // time spent in earlier waits is never given back.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                const vl_status waited =
                    left.count() > 0 ? pollFor(fd, POLLOUT, static_cast<int32_t>(left.count()))
                                     : VL_STATUS_TIMEOUT;
                if (waited != VL_STATUS_SUCCESS)
                    return vl_status_setLastError(waited);
                continue;
            }
            // The peer is gone. MSG_NOSIGNAL turns what would be SIGPIPE into EPIPE, and both
            // errors are reported as a closed connection.
            if (error == EPIPE || error == ECONNRESET)
            {
                markConnected(false);
                return vl_status_setLastError(VL_STATUS_CLOSED);
            }
            return vl_status_setLastError(static_cast<vl_status>(error));
        }
        // The kernel may take only part: if it accepts 4096 of 10000 bytes, the loop goes on with
        // the other 5904.
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return ok();
}

// Makes one successful read and may return fewer bytes than size; receiveAll loops over it.
// received is zeroed first, so it is 0 after every failure.
vl_status VLTcpSocket::receive(void* data, size_t size, size_t& received, int32_t timeoutMs)
{
    received = 0;
    int fd = m_fd.load();
    if (fd < 0)
        return vl_status_setLastError(VL_STATUS_INVALID_HANDLE);
    // Without a wait the read itself says whether anything came: one system call, not two.
    const bool noWait = timeoutMs == 0;
    if (!noWait)
    {
        vl_status status = pollFor(fd, POLLIN, timeoutMs);
        if (status != VL_STATUS_SUCCESS)
            return vl_status_setLastError(status);
    }
    for (;;)
    {
        ssize_t got = ::recv(fd, data, size, noWait ? MSG_DONTWAIT : 0);
        if (got > 0)
        {
            received = static_cast<size_t>(got);
            return ok();
        }
        // Zero bytes for a non-empty buffer is the peer's orderly end of the stream. For an empty
        // buffer it says nothing, so the case below is plain success.
        if (got == 0 && size > 0)
        {
            markConnected(false);
            return vl_status_setLastError(VL_STATUS_CLOSED);
        }
        if (got == 0)
            return ok();
        if (errno == EINTR)
            continue;
        if (noWait && (errno == EAGAIN || errno == EWOULDBLOCK))
            return vl_status_setLastError(VL_STATUS_TIMEOUT);
        if (errno == ECONNRESET)
        {
            markConnected(false);
            return vl_status_setLastError(VL_STATUS_CLOSED);
        }
        return lastSystemError();
    }
}

// The limit applies to each receive, not to the whole: with 1000 ms, pieces arriving every 900 ms
// can go on for long. Each successful pass brings at least one byte, so the loop always advances.
// On failure the bytes read so far are in data, but their number is not returned.
vl_status VLTcpSocket::receiveAll(void* data, size_t size, int32_t timeoutMs)
{
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0)
    {
        size_t got = 0;
        vl_status status = receive(bytes, size, got, timeoutMs);
        if (status != VL_STATUS_SUCCESS)
            return status;
        bytes += got;
        size -= got;
    }
    return ok();
}

vl_status VLTcpSocket::setKeepAlive(int32_t idleMs, int32_t intervalMs, int probes)
{
    if (!isOpen())
        return vl_status_setLastError(VL_STATUS_INVALID_HANDLE);
    if (idleMs <= 0 || intervalMs <= 0 || probes <= 0)
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
    // The kernel counts keep-alive times in whole seconds and the user time-out in ms.
    const int on = 1;
    // Whole seconds, rounded down but at least 1. An idle time of 30000 ms, an interval of 5500
    // and 3 probes give 30 s, 5 s and a user time-out of (30 + 5 * 3) * 1000 = 45000 ms. That last
    // value also bounds how long sent data may stay unacknowledged.
    const int idleSeconds = std::max(1, int(idleMs / 1000));
    const int intervalSeconds = std::max(1, int(intervalMs / 1000));
    const unsigned int userTimeoutMs =
        static_cast<unsigned int>(idleSeconds + intervalSeconds * probes) * 1000u;
    const int fd = m_fd.load();
    // Stops at the first option refused; those set before it stay in force.
    if (::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0
        || ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds) != 0
        || ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds) != 0
        || ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) != 0
        || ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs) != 0)
        return lastSystemError();
    return ok();
}

// Asks the system each time, so the default address comes back when there is no connected peer.
VLIPAddress VLTcpSocket::peerAddress() const
{
    VLIPAddress address;
    uint16_t port = 0;
    return endpointOf(m_fd.load(), true, address, port) ? address : VLIPAddress();
}

uint16_t VLTcpSocket::peerPort() const
{
    VLIPAddress address;
    uint16_t port = 0;
    return endpointOf(m_fd.load(), true, address, port) ? port : 0;
}

// ---- VLUdpSocket ------------------------------------------------------------------------

VLUdpSocket::~VLUdpSocket() = default;
VLUdpSocket::VLUdpSocket(VLUdpSocket&& other) noexcept = default;
VLUdpSocket& VLUdpSocket::operator=(VLUdpSocket&& other) noexcept = default;

vl_status VLUdpSocket::open()
{
    vl_status status = openDescriptor(SOCK_DGRAM);
    if (status != VL_STATUS_SUCCESS)
        return status;
    // Without this option the system refuses a send to a broadcast address.
    int one = 1;
    ::setsockopt(m_fd.load(), SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    return ok();
}

vl_status VLUdpSocket::bind(const VLString& host, uint16_t port) { return bindTo(host, port); }

vl_status VLUdpSocket::sendTo(const void* data, size_t size, VLIPAddress address, uint16_t port)
{
    int fd = m_fd.load();
    if (fd < 0)
        return vl_status_setLastError(VL_STATUS_INVALID_HANDLE);
    // Checked up front because a datagram goes out whole or not at all; there is no loop over
    // parts as in the TCP send.
    if (size > kMaxDatagramBytes)
        return vl_status_setLastError(VL_STATUS_TOO_LARGE);
    sockaddr_in remote = toSockaddr(address, port);
    for (;;)
    {
        ssize_t sent = ::sendto(fd, data, size, MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
        if (sent >= 0)
            return ok();
        if (errno != EINTR)
            return lastSystemError();
    }
}

// Takes one datagram with its sender. A datagram longer than size is cut and the rest is lost.
// received may be 0 on success: an empty datagram is valid and, unlike in TCP, does not mean an
// end. The sender's address and port are written only on success.
vl_status VLUdpSocket::receiveFrom(void* data, size_t size, size_t& received,
                                   VLIPAddress& fromAddress, uint16_t& fromPort,
                                   int32_t timeoutMs)
{
    received = 0;
    int fd = m_fd.load();
    // pollFor also turns away an unopened socket with VL_STATUS_INVALID_HANDLE, so no separate
    // test is needed.
    vl_status status = pollFor(fd, POLLIN, timeoutMs);
    if (status != VL_STATUS_SUCCESS)
        return vl_status_setLastError(status);
    for (;;)
    {
        sockaddr_in remote{};
        // recvfrom overwrites the length, so it is set again for every attempt.
        socklen_t length = sizeof remote;
        ssize_t got = ::recvfrom(fd, data, size, 0, reinterpret_cast<sockaddr*>(&remote), &length);
        if (got >= 0)
        {
            received = static_cast<size_t>(got);
            fromAddress = VLIPAddress(ntohl(remote.sin_addr.s_addr));
            fromPort = ntohs(remote.sin_port);
            return ok();
        }
        if (errno != EINTR)
            return lastSystemError();
    }
}

} // namespace vell

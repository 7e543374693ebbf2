/* Loopback ports that a test hands to a program, held by the test from the moment they were
 * found free until the program is about to start: another test running beside it cannot take
 * one in between, as it could a port that was only free a moment ago. Include in test programs
 * only. */
#ifndef DESKTOP_TESTING_RESERVEDPORTS_H
#define DESKTOP_TESTING_RESERVEDPORTS_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace desktop::testing {

class ReservedPorts {
public:
    enum class Kind { Tcp, Udp };

    // A run of count loopback ports in a row (for a program that takes a base port and the ones
    // after it), each held by a socket of the test: a listening one for TCP, a bound one for
    // UDP. Each is held while the next is tried, since a port that another process holds (one
    // after a free port too) is found only by trying to take it. first() is 0 when no such run
    // was found.
    explicit ReservedPorts(int count = 1, Kind kind = Kind::Tcp) : m_kind(kind)
    {
        for (int attempt = 0; attempt < 200 && count > 0; ++attempt) {
            const int first = hold(0);
            bool free = first > 0 && first + count - 1 <= 65535;
            for (int port = first + 1; free && port < first + count; ++port)
                free = hold(port) == port;
            if (free) {
                m_first = uint16_t(first);
                m_count = count;
                return;
            }
            release();
            if (first <= 0)
                return;
        }
    }
    ~ReservedPorts() { release(); }
    ReservedPorts(const ReservedPorts&) = delete;
    ReservedPorts& operator=(const ReservedPorts&) = delete;

    uint16_t first() const noexcept { return m_first; }
    // The index-th port of the run (0 is the first); 0 past its end.
    uint16_t operator[](int index) const noexcept { return index < m_count ? uint16_t(m_first + index) : 0; }
    int count() const noexcept { return m_count; }
    // Lets every port go, for the program about to start to take them. A socket that listened
    // and never had a connection leaves nothing behind that holds its port.
    void release()
    {
        for (int socket : m_held)
            ::close(socket);
        m_held.clear();
    }

private:
    // Takes port (0: one the system picks); the port taken, or 0 when it could not be.
    int hold(int port)
    {
        const int socket = ::socket(AF_INET, (m_kind == Kind::Tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
        if (socket < 0)
            return 0;
        m_held.push_back(socket);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        socklen_t size = sizeof address;
        if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), size) != 0
            || (m_kind == Kind::Tcp && ::listen(socket, 1) != 0)
            || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return 0;
        return ntohs(address.sin_port);
    }

    const Kind m_kind;
    std::vector<int> m_held;
    uint16_t m_first = 0;
    int m_count = 0;
};

} // namespace desktop::testing

#endif

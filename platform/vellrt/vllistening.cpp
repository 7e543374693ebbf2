// The listening sockets of a port from /proc/net/tcp and /proc/net/tcp6, and their holders from
// the descriptor links under /proc/<pid>/fd.
#include "vllistening.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace vell {

namespace {

// Lines of "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...",
// addresses in hexadecimal ("0100007F:32C8" is 127.0.0.1:13000), state 0A listening.
template <typename Wanted>
std::set<std::string> listeningIn(const char* table, uint16_t port, Wanted wantedAddress)
{
    char wantedPort[8];
    std::snprintf(wantedPort, sizeof wantedPort, ":%04X", unsigned(port));
    std::set<std::string> sockets;
    std::ifstream in(table);
    std::string line;
    std::getline(in, line); // the heading
    while (std::getline(in, line)) {
        char local[64] = {0};
        unsigned state = 0;
        unsigned long inode = 0;
        if (std::sscanf(line.c_str(), " %*d: %63s %*s %x %*s %*s %*s %*s %*s %lu", local, &state, &inode) != 3
            || state != 0x0A)
            continue;
        const std::string address(local);
        if (!address.ends_with(wantedPort) || !wantedAddress(address.substr(0, address.size() - 5)))
            continue;
        sockets.insert(std::string("socket:[").append(std::to_string(inode)).append("]"));
    }
    return sockets;
}

// Those of sockets that process pid holds.
std::set<std::string> heldOf(pid_t pid, const std::set<std::string>& sockets)
{
    std::set<std::string> held;
    if (sockets.empty() || pid <= 0)
        return held;
    // The process may end while its descriptors are read: every step takes an error code.
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && entry != end; entry.increment(error)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(entry->path(), unreadable).string();
        if (!unreadable && sockets.count(target))
            held.insert(target);
    }
    return held;
}

} // namespace

std::set<std::string> listeningSockets(uint16_t port)
{
    const auto any = [](const std::string&) { return true; };
    std::set<std::string> sockets = listeningIn("/proc/net/tcp", port, any);
    sockets.merge(listeningIn("/proc/net/tcp6", port, any));
    return sockets;
}

std::set<std::string> loopbackListeningSockets(uint16_t port)
{
    // The table prints an address's four bytes, in the order they are sent, as one number of
    // this machine: "0100007F" for 127.0.0.1 on a little-endian one.
    char loopback[16];
    std::snprintf(loopback, sizeof loopback, "%08X", unsigned(htonl(INADDR_LOOPBACK)));
    return listeningIn("/proc/net/tcp", port, [&](const std::string& address) {
        return address == loopback || address == "00000000";
    });
}

bool processHoldsOneOf(pid_t pid, const std::set<std::string>& sockets)
{
    return !heldOf(pid, sockets).empty();
}

bool ownsLoopbackPort(pid_t pid, uint16_t port)
{
    const std::set<std::string> sockets = loopbackListeningSockets(port);
    return !sockets.empty() && heldOf(pid, sockets) == sockets;
}

} // namespace vell

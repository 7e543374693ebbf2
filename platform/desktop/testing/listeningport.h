/* Who listens on a TCP port of this machine, read from the kernel's socket tables without
 * connecting (a probe connection would be a client to the program under test). For tests that
 * start a program on a port they picked free: another process may take the port first, and
 * only the program's own listening socket shows that it is the one listening there. Include in
 * test programs only. */
#ifndef DESKTOP_TESTING_LISTENINGPORT_H
#define DESKTOP_TESTING_LISTENINGPORT_H

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace desktop::testing {

// The inodes of the sockets listening on port (any local address, IPv4 or IPv6), in the form
// a process's descriptor links name them: "socket:[inode]".
inline std::set<std::string> listeningSockets(uint16_t port)
{
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", unsigned(port));
    std::set<std::string> sockets;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the heading
        while (std::getline(in, line)) {
            // "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ..."
            char local[64] = {0};
            unsigned state = 0;
            unsigned long inode = 0;
            if (std::sscanf(line.c_str(), " %*d: %63s %*s %x %*s %*s %*s %*s %*s %lu", local, &state, &inode) == 3
                && state == 0x0A && std::string(local).ends_with(wanted))
                sockets.insert(std::string("socket:[").append(std::to_string(inode)).append("]"));
        }
    }
    return sockets;
}

// True when process pid holds one of sockets (as listeningSockets names them).
inline bool processHoldsOneOf(pid_t pid, const std::set<std::string>& sockets)
{
    if (sockets.empty())
        return false;
    // The process may end while its descriptors are read: every step takes an error code.
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && entry != end; entry.increment(error)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(entry->path(), unreadable).string();
        if (!unreadable && sockets.count(target))
            return true;
    }
    return false;
}

// True when process pid holds one of the sockets listening on port.
inline bool processListensOn(pid_t pid, uint16_t port)
{
    return processHoldsOneOf(pid, listeningSockets(port));
}

enum class PortsState { Waiting, Listening, Taken };

// Where process pid stands with the TCP ports it was told to listen on: listening on all of
// them, one of them taken by another process (pid can never listen there), or still waiting.
inline PortsState portsState(pid_t pid, const std::vector<uint16_t>& ports)
{
    // The table is read once per port: read twice, a program that began to listen between
    // the reads would look like another process holding its port. A socket is in the process's
    // descriptors before it listens, so one reading of the table and then of the descriptors
    // tells the two apart.
    bool all = true;
    for (uint16_t port : ports) {
        const std::set<std::string> sockets = listeningSockets(port);
        if (sockets.empty())
            all = false;
        else if (!processHoldsOneOf(pid, sockets))
            return PortsState::Taken;
    }
    return all ? PortsState::Listening : PortsState::Waiting;
}

} // namespace desktop::testing

#endif

/* Who listens on a TCP port of this machine, read from the kernel's socket tables without
 * connecting (a probe connection would be a client to the program under test). For tests that
 * start a program on a port they picked free: another process may take the port first, and
 * only the program's own listening socket shows that it is the one listening there. Include in
 * test programs only. */
#ifndef DESKTOP_TESTING_LISTENINGPORT_H
#define DESKTOP_TESTING_LISTENINGPORT_H

#include <vellrt/vllistening.h>

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace desktop::testing {

using vell::listeningSockets;
using vell::processHoldsOneOf;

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

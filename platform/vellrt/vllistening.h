/* Who listens on a TCP port of this machine, read from the kernel's socket tables and the
 * processes' descriptors without connecting: a probe connection would be a client to the
 * program that listens, and a stranger's service would receive it. Any thread. */
#ifndef VELLRT_VLLISTENING_H
#define VELLRT_VLLISTENING_H

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <string>

namespace vell {

// The sockets listening on port (any local address, IPv4 and IPv6), named as a process's
// descriptor links name them: "socket:[inode]".
std::set<std::string> listeningSockets(uint16_t port);

// The sockets listening on port that a connection to 127.0.0.1 there reaches: the IPv4 ones
// bound to 127.0.0.1 or to every address. (An IPv6 socket on every address cannot listen
// beside an IPv4 one on the port unless it takes IPv6 connections only.)
std::set<std::string> loopbackListeningSockets(uint16_t port);

// True when process pid holds one of sockets (as listeningSockets names them).
bool processHoldsOneOf(pid_t pid, const std::set<std::string>& sockets);

// True when a connection to 127.0.0.1:port reaches process pid and nothing else: pid listens
// there and holds every socket listening there that such a connection could reach. False
// once pid has ended (a process that ended holds no socket), and for a pid of another user.
bool ownsLoopbackPort(pid_t pid, uint16_t port);

} // namespace vell

#endif

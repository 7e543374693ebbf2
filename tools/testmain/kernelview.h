/* What the kernel says about this process's loopback TCP sockets and threads, for tests that
 * must wait until another thread reached a blocking call (a connect under way, a reader blocked,
 * data taken off a socket) instead of sleeping and hoping it did. Linux only; any thread. */
#ifndef TESTMAIN_KERNELVIEW_H
#define TESTMAIN_KERNELVIEW_H

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <sys/types.h>

namespace suite_testing {

/* One IPv4 TCP socket as /proc/net/tcp lists it (ports in host order). */
struct TcpSocketState {
    enum State { Established = 0x01, SynSent = 0x02, Listen = 0x0A };
    uint16_t localPort = 0;
    uint16_t remotePort = 0;
    int state = 0;
    uint32_t sendQueueBytes = 0;
    uint32_t receiveQueueBytes = 0; // bytes the kernel holds that no read took yet
};

inline std::vector<TcpSocketState> ipv4TcpSockets()
{
    std::vector<TcpSocketState> sockets;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the column titles
    while (std::getline(table, line)) {
        // "  sl  local_address rem_address   st tx_queue:rx_queue ..." with hexadecimal fields.
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        if (!(fields >> slot >> local >> remote >> state >> queues))
            continue;
        const auto port = [](const std::string& address) {
            const size_t colon = address.find(':');
            return colon == std::string::npos ? uint16_t(0) : uint16_t(std::stoul(address.substr(colon + 1), nullptr, 16));
        };
        TcpSocketState socket;
        socket.localPort = port(local);
        socket.remotePort = port(remote);
        socket.state = int(std::stoul(state, nullptr, 16));
        const size_t colon = queues.find(':');
        if (colon != std::string::npos) {
            socket.sendQueueBytes = uint32_t(std::stoul(queues.substr(0, colon), nullptr, 16));
            socket.receiveQueueBytes = uint32_t(std::stoul(queues.substr(colon + 1), nullptr, 16));
        }
        sockets.push_back(socket);
    }
    return sockets;
}

/* The thread's kernel id, to hand to blockedInSystemCall from another thread. */
inline pid_t currentThreadId()
{
    std::ifstream stat("/proc/thread-self/stat");
    pid_t id = 0;
    stat >> id;
    return id;
}

/* The number of the system call the thread of this process waits in, or -1 while it runs. */
inline long systemCallOfThread(pid_t threadId)
{
    std::ifstream file("/proc/self/task/" + std::to_string(threadId) + "/syscall");
    std::string first;
    if (!(file >> first) || first == "running")
        return -1;
    try {
        return std::stol(first);
    } catch (...) {
        return -1;
    }
}

/* Polls what the kernel shows until condition() holds (true) or timeoutMs passed (false). */
inline bool waitForKernel(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= limit)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/* Whether the thread waits in one of the system calls a socket's reader blocks in. */
inline bool blockedReading(pid_t threadId)
{
    const long call = threadId ? systemCallOfThread(threadId) : -1;
    return call == SYS_poll || call == SYS_ppoll || call == SYS_recvfrom || call == SYS_read;
}

/* Whether the thread sleeps on a lock or condition variable (a futex wait, timed or not). */
inline bool blockedWaiting(pid_t threadId)
{
    return threadId && systemCallOfThread(threadId) == SYS_futex;
}

/* Whether every thread of the list has reached blocked(threadId), the list complete. */
inline bool allBlocked(const std::vector<pid_t>& threadIds, const std::function<bool(pid_t)>& blocked)
{
    for (const pid_t id : threadIds)
        if (!id || !blocked(id))
            return false;
    return true;
}

} // namespace suite_testing

#endif

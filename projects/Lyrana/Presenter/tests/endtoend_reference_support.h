/* Loopback pieces of the end-to-end reference test: a relay between the application and one
 * projector that resets the connection and refuses new ones for a while, as a network that drops
 * a projector does, and a web server of one page. Each runs on a thread of its own, so that it
 * passes bytes whatever the window thread waits for, and ends with its owner. */
#ifndef PRESENTER_TESTS_ENDTOEND_REFERENCE_SUPPORT_H
#define PRESENTER_TESTS_ENDTOEND_REFERENCE_SUPPORT_H

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace presentertest {

namespace loopback {

inline sockaddr_in address(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A socket listening on a free loopback port, and that port; -1 and 0 when none could be had.
inline std::pair<int, uint16_t> listenOnFreePort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound = address(0);
    socklen_t length = sizeof bound;
    if (socket < 0 || ::bind(socket, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0
        || ::listen(socket, 16) != 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        if (socket >= 0)
            ::close(socket);
        return {-1, 0};
    }
    return {socket, ntohs(bound.sin_port)};
}

// A peer that stops taking bytes for this long ends its connection, so that no thread here
// waits for ever.
inline void limitWaits(int socket)
{
    const timeval limit{10, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

// Closes the socket with a reset (no orderly end): the peer's next read or write fails.
inline void reset(int socket)
{
    const linger now{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(socket);
}

inline bool sendAll(int socket, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

} // namespace loopback

/* Passes every connection made to its loopback port on to the upstream port, byte for byte, and
 * counts them. Cut, it resets every connection through it (both ends get the reset) and resets
 * each new one at once, until it lets them through again. */
class ResettingRelay {
public:
    explicit ResettingRelay(uint16_t upstreamPort) : m_upstreamPort(upstreamPort)
    {
        std::tie(m_listener, m_port) = loopback::listenOnFreePort();
        if (m_listener < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
            m_port = 0;
            return;
        }
        m_thread = std::thread([this] { run(); });
    }
    ~ResettingRelay()
    {
        if (m_thread.joinable()) {
            command('e');
            m_thread.join();
        }
        for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    ResettingRelay(const ResettingRelay&) = delete;
    ResettingRelay& operator=(const ResettingRelay&) = delete;

    // 0 when the relay could not listen.
    uint16_t port() const noexcept { return m_port; }
    // Each returns once the relay has done it.
    void cut() { command('c'); }
    void letThrough() { command('l'); }
    // The connections it has passed on so far.
    uint64_t connections() const noexcept { return m_connections; }

private:
    struct Pair {
        int near; // the application's end
        int far;  // the projector's end
    };

    void command(char what)
    {
        std::unique_lock lock(m_mutex);
        const uint64_t asked = ++m_asked;
        if (::write(m_wake[1], &what, 1) != 1)
            return;
        m_answered.wait(lock, [&] { return m_done >= asked; });
    }

    int connectUpstream() const
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in upstream = loopback::address(m_upstreamPort);
        if (socket >= 0 && ::connect(socket, reinterpret_cast<const sockaddr*>(&upstream), sizeof upstream) == 0) {
            loopback::limitWaits(socket);
            return socket;
        }
        if (socket >= 0)
            ::close(socket);
        return -1;
    }

    // Passes what one end has to the other; false when the connection is over.
    static bool pass(int from, int to)
    {
        char buffer[65536];
        const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
        return got > 0 && loopback::sendAll(to, buffer, size_t(got));
    }

    void run()
    {
        bool away = false;
        std::vector<Pair> pairs;
        const auto resetAll = [&] {
            for (const Pair& pair : pairs) {
                loopback::reset(pair.near);
                loopback::reset(pair.far);
            }
            pairs.clear();
        };
        for (;;) {
            std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            for (const Pair& pair : pairs) {
                fds.push_back({pair.near, POLLIN, 0});
                fds.push_back({pair.far, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                resetAll();
                return;
            }
            if (fds[0].revents & POLLIN) {
                char what = 0;
                if (::read(m_wake[0], &what, 1) != 1)
                    what = 'e';
                if (what != 'l')
                    resetAll();
                away = what == 'c';
                {
                    std::lock_guard lock(m_mutex);
                    ++m_done;
                }
                m_answered.notify_all();
                if (what == 'e')
                    return;
                continue;
            }
            std::vector<Pair> kept;
            for (size_t i = 0; i < pairs.size(); ++i) {
                const short nearEvents = fds[2 + 2 * i].revents, farEvents = fds[3 + 2 * i].revents;
                const bool open = (!nearEvents || pass(pairs[i].near, pairs[i].far))
                                  && (!farEvents || pass(pairs[i].far, pairs[i].near));
                if (open) {
                    kept.push_back(pairs[i]);
                } else {
                    // One end went (or reset): the other learns it the same way.
                    loopback::reset(pairs[i].near);
                    loopback::reset(pairs[i].far);
                }
            }
            pairs = std::move(kept);
            if (fds[1].revents & POLLIN) {
                const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (accepted >= 0) {
                    loopback::limitWaits(accepted);
                    const int far = away ? -1 : connectUpstream();
                    if (far < 0)
                        loopback::reset(accepted);
                    else
                        pairs.push_back({accepted, far});
                    m_connections += far < 0 ? 0 : 1;
                }
            }
        }
    }

    const uint16_t m_upstreamPort;
    int m_listener = -1;
    uint16_t m_port = 0;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    uint64_t m_asked = 0;
    uint64_t m_done = 0;
    std::atomic<uint64_t> m_connections{0};
};

/* Answers GET / on its loopback port with one HTML page, anything else with 404; one request a
 * connection. */
class PageServer {
public:
    explicit PageServer(std::string page) : m_page(std::move(page))
    {
        std::tie(m_listener, m_port) = loopback::listenOnFreePort();
        if (m_listener < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
            m_port = 0;
            return;
        }
        m_thread = std::thread([this] { run(); });
    }
    ~PageServer()
    {
        if (m_thread.joinable()) {
            const char end = 'e';
            if (::write(m_wake[1], &end, 1) == 1)
                m_thread.join();
            else
                m_thread.detach();
        }
        for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // 0 when the server could not listen.
    uint16_t port() const noexcept { return m_port; }

private:
    void run()
    {
        for (;;) {
            pollfd fds[] = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[0].revents)
                return;
            if (fds[1].revents & POLLIN) {
                const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (accepted >= 0) {
                    loopback::limitWaits(accepted);
                    answer(accepted);
                    ::close(accepted);
                }
            }
        }
    }

    void answer(int socket) const
    {
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, size_t(got));
        }
        const bool root = request.starts_with("GET / ") || request.starts_with("GET /?");
        const std::string body = root ? m_page : std::string("not here");
        const std::string reply = std::string(root ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                                  + "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                                  + "Content-Length: " + std::to_string(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body;
        loopback::sendAll(socket, reply.data(), reply.size());
        ::shutdown(socket, SHUT_WR);
    }

    const std::string m_page;
    int m_listener = -1;
    uint16_t m_port = 0;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace presentertest

#endif

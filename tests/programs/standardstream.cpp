// A pipe or socket given to a program as a standard stream, left unread by the test.
#include "standardstream.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace programs_testing {

StandardStream::StandardStream(StreamState state, int target) : m_state(state), m_target(target)
{
    const bool made = state == StreamState::fullSocket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_ends) == 0
                                                       : ::pipe2(m_ends, O_CLOEXEC) == 0;
    if (!made)
        m_ends[0] = m_ends[1] = -1;
}

StandardStream::~StandardStream()
{
    for (const int fd : m_ends) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::function<void()> StandardStream::childSetUp() const
{
    return [fd = m_ends[1], target = m_target] {
        if (::dup2(fd, target) != target)
            ::_exit(127);
    };
}

bool StandardStream::make()
{
    const char block[4096] = {};
    bool made = true;
    if (m_state == StreamState::readerGone) {
        ::close(m_ends[0]);
        m_ends[0] = -1;
    } else if (m_state == StreamState::fullSocket) {
        while (::send(m_ends[1], block, sizeof block, MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
        }
        made = errno == EAGAIN;
    } else {
        // A pipe has no such write: a description of its own, opened anew on the pipe.
        const std::string path = "/proc/self/fd/" + std::to_string(m_ends[0]);
        const int filler = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        while (filler >= 0 && ::write(filler, block, sizeof block) > 0) {
        }
        made = filler >= 0 && errno == EAGAIN;
        if (filler >= 0)
            ::close(filler);
    }
    return made;
}

} // namespace programs_testing

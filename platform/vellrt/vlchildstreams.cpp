// A child's standard streams: /dev/null, or a pipe that a reader thread of this process empties
// into its standard error line by line.
#include "vlchildstreams.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <string>
#include <vector>

namespace vell {

namespace {

// A longer line is forwarded in pieces of this size, so a child that never ends a line cannot
// make the reader keep what it wrote.
constexpr size_t kMaxLineBytes = 4096;

// A new descriptor of the same file, at 3 or more and close-on-exec, in place of fd: a child's
// streams are put at 0, 1 and 2 in order, and none of them may be one of those already.
int aboveStandardStreams(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

int openNull(int access)
{
    return aboveStandardStreams(::open("/dev/null", access | O_CLOEXEC));
}

// One child's pipe, read by the forwarder thread.
struct Source {
    int fd = -1;
    std::string name;
    std::string partial; // the line begun and not yet ended
};

class Forwarder {
public:
    // The writing end of a new pipe that the thread reads; -1 (errno set) when there is none.
    int open(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_ended) {
            errno = EPIPE;
            return -1;
        }
        if (m_thread.joinable() && m_pid != ::getpid())
            forgetParentsThread();
        if (!m_thread.joinable() && !startThread())
            return -1;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return -1;
        // The reader takes what is there and goes back to its poll: it never waits on one pipe.
        ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        m_added.push_back(Source{ends[0], name, {}});
        wake();
        return aboveStandardStreams(ends[1]);
    }

    void end()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_ended)
                return;
            m_ended = true;
            if (m_thread.joinable() && m_pid != ::getpid())
                forgetParentsThread();
            if (!m_thread.joinable())
                return;
            wake();
        }
        m_thread.join();
        ::close(m_wake);
        m_wake = -1;
    }

private:
    bool startThread()
    {
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake < 0)
            return false;
        m_pid = ::getpid();
        m_thread = std::thread([this] { run(); });
        return true;
    }

    // In a process forked from the one that started the thread: the thread is not here, and the
    // wake-up descriptor and the pipes not yet taken are the parent's. This process starts its
    // own thread.
    void forgetParentsThread()
    {
        new (&m_thread) std::thread(); // no join or destructor for a thread of another process
        ::close(m_wake);
        m_wake = -1;
        for (const Source& added : m_added)
            ::close(added.fd);
        m_added.clear();
    }

    void wake()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }

    void run()
    {
        ::pthread_setname_np(::pthread_self(), "child output");
        std::vector<Source> sources;
        bool ending = false;
        while (!ending) {
            std::vector<pollfd> polled{{m_wake, POLLIN, 0}};
            for (const Source& source : sources)
                polled.push_back({source.fd, POLLIN, 0});
            if (::poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR)
                break;
            if (polled[0].revents) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
                std::lock_guard<std::mutex> lock(m_mutex);
                for (Source& added : m_added)
                    sources.push_back(std::move(added));
                m_added.clear();
                ending = m_ended;
            }
            for (size_t i = 1; i < polled.size(); ++i) {
                if (polled[i].revents && !drain(sources[i - 1]))
                    close(sources[i - 1]);
            }
            std::erase_if(sources, [](const Source& source) { return source.fd < 0; });
        }
        // What the children wrote before the end still goes out.
        for (Source& source : sources) {
            drain(source);
            close(source);
        }
    }

    // Reads what the pipe holds now; false once every writer has closed it.
    bool drain(Source& source)
    {
        char buffer[16384];
        for (;;) {
            const ssize_t count = ::read(source.fd, buffer, sizeof buffer);
            if (count > 0)
                forward(source, buffer, size_t(count));
            else if (count < 0 && errno == EINTR)
                continue;
            else
                return count < 0 && errno == EAGAIN;
        }
    }

    void forward(Source& source, const char* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\n') {
                emit(source);
            } else {
                source.partial += data[i];
                if (source.partial.size() >= kMaxLineBytes)
                    emit(source);
            }
        }
    }

    void close(Source& source)
    {
        if (!source.partial.empty())
            emit(source);
        ::close(source.fd);
        source.fd = -1;
    }

    // One line to this process's standard error, whole in one write of the stream.
    static void emit(Source& source)
    {
        std::string& line = source.partial;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string text = source.name + ": " + line + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
        line.clear();
    }

    std::mutex m_mutex;
    std::vector<Source> m_added; // handed to the thread, which takes them on its next turn
    std::thread m_thread;
    pid_t m_pid = 0; // the process that started the thread
    int m_wake = -1;
    bool m_ended = false;
};

// Lives until the process ends: a thread that still runs then is ended with it.
Forwarder& forwarder()
{
    static Forwarder* const instance = new Forwarder;
    return *instance;
}

} // namespace

ChildStreams::ChildStreams(ChildOutput output, const std::string& name)
{
    m_fds[0] = openNull(O_RDONLY);
    // After the forwarding ended, the program is ending: its children's output goes nowhere.
    m_fds[1] = output == ChildOutput::log ? forwarder().open(name) : -1;
    if (m_fds[1] < 0)
        m_fds[1] = openNull(O_WRONLY);
    // Both on one pipe, in the order the child wrote them, as on a terminal.
    m_fds[2] = m_fds[1] < 0 ? -1 : ::fcntl(m_fds[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
}

ChildStreams::~ChildStreams()
{
    for (const int fd : m_fds) {
        if (fd >= 0)
            ::close(fd);
    }
}

void endChildOutputForwarding()
{
    forwarder().end();
}

} // namespace vell

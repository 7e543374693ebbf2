/* Files that are slow to read, made for real, and a watch on the window thread.
 *
 * SlowFile is a named pipe that nobody writes for a while, as a file on a drive that takes
 * long to answer: whoever opens it for reading waits. After releaseAfterMs, every reader that
 * has it open gets bytes (empty: at once the end of the file) and the end of the file.
 *
 * LeasedFile is a regular file that takes long to open, as one on a slow network drive: a
 * process of its own holds a write lease on it (fcntl F_SETLEASE), so that the kernel holds
 * every open for reading until the lease goes, after releaseAfterMs (an open that must not wait,
 * O_NONBLOCK, fails instead).
 *
 * WindowAnswers is a timer on the window thread that fires every 10 ms: the longest it waited
 * between two ticks is how long the window did not answer. */
#ifndef PRESENTER_TESTS_SLOWFILES_H
#define PRESENTER_TESTS_SLOWFILES_H

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace presentertest {

// A timer that fires on the window thread, more often than any paint takes, far less often than
// the margin the tests allow (seconds): only a window thread that waits for a file misses it.
inline constexpr qint64 kWindowBlockedAtMostMs = 3000;
// Longer than that margin: a read of the file on the window thread shows as a gap past it.
inline constexpr int kSlowFileMs = 7000;

class SlowFile {
public:
    SlowFile(std::string path, int releaseAfterMs, std::string bytes = std::string())
        : m_path(std::move(path)), m_bytes(std::move(bytes))
    {
        m_valid = ::mkfifo(m_path.c_str(), 0600) == 0;
        if (m_valid)
            m_releaser = std::thread([this, releaseAfterMs] { release(releaseAfterMs); });
    }
    ~SlowFile()
    {
        m_stop = true;
        if (m_releaser.joinable())
            m_releaser.join();
    }
    SlowFile(const SlowFile&) = delete;
    SlowFile& operator=(const SlowFile&) = delete;

    bool valid() const noexcept { return m_valid; }
    const std::string& path() const noexcept { return m_path; }
    // How many readers were given the file's end so far.
    int released() const noexcept { return m_released.load(); }

private:
    void release(int afterMs)
    {
        const auto start = std::chrono::steady_clock::now();
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(afterMs))
                continue;
            // Opens only while somebody reads: nothing waits here.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            size_t written = 0;
            while (written < m_bytes.size() && !m_stop) {
                const ssize_t n = ::write(fd, m_bytes.data() + written, m_bytes.size() - written);
                if (n > 0)
                    written += size_t(n);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::close(fd);
            ++m_released;
        }
    }

    std::string m_path;
    std::string m_bytes;
    bool m_valid = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_released{0};
    std::thread m_releaser;
};

class LeasedFile {
public:
    // path must exist, written by this process's user, and be open nowhere else.
    LeasedFile(const std::string& path, int releaseAfterMs)
    {
        int held[2];
        if (::pipe2(held, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            // Only calls that are safe in the child of a threaded process.
            ::signal(SIGIO, SIG_IGN); // the lease is kept when an open asks it to go
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            const char ok = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 1 : 0;
            (void)!::write(held[1], &ok, 1);
            const timespec wait{releaseAfterMs / 1000, long(releaseAfterMs % 1000) * 1000000L};
            ::nanosleep(&wait, nullptr);
            ::_exit(0); // the lease goes with the process
        }
        ::close(held[1]);
        char ok = 0;
        m_valid = m_child > 0 && ::read(held[0], &ok, 1) == 1 && ok == 1;
        ::close(held[0]);
    }
    ~LeasedFile()
    {
        if (m_child <= 0)
            return;
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    LeasedFile(const LeasedFile&) = delete;
    LeasedFile& operator=(const LeasedFile&) = delete;

    // Whether the lease is held (the file system may not take leases).
    bool valid() const noexcept { return m_valid; }

private:
    pid_t m_child = -1;
    bool m_valid = false;
};

class WindowAnswers {
public:
    WindowAnswers()
    {
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
        m_ticks.setInterval(10);
        m_clock.start();
        m_ticks.start();
    }
    // The longest the window thread did not answer, until now.
    qint64 longestGapMs()
    {
        tick();
        return m_longest;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QElapsedTimer m_clock;
    QTimer m_ticks;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace presentertest

#endif

/* EditLockHolder: a song editor in another process, as the editor's lock beside its song shows it
 * (Cantica/songeditlock.h): a child process that writes the lock and holds it until it is
 * ended, killed as an editor that crashed, so its lock stays behind, stale. For the tests of
 * whatever reads that lock. Main thread of a test. */
#ifndef CANTICA_TESTS_EDITLOCKHOLDER_H
#define CANTICA_TESTS_EDITLOCKHOLDER_H

#include <Cantica/songeditlock.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlholder.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cantica_testing {

class EditLockHolder {
public:
    // Starts the holder and waits (for minutes at most) until its lock is there.
    explicit EditLockHolder(const vell::VLString& songPath)
    {
        const vell::VLString lock = cantica::SongEditLock::lockPathOf(songPath);
        m_pid = ::fork();
        if (m_pid == 0) {
            if (vell::VLHolder::current().writeExclusive(lock) == VL_STATUS_SUCCESS)
                ::pause();
            ::_exit(1);
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (m_pid > 0 && !vell::VLFileInfo::exists(lock) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_holding = m_pid > 0 && vell::VLFileInfo::exists(lock);
    }
    ~EditLockHolder() { end(); }
    EditLockHolder(const EditLockHolder&) = delete;
    EditLockHolder& operator=(const EditLockHolder&) = delete;

    // Whether the lock is there and its holder runs.
    bool holding() const noexcept { return m_holding; }
    // Kills the holder, whose lock stays.
    void end()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        m_holding = false;
    }

private:
    pid_t m_pid = -1;
    bool m_holding = false;
};

} // namespace cantica_testing

#endif

/* A home of its own for one test program: HOME, the XDG folders and the settings registry all
 * point into a new temporary folder, so a test neither reads nor changes what the person running
 * it keeps (Qt's file dialog history, fonts' caches, the suite's settings), and no run sees what
 * an earlier one left. Programs the tests start inherit it. Main thread, before anything reads
 * the environment.
 * Sockets are made in a short folder of the home's own under /tmp (the runtime folder, where the
 * programs' hand-over sockets and the address where no session bus listens are, is inside it):
 * a socket's path holds at most 107 bytes, and the temporary folder may have a path of any
 * length. */
#ifndef TESTMAIN_TESTHOME_H
#define TESTMAIN_TESTHOME_H

#include <string>

namespace suite_testing {

class TemporaryHome {
public:
    // Adopts the temporary home this process was started in (its environment names it), else
    // makes one and points the environment at it. Aborts when it cannot.
    TemporaryHome();
    // Removes the folder and everything in it when this process made it.
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    // Libraries read settings while they load, before main runs: when the home was made just
    // now, starts the program again (same process, same arguments) so that those reads find it
    // too. Returns only when it was in place already, or when the new start failed.
    void restartInside(char** argv) const;

    const std::string& root() const noexcept { return m_root; }

private:
    std::string m_root;
    std::string m_sockets;
    bool m_madeNow = false;
};

// The short folder for the sockets of the test program's home (see TemporaryHome); a test that
// needs a runtime folder of its own makes it inside.
std::string socketFolder();

} // namespace suite_testing

#endif

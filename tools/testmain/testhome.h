/* A home of its own for one test program: HOME, the XDG folders and the settings registry all
 * point into a new temporary folder, so a test neither reads nor changes what the person running
 * it keeps (Qt's file dialog history, fonts' caches, the suite's settings), and no run sees what
 * an earlier one left. Programs the tests start inherit it. Main thread, before anything reads
 * the environment. */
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
    bool m_madeNow = false;
};

} // namespace suite_testing

#endif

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
    TemporaryHome();  // makes the folders and points the environment at them; aborts when it cannot
    ~TemporaryHome(); // removes the folder and everything in it
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::string& root() const noexcept { return m_root; }

private:
    std::string m_root;
};

} // namespace suite_testing

#endif

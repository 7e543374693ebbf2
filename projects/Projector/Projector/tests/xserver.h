/* An X server of a test's own (Xvfb, on the first free display number, which it reports
 * itself), and what a window manager would send to a program's windows. */
#ifndef PROJECTOR_TESTS_XSERVER_H
#define PROJECTOR_TESTS_XSERVER_H

#include <string>
#include <sys/types.h>

namespace projectortest {

class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // Ends the server.
    ~XServer();

    // False when Xvfb is not installed or did not report a display within a minute.
    bool start();
    // ":n".
    const std::string& display() const noexcept { return m_display; }

    /* Sends WM_DELETE_WINDOW, as a window manager does for its close button, to every shown
     * top-level window of the process pid that takes it. The number of windows it went to
     * (-1 when the server cannot be reached). */
    int closeWindowsOf(pid_t pid) const;

private:
    pid_t m_pid = 0;
    std::string m_display;
};

} // namespace projectortest

#endif

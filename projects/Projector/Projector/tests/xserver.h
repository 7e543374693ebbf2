/* An X server of a test's own (Xvfb, on the first free display number, which it reports
 * itself), with one screen or with several monitors side by side on it, as a desktop with a
 * projector beside the laptop's panel has; what a window manager would send to a program's
 * windows, and where those windows are. */
#ifndef PROJECTOR_TESTS_XSERVER_H
#define PROJECTOR_TESTS_XSERVER_H

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace projectortest {

// A rectangle in the root window's coordinates.
struct XArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const XArea&) const = default;
};

class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // Ends the server.
    ~XServer();

    // False when Xvfb is not installed or did not report a display within a minute.
    bool start();
    /* One screen as large as the monitors' bounds, cut into the monitors (RandR monitors,
     * which the toolkit lists as its screens, the first as the primary one). False as start(),
     * or when xrandr could not set the monitors. */
    bool start(const std::vector<XArea>& monitors);
    // As start(), on a server without the GLX extension, as an X server without OpenGL is.
    bool startWithoutGlx();
    // ":n".
    const std::string& display() const noexcept { return m_display; }

    /* Sends WM_DELETE_WINDOW, as a window manager does for its close button, to every shown
     * top-level window of the process pid that takes it. The number of windows it went to
     * (-1 when the server cannot be reached). */
    int closeWindowsOf(pid_t pid) const;

    /* The shown top-level windows of the process pid, in the stacking order from the bottom
     * (the last is on top). Empty when the server cannot be reached. */
    std::vector<XArea> shownWindowsOf(pid_t pid) const;

    // The colour (0xRRGGBB) shown on the screen at x, y of the root window, as a viewer of the
    // screen sees it; nothing when the server cannot be reached.
    std::optional<uint32_t> colourAt(int x, int y) const;

private:
    bool startServer(const XArea& screen, bool glx = true);
    bool setMonitors(const std::vector<XArea>& monitors) const;

    pid_t m_pid = 0;
    std::string m_display;
};

/* For its scope, the environment that the programs a test starts on server inherit (and this
 * process's own toolkit, when made inside it): the display, the X11 platform, and sanitizer
 * options without strict string checks. The X keyboard library hands strndup a buffer without a
 * terminator, which strict string checks report although strndup stops at its length. What most
 * tests look at is windows: they run without a GL driver (Gl::None), which spares each program
 * the driver's start-up; Gl::Driver leaves GL on, as a desktop has it (Xvfb's GLX draws with
 * Mesa's software renderer). The former values come back at the end. */
class XClientScope {
public:
    enum class Gl { None, Driver };
    explicit XClientScope(const XServer& server, Gl gl = Gl::None);
    ~XClientScope();
    XClientScope(const XClientScope&) = delete;
    XClientScope& operator=(const XClientScope&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace projectortest

#endif

// Xvfb started with -displayfd, its monitors set by xrandr, and the window manager's close and
// the windows' places over xcb.
#include "xserver.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs a private Xvfb for tests and looks at it from outside, as a window manager or a viewer
// would. A start method spawns the server, learns its display number through a pipe and, when
// monitors are given, has xrandr lay them out. The queries need that display number, so they come
// after a successful start; each opens its own short connection and walks the root's direct
// children, matching windows to a process by _NET_WM_PID. XClientScope points the environment at
// the server for clients started while it lives, and puts the old values back at its end.
extern char** environ;

namespace projectortest {

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// xcb hands out replies from malloc, so they go back through free, not delete.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// The second argument of the request, 0, makes the server create a name it does not know yet, so
// XCB_ATOM_NONE comes back only when the request itself failed.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property.
std::vector<uint32_t> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 64), nullptr),
        &std::free);
    // A window that has gone gives no reply, and a property that is not set has format 0; both end
    // as an empty list, which callers take as "no match".
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, hence the division by 4. The request asks for at most 64 values, so
    // a longer property is cut there.
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// Viewable means that the window and all its ancestors are mapped, not that nothing covers it.
bool isShown(xcb_connection_t* connection, xcb_window_t window)
{
    ReplyPtr<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

XServer::~XServer()
{
    // A pid of 0 means that nothing was started; kill with 0 would signal the test's own process
    // group. The wait reaps the child, so the server has ended when the destructor returns.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool XServer::start() { return startServer(XArea{0, 0, 1280, 1024}); }

bool XServer::startWithoutGlx() { return startServer(XArea{0, 0, 1280, 1024}, false); }

bool XServer::start(const std::vector<XArea>& monitors)
{
    // The screen must hold the furthest right and bottom edges: 1280x1024 at 0,0 beside 800x600 at
    // 1280,0 needs 2080x1024.
    XArea bounds;
    for (const XArea& monitor : monitors) {
        bounds.width = std::max(bounds.width, monitor.x + monitor.width);
        bounds.height = std::max(bounds.height, monitor.y + monitor.height);
    }
    return startServer(bounds) && setMonitors(monitors);
}

bool XServer::startServer(const XArea& screen, bool glx)
{
    const char* program = "/usr/bin/Xvfb";
    // A machine without Xvfb gets a plain false here, before a pipe or process exists.
    if (::access(program, X_OK) != 0)
        return false;
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    // The child gets the pipe's write end as descriptor 3, the number given to -displayfd below,
    // and its own output is thrown away.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // -r: no key auto-repeat, as every X server of the tests runs. -noreset: the server keeps
    // its monitors when the client that set them has gone, which would otherwise reset it.
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24";
    std::vector<const char*> argv = {program, "-displayfd", "3", "-screen", "0", size.c_str(), "-r", "-noreset",
                                     "-nolisten", "tcp"};
    if (!glx)
        argv.insert(argv.end(), {"-extension", "GLX"});
    // posix_spawn reads the list up to a null pointer, so this comes after the optional GLX
    // arguments.
    argv.push_back(nullptr);
    const bool spawned =
        ::posix_spawn(&m_pid, program, &actions, nullptr, const_cast<char**>(argv.data()), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (!spawned) {
        // The pid is not defined after a failed spawn; zero keeps the destructor from signalling
        // some other process.
        m_pid = 0;
        ::close(fds[0]);
        return false;
    }
    // The server writes its display number and a line feed once it accepts clients.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        pollfd fd{fds[0], POLLIN, 0};
        // Waiting in steps of 100 ms lets the loop notice the deadline even when the server stays
        // silent.
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        char c = 0;
        // The parent has closed its own write end, so a server that dies early gives end of file
        // here instead of a wait for the full 60 seconds.
        if (::read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    // The server may still be running at this point; m_pid is kept, so the destructor ends it.
    if (number.empty())
        return false;
    // The digits 9 and 9 before the line feed give ":99".
    m_display = ":" + number;
    return true;
}

bool XServer::setMonitors(const std::vector<XArea>& monitors) const
{
    for (size_t i = 0; i < monitors.size(); ++i) {
        // The sizes in millimetres are whole numbers, rounded down: 800x600 at 1280,0 becomes
        // 800/211x600/158+1280+0, since 800 * 254 / 960 is 211.
        const XArea& m = monitors[i];
        // WIDTH/MM x HEIGHT/MM + X + Y, at 96 dots per inch. The first monitor takes the
        // server's one output ("screen"), so no monitor of its own is made for the whole screen.
        const std::string geometry = std::to_string(m.width) + "/" + std::to_string(m.width * 254 / 960) + "x" +
                                     std::to_string(m.height) + "/" + std::to_string(m.height * 254 / 960) + "+" +
                                     std::to_string(m.x) + "+" + std::to_string(m.y);
        const std::string name = "MONITOR" + std::to_string(i + 1);
        const char* argv[] = {"xrandr", "-d", m_display.c_str(), "--setmonitor", name.c_str(), geometry.c_str(),
                              i == 0 ? "screen" : "none", nullptr};
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const bool spawned =
            ::posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) == 0;
        ::posix_spawn_file_actions_destroy(&actions);
        if (!spawned)
            return false;
        int status = 0;
        // Each xrandr is waited for before the next starts, so the monitors are made in list
        // order. The first failure stops the loop and leaves the monitors already made.
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
    }
    return true;
}

// Asks the windows to close as a window manager does, leaving the decision to the client. Returns
// the number of requests sent, 0 when no window matched, or -1 when the server could not be
// reached or its tree not read; it does not wait for a window to close.
int XServer::closeWindowsOf(pid_t pid) const
{
    Connection connection(xcb_connect(m_display.c_str(), nullptr), &xcb_disconnect);
    // xcb_connect returns a connection object even when it fails, so the error check is the one
    // that counts.
    if (!connection || xcb_connection_has_error(connection.get()))
        return -1;
    xcb_connection_t* c = connection.get();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t processId = atom(c, "_NET_WM_PID");
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return -1;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    int sent = 0;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t window = children[i];
        const std::vector<uint32_t> owner = property(c, window, processId, XCB_ATOM_CARDINAL);
        // Windows without a process id, of another process or not mapped are passed over, so a
        // client's hidden helper windows get no request.
        if (owner.empty() || owner.front() != uint32_t(pid) || !isShown(c, window))
            continue;
        const std::vector<uint32_t> taken = property(c, window, protocols, XCB_ATOM_ATOM);
        bool takesDelete = false;
        for (uint32_t value : taken)
            takesDelete = takesDelete || value == deleteWindow;
        // A client that does not list WM_DELETE_WINDOW has not agreed to handle the message.
        if (!takesDelete)
            continue;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        ++sent;
    }
    // Events sit in the connection's buffer until flushed, and the connection closes on return.
    xcb_flush(c);
    return sent;
}

// An empty list stands both for no shown window and for a server that could not be asked.
std::vector<XArea> XServer::shownWindowsOf(pid_t pid) const
{
    Connection connection(xcb_connect(m_display.c_str(), nullptr), &xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get()))
        return {};
    xcb_connection_t* c = connection.get();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t processId = atom(c, "_NET_WM_PID");
    ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return {};
    std::vector<XArea> areas;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t window = children[i];
        const std::vector<uint32_t> owner = property(c, window, processId, XCB_ATOM_CARDINAL);
        if (owner.empty() || owner.front() != uint32_t(pid) || !isShown(c, window))
            continue;
        ReplyPtr<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
        // The geometry's own position is relative to the parent; translating the window's 0,0
        // gives its inner corner on the root, to match a width and height without border.
        ReplyPtr<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr), &std::free);
        // The window may go away between the requests, so it is listed only when both replies
        // came.
        if (geometry && origin)
            areas.push_back(XArea{origin->dst_x, origin->dst_y, geometry->width, geometry->height});
    }
    return areas;
}

// Reads one pixel of the root, with the windows over it. A point outside the screen is an error to
// the server and gives no value.
std::optional<uint32_t> XServer::colourAt(int x, int y) const
{
    Connection connection(xcb_connect(m_display.c_str(), nullptr), &xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get()))
        return std::nullopt;
    xcb_connection_t* c = connection.get();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    ReplyPtr<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), 1, 1, ~0u),
                            nullptr),
        &std::free);
    // Xvfb's screen is 24 bits deep in 32-bit pixels, blue first.
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return std::nullopt;
    const uint8_t* pixel = xcb_get_image_data(image.get());
    // The result is 0xRRGGBB: the bytes 00, 80, FF become 0xFF8000.
    return uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
}

XClientScope::XClientScope(const XServer& server, Gl gl)
{
    // An empty optional means that the variable is to be absent, not set to an empty text; thus a
    // GL setting from outside does not reach the clients unless Gl::None asks for "none".
    const std::pair<const char*, std::optional<std::string>> values[] = {
        {"DISPLAY", server.display()},
        {"QT_QPA_PLATFORM", "xcb"},
        {"QT_XCB_GL_INTEGRATION", gl == Gl::None ? std::optional<std::string>("none") : std::nullopt},
        {"ASAN_OPTIONS", "detect_leaks=1:strict_string_checks=0:check_initialization_order=1"},
    };
    for (const auto& [name, value] : values) {
        const char* old = std::getenv(name);
        // The old value is copied before the change, because setenv may invalidate the pointer
        // getenv returned.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
}

XClientScope::~XClientScope()
{
    // A variable that was absent before is removed again rather than left empty.
    for (const auto& [name, value] : m_saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

} // namespace projectortest

// Xvfb started with -displayfd, and the window manager's close sent over xcb.
#include "xserver.h"

#include <xcb/xcb.h>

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

extern char** environ;

namespace projectortest {

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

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
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

bool isShown(xcb_connection_t* connection, xcb_window_t window)
{
    ReplyPtr<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

XServer::~XServer()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool XServer::start()
{
    const char* program = "/usr/bin/Xvfb";
    if (::access(program, X_OK) != 0)
        return false;
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // -r: no key auto-repeat, as every X server of the tests runs.
    const char* argv[] = {program, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-r", "-nolisten", "tcp", nullptr};
    const bool spawned = ::posix_spawn(&m_pid, program, &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (!spawned) {
        m_pid = 0;
        ::close(fds[0]);
        return false;
    }
    // The server writes its display number and a line feed once it accepts clients.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        pollfd fd{fds[0], POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty())
        return false;
    m_display = ":" + number;
    return true;
}

int XServer::closeWindowsOf(pid_t pid) const
{
    Connection connection(xcb_connect(m_display.c_str(), nullptr), &xcb_disconnect);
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
        if (owner.empty() || owner.front() != uint32_t(pid) || !isShown(c, window))
            continue;
        const std::vector<uint32_t> taken = property(c, window, protocols, XCB_ATOM_ATOM);
        bool takesDelete = false;
        for (uint32_t value : taken)
            takesDelete = takesDelete || value == deleteWindow;
        if (!takesDelete)
            continue;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        ++sent;
    }
    xcb_flush(c);
    return sent;
}

} // namespace projectortest

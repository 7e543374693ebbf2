/* A projector program of the build, started by a test or benchmark on a free loopback port,
 * offscreen, without advert, closing when its last client goes; with its own runtime folder
 * so that it never meets the desktop's projectors; and the projector programs that another
 * process started, found by their parent. Include in test and benchmark programs only. */
#ifndef PRESENTER_TESTS_PROJECTORPROCESS_H
#define PRESENTER_TESTS_PROJECTORPROCESS_H

#include <desktop/offscreenapp.h>
#include <desktop/testing/listeningport.h>
#include <desktop/testing/reservedports.h>
#include <vellrt/vlsocket.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace presentertest {

// A loopback port where nothing listened a moment ago, for a client that must find nobody
// there; 0 when none could be had. A port handed to a program to listen on is reserved
// (desktop::testing::ReservedPorts) until the program starts.
inline uint16_t freeLoopbackPort()
{
    return desktop::testing::ReservedPorts(1).first();
}

// Waits for the child to end; false (and killed by its own pid) when it outlives the limit.
// The wait status goes to status when given.
inline bool waitForChildExit(pid_t pid, std::chrono::seconds limit, int* status = nullptr)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int ended = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &ended, WNOHANG) == pid) {
            if (status)
                *status = ended;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &ended, 0);
    return false;
}

// Runs a program found on the PATH (no shell) with its output dropped; true when it ended with
// status 0 within the limit (else it is killed by its pid).
inline bool runQuietly(const std::vector<std::string>& arguments, std::chrono::seconds limit)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitForChildExit(pid, limit, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The processes whose parent is parent and whose program is named name.
inline std::vector<pid_t> childrenNamed(pid_t parent, const char* name)
{
    std::vector<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold blanks, so it is read up to the last ')'.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == name && rest.size() > 1 && rest[1].toInt() == parent)
            found.push_back(pid);
    }
    return found;
}

class ProjectorProcess {
public:
    static constexpr int kListenLimitMs = 60000;

    // runtimeDir: the program's XDG_RUNTIME_DIR (its instance registry); extraArguments follow
    // the program's own; environment: "NAME=value" entries that replace the inherited ones
    // (an X server's DISPLAY with QT_QPA_PLATFORM=xcb in place of offscreen, for example).
    explicit ProjectorProcess(const std::string& runtimeDir, std::vector<std::string> extraArguments = {},
                              std::vector<std::string> environment = {})
        : m_runtimeDir(runtimeDir), m_extraArguments(std::move(extraArguments)), m_environment(std::move(environment))
    {
        spawn();
    }
    // A program still running is killed.
    ~ProjectorProcess()
    {
        if (m_pid != 0)
            waitForChildExit(m_pid, std::chrono::seconds(0));
    }
    ProjectorProcess(const ProjectorProcess&) = delete;
    ProjectorProcess& operator=(const ProjectorProcess&) = delete;

    bool started() const { return m_pid != 0; }
    pid_t pid() const { return m_pid; }
    uint16_t port() const { return m_port; }
    // Runs the window thread until the program listens (read without connecting: a probe
    // would be a client whose going ends the program). The free port may be taken by another
    // process before the program listens on it; the program then ends, and is started again on
    // another port. So the port counts only once this program's own socket listens there.
    bool waitUntilListening()
    {
        for (int attempt = 0; attempt < kListenAttempts && m_pid != 0; ++attempt) {
            auto state = desktop::testing::PortsState::Waiting;
            bool ended = false;
            desktop::processEventsUntil(
                [&] {
                    ended = hasEnded();
                    state = ended ? state : desktop::testing::portsState(m_pid, {m_port});
                    return ended || state != desktop::testing::PortsState::Waiting;
                },
                kListenLimitMs);
            if (!ended && state == desktop::testing::PortsState::Listening)
                return true;
            if (!ended && state != desktop::testing::PortsState::Taken)
                return false;
            if (!ended)
                waitForChildExit(m_pid, std::chrono::seconds(0));
            spawn();
        }
        return false;
    }
    // Kills the program as a crash would (SIGKILL) and starts it again on the same port; the
    // caller waits until it listens.
    bool killAndRestart()
    {
        if (m_pid != 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        spawn(m_port);
        return m_pid != 0;
    }
    // True when the program ended by itself within the limit; its wait status goes to status
    // when given.
    bool waitForEnd(int* status = nullptr)
    {
        const bool ended = waitForChildExit(m_pid, std::chrono::seconds(120), status);
        m_pid = 0;
        return ended;
    }

private:
    static constexpr int kListenAttempts = 5;

    // On port, or on a free one when 0 (held until the program starts).
    void spawn(uint16_t port = 0)
    {
        m_pid = 0;
        desktop::testing::ReservedPorts reserved(port != 0 ? 0 : 1);
        m_port = port != 0 ? port : reserved.first();
        const std::string program = std::string(SUITE_BIN_DIR) + "/Projector";
        std::vector<std::string> words = {program, "--port", std::to_string(m_port), "--no-advertise",
                                          "--close-on-disconnect"};
        words.insert(words.end(), m_extraArguments.begin(), m_extraArguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + m_runtimeDir};
        const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
        const auto replaced = [&](const std::string& entry) {
            return std::any_of(m_environment.begin(), m_environment.end(),
                               [&](const std::string& own) { return nameOf(own) == nameOf(entry); });
        };
        std::erase_if(env, replaced);
        env.insert(env.end(), m_environment.begin(), m_environment.end());
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (!text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("XDG_RUNTIME_DIR=") && !replaced(text))
                env.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        reserved.release();
        if (m_port == 0 || ::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            m_pid = 0;
    }

    // The child has ended (and is reaped).
    bool hasEnded()
    {
        int status = 0;
        if (m_pid == 0 || ::waitpid(m_pid, &status, WNOHANG) != m_pid)
            return false;
        m_pid = 0;
        return true;
    }

    const std::string m_runtimeDir;
    const std::vector<std::string> m_extraArguments;
    const std::vector<std::string> m_environment;
    uint16_t m_port = 0;
    pid_t m_pid = 0;
};

} // namespace presentertest

#endif

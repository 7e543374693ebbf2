// The Reelcast program, run as a user runs it, ended by SIGHUP (its terminal or session closed)
// at several moments of its start: the Projector it started never outlives it, wherever its start
// had got to. The "Projector" beside a copy of the program is a script that runs the build's
// Projector on a port held free until the remote starts, and that can be held before it does, as
// a Projector slow to start on a loaded machine is.
#include "x11testing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(60);

// Polls condition until it holds or the limit passes; the limit guards against a hang only.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::seconds limit = kDeadline)
{
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

/* A copy of the Reelcast program in a folder of its own (it starts the "Projector" beside its
 * own executable), with the build's pictures, the Projector script and a private runtime folder
 * (so it finds no Projector but its own), run in a process group of its own: whatever it started
 * is in that group until it ends. */
class RemoteRun {
public:
    explicit RemoteRun(bool holdProjector)
    {
        const std::string folder = m_folder.path().toStdString();
        const std::string bin = SUITE_BIN_DIR;
        EXPECT_NE(m_projectorPort.first(), 0);
        std::error_code error;
        std::filesystem::copy_file(bin + "/Reelcast", folder + "/Reelcast", error);
        EXPECT_FALSE(error) << error.message();
        std::filesystem::create_directory_symlink(bin + "/resources", folder + "/resources", error);
        EXPECT_FALSE(error) << error.message();
        EXPECT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("run")));
        QFile::setPermissions(m_folder.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The script's process becomes the Projector (exec), so its id is the Projector's.
        m_pidFile = folder + "/projector.pid";
        m_hold = folder + "/hold";
        if (holdProjector) {
            EXPECT_EQ(::mkfifo(m_hold.c_str(), 0600), 0);
        }
        const std::string script = folder + "/Projector";
        std::ofstream(script) << "#!/bin/sh\necho $$ > '" << m_pidFile << ".new' && mv '" << m_pidFile << ".new' '"
                              << m_pidFile << "'\n"
                              << "if [ -p '" << m_hold << "' ]; then read go < '" << m_hold << "'; fi\n"
                              << "exec '" << bin << "/Projector' \"$@\" --port " << m_projectorPort.first() << "\n";
        EXPECT_EQ(::chmod(script.c_str(), 0755), 0);
    }
    ~RemoteRun()
    {
        // Whatever is left is ended, so that a failed case leaves nothing running.
        if (m_pid > 0) {
            ::kill(-m_pid, SIGKILL);
            if (!m_ended)
                ::waitpid(m_pid, nullptr, 0);
        }
        releaseProjector();
    }
    RemoteRun(const RemoteRun&) = delete;
    RemoteRun& operator=(const RemoteRun&) = delete;

    // Starts the remote, letting the Projector's port go for the Projector it starts.
    bool start()
    {
        const std::string folder = m_folder.path().toStdString();
        std::vector<std::string> variables{"XDG_RUNTIME_DIR=" + folder + "/run",
                                           // The copy finds the build's libraries.
                                           std::string("LD_LIBRARY_PATH=") + SUITE_BIN_DIR};
        for (char** variable = environ; *variable; ++variable) {
            const std::string text = *variable;
            if (text.rfind("XDG_RUNTIME_DIR=", 0) != 0 && text.rfind("LD_LIBRARY_PATH=", 0) != 0)
                variables.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = folder + "/Reelcast";
        char* argv[] = {program.data(), nullptr};
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        m_projectorPort.release();
        const int result = ::posix_spawn(&m_pid, program.c_str(), nullptr, &attributes, argv, envp.data());
        posix_spawnattr_destroy(&attributes);
        if (result != 0)
            m_pid = 0;
        return m_pid > 0;
    }

    void hangUp() const { ::kill(m_pid, SIGHUP); }

    // The remote's status once it has ended within the deadline.
    std::optional<int> waitForEnd()
    {
        int status = 0;
        if (!waitFor([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }))
            return std::nullopt;
        m_ended = true;
        return status;
    }

    // Whether nothing the remote started is left (its group is empty).
    bool waitForEmptyGroup() const
    {
        return waitFor([&] { return ::kill(-m_pid, 0) != 0 && errno == ESRCH; });
    }

    // The started script's (later the Projector's) process id once it has run.
    std::optional<pid_t> projectorPid() const
    {
        std::ifstream in(m_pidFile);
        long pid = 0;
        if (!(in >> pid) || pid <= 0)
            return std::nullopt;
        return pid_t(pid);
    }

    // Lets a held script go on to the Projector, when it still waits.
    void releaseProjector() const
    {
        const int fd = ::open(m_hold.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return; // not held, or nobody waits any more
        [[maybe_unused]] const ssize_t written = ::write(fd, "go\n", 3);
        ::close(fd);
    }

    // Registry entries left in the runtime folder (a Projector that ended by its own path
    // removes its own).
    int entriesLeft() const
    {
        int entries = 0;
        for (const auto& file : std::filesystem::directory_iterator(m_folder.path().toStdString() + "/run")) {
            std::ifstream in(file.path());
            std::string first;
            entries += std::getline(in, first) && first.rfind("port=", 0) == 0 ? 1 : 0;
        }
        return entries;
    }

private:
    QTemporaryDir m_folder;
    // The Projector's port, held until the remote starts: another test cannot take it first.
    desktop::testing::ReservedPorts m_projectorPort{1};
    std::string m_pidFile;
    std::string m_hold;
    pid_t m_pid = 0;
    bool m_ended = false;
};

enum class Moment {
    AtOnce,                  // right after the remote was started
    WhileTheProjectorStarts, // the Projector is started and held back: the remote waits for it
    OnceTheProjectorShows,   // the Projector's window is up
};

} // namespace

TEST(ReelcastOnX11, TheStartedProjectorEndsWithTheRemoteWhenEndedBySighup)
{
    const struct {
        const char* name;
        Moment moment;
    } cases[] = {
        {"at once", Moment::AtOnce},
        {"while the Projector starts", Moment::WhileTheProjectorStarts},
        {"once the Projector shows", Moment::OnceTheProjectorShows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteRun run(c.moment == Moment::WhileTheProjectorStarts);
        ASSERT_TRUE(run.start());
        if (c.moment == Moment::WhileTheProjectorStarts) {
            ASSERT_TRUE(waitFor([&] { return run.projectorPid().has_value(); })) << "no Projector was started";
        } else if (c.moment == Moment::OnceTheProjectorShows) {
            ASSERT_TRUE(waitFor([&] {
                const std::optional<pid_t> projector = run.projectorPid();
                return projector && !reelcastx11::xServer().shownWindowsOf(*projector).empty();
            })) << "the started Projector showed no window";
        }
        run.hangUp();
        const std::optional<int> status = run.waitForEnd();
        ASSERT_TRUE(status.has_value()) << "the remote did not end";
        // Only a signal before the remote has taken the stop signals ends it by the signal.
        const bool byItsExit = WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
        const bool byTheSignal = WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP;
        EXPECT_TRUE(byItsExit || (c.moment == Moment::AtOnce && byTheSignal)) << "status " << *status;
        // A Projector still held back would start now: it must be gone already.
        run.releaseProjector();
        EXPECT_TRUE(run.waitForEmptyGroup()) << "the started Projector outlived the remote";
        EXPECT_EQ(run.entriesLeft(), 0) << "the Projector left its registry entry";
    }
}

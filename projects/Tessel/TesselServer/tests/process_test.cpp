// The built TesselServer program in a child process: console mode stopped with SIGINT, and
// service mode stopped by the stop request, as systemd sees it.
#include <TesselBase/tesselprotocol.h>
#include <TesselBase/advertnotifyclient.h>

#include "tesseltestsupport.h"


#include <cerrno>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace tesseltest;

namespace {

// The program with its standard output on a pipe the test reads.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
    {
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        m_output = pipeFds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<std::string> env(extraEnv);
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
    }
    ~ChildProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_output);
    }

    // Reads output until pattern matches (first group returned) or the time is up (""). The
    // limits only keep a hang from holding the test: a sanitized program on a loaded machine
    // may take many seconds to start, and its leak check many to end.
    std::string waitForOutput(const std::regex& pattern, std::chrono::milliseconds limit = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::smatch match;
        while (!std::regex_search(m_text, match, pattern)) {
            if (std::chrono::steady_clock::now() > end || !readSome(100))
                return {};
        }
        return match.size() > 1 ? match[1].str() : match[0].str();
    }
    // Sends a signal and waits for the exit code (-1 on a crash or time-out).
    int waitForExit(std::chrono::milliseconds limit = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        for (;;) {
            readSome(10);
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid)
                break;
            if (std::chrono::steady_clock::now() > end)
                return -1;
        }
        m_pid = -1;
        while (readSome(10)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void signal(int number) { ::kill(m_pid, number); }
    const std::string& text() const { return m_text; }

private:
    bool readSome(int timeoutMs)
    {
        pollfd fd {m_output, POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) <= 0)
            return true; // nothing yet, pipe still open
        char buffer[4096];
        const ssize_t got = ::read(m_output, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        m_text.append(buffer, static_cast<size_t>(got));
        return true;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_text;
};

uint16_t portIn(const std::string& text) { return static_cast<uint16_t>(std::stoi(text)); }

// The child's folders all point into a temporary one through the environment, as every test
// run does, so its log lands there and never in a system folder (also when run as root).
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessel-procXXXXXX";
        m_dataDir = ::mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(m_dataDir); }
    std::vector<std::string> folderEnv() const
    {
        return {"XDG_DATA_HOME=" + m_dataDir + "/data", "XDG_CONFIG_HOME=" + m_dataDir + "/config",
                "XDG_STATE_HOME=" + m_dataDir + "/state", "XDG_CACHE_HOME=" + m_dataDir + "/cache"};
    }
    // The service's log file, wherever below the temporary folder it was made; "" if none.
    std::string logFile() const
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dataDir, error))
            if (entry.path().filename() == "TesselServer.log")
                return entry.path().string();
        return {};
    }

    const std::string m_program = std::string(SUITE_BIN_DIR) + "/TesselServer";
    std::string m_dataDir;
};

} // namespace

TEST_F(ProcessTest, ConsoleModeServesUntilInterrupted)
{
    ChildProcess child({m_program, "--test", "--advert-port", "0", "--request-port", "0",
                        "--notify-port", "0"}, folderEnv());
    const std::string advertPort = child.waitForOutput(std::regex("AdvertListener listening on port (\\d+)"));
    const std::string notifyPort = child.waitForOutput(std::regex("NotifyListener listening on port (\\d+)"));
    ASSERT_FALSE(advertPort.empty()) << child.text();
    ASSERT_FALSE(notifyPort.empty()) << child.text();

    AdvertNotifyClient watcher;
    ASSERT_TRUE(watcher.connect("127.0.0.1", portIn(notifyPort), 0));
    vell::VLMsg message;
    ASSERT_TRUE(announceUntilNotified(portIn(advertPort), makeAdvert("tcp:stage:13000", "Stage"),
                                      watcher, message)) << child.text();
    EXPECT_EQ(message.id(), 0x30000301u);

    child.signal(SIGINT);
    EXPECT_EQ(child.waitForExit(), 0) << child.text();
    EXPECT_NE(child.text().find("Shutting down..."), std::string::npos);
    EXPECT_NE(child.text().find("Orvanta Tessel Server stopped"), std::string::npos);
    // The stream ends with the service (an advert may have come twice: once in the initial
    // list, once as a notification).
    while (watcher.waitForNotification(message, 5000)) {
    }
    EXPECT_NE(watcher.status(), VL_STATUS_TIMEOUT);
    EXPECT_TRUE(std::filesystem::exists(logFile()));
}

TEST_F(ProcessTest, ServiceStoppedByRequestTellsSystemdAndExitsCleanly)
{
    // Stands in for systemd's notification socket.
    const std::string socketName = "tessel-notify-" + std::to_string(::getpid());
    const int notifyFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(notifyFd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, socketName.data(), socketName.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());
    ASSERT_EQ(::bind(notifyFd, reinterpret_cast<sockaddr*>(&address), length), 0);
    std::string notices;
    auto readNotices = [&](const char* wanted) {
        return waitUntil([&] {
            char buffer[512];
            const ssize_t got = ::recv(notifyFd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0)
                notices.append(buffer, static_cast<size_t>(got)).append("\n");
            return notices.find(wanted) != std::string::npos;
        }, 60s);
    };

    std::vector<std::string> env = folderEnv();
    env.push_back("NOTIFY_SOCKET=@" + socketName);
    ChildProcess child({m_program, "--advert-port", "0", "--request-port", "0", "--notify-port", "0"},
                       env);
    ASSERT_TRUE(readNotices("READY=1")) << notices;

    // In service mode the log goes to the file only.
    uint16_t requestPort = 0;
    ASSERT_TRUE(waitUntil([&] {
        std::ifstream log(logFile());
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        std::smatch match;
        static const std::regex pattern("ClientListener listening on port (\\d+)");
        if (!std::regex_search(text, match, pattern))
            return false;
        requestPort = portIn(match[1].str());
        return true;
    }, 60s));

    const vell::VLMsg reply = request(requestPort, 0x20000101);
    EXPECT_EQ(reply.getInt(1, -1), 0);
    EXPECT_EQ(child.waitForExit(), 0); // exit 0: not restarted as a crash
    EXPECT_TRUE(readNotices("STOPPING=1")) << notices;
    ::close(notifyFd);
}

TEST_F(ProcessTest, SigtermEndsTheServiceWhileConnectionsAreOpenAndTheConsoleGetsNoDetails)
{
    ChildProcess child({m_program, "--test", "--advert-port", "0", "--request-port", "0",
                        "--notify-port", "0"}, folderEnv());
    const std::string requestPort = child.waitForOutput(std::regex("ClientListener listening on port (\\d+)"));
    const std::string notifyPort = child.waitForOutput(std::regex("NotifyListener listening on port (\\d+)"));
    ASSERT_FALSE(requestPort.empty()) << child.text();
    ASSERT_FALSE(notifyPort.empty()) << child.text();

    // A watcher that reads, one that never does, and an idle request connection: none of them
    // may hold the service up.
    AdvertNotifyClient watcher;
    ASSERT_TRUE(watcher.connect("127.0.0.1", portIn(notifyPort), 0));
    vell::VLTcpSocket stalled;
    ASSERT_EQ(stalled.connect("127.0.0.1", portIn(notifyPort), 5000), VL_STATUS_SUCCESS);
    vell::VLTcpSocket idle;
    ASSERT_EQ(idle.connect("127.0.0.1", portIn(requestPort), 5000), VL_STATUS_SUCCESS);
    // The service checks its flags every 500 ms: a few rounds pass before the stop.
    ASSERT_FALSE(child.waitForOutput(std::regex("Orvanta Tessel Server running")).empty()) << child.text();

    // The stalled watcher never reads and the idle client never sends: a service that waited
    // for either on its way out would never end by itself. The limit only keeps a hang from
    // holding the test; how long a loaded machine takes to get there is not judged.
    child.signal(SIGTERM);
    EXPECT_EQ(child.waitForExit(), 0) << child.text();
    EXPECT_NE(child.text().find("Orvanta Tessel Server stopped"), std::string::npos);
    // The console gets notices and errors; the flag checks and other details only the file.
    EXPECT_EQ(child.text().find("DEBUG"), std::string::npos) << child.text();
    EXPECT_EQ(child.text().find("TRACE"), std::string::npos);
    std::ifstream log(logFile());
    const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logText.find("Checking service flags..."), std::string::npos);
}

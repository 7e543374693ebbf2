// The built program end to end, offscreen: texts set over the protocol and read back, then
// closed by 257; texts past the limits refused while every client is still served; a web page
// whose engine cannot start refused with the program staying up; and a program started for
// another's use that cannot listen ends with a failure instead of staying up where nothing
// can drive it.
#include "commandrun.h"

#include <Beamlink/beamlink.h>
#include <desktop/testing/listeningport.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using vell::VLString;

namespace {

const std::string kProgram = std::string(SUITE_BIN_DIR) + "/Projector";

// A port that was free a moment ago.
uint16_t freePort()
{
    vell::VLTcpSocket probe;
    EXPECT_EQ(probe.listen(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    return probe.localPort();
}

// Waits for the child to end; its exit status, or -1 when it did not end in time (it is then
// killed).
int waitForExit(pid_t pid, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8().constData(), 1);
    }
    QTemporaryDir m_runtime;
};

} // namespace

// Starts the program on port with the arguments (and --no-advertise --no-save-position), its
// standard error into errorFile when given; 0 when it could not be started.
pid_t startProgram(uint16_t port, std::vector<std::string> arguments, const std::string& errorFile = std::string())
{
    std::vector<std::string> words = {kProgram, "--port", std::to_string(port), "--no-advertise", "--no-save-position"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        ::posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    const bool started = ::posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    return started ? pid : 0;
}

// Starts the program with the arguments on a port that was free a moment ago, and waits until
// its own socket listens there. Another process may take the port first; the program then
// cannot listen, and is stopped and started again on another port. 0 when it never listened.
pid_t startListening(const std::vector<std::string>& arguments, uint16_t& port, const std::string& errorFile = std::string())
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = freePort();
        const pid_t pid = startProgram(port, arguments, errorFile);
        if (pid == 0)
            return 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool ended = false;
        while (std::chrono::steady_clock::now() < end) {
            const auto state = desktop::testing::portsState(pid, {port});
            if (state == desktop::testing::PortsState::Listening)
                return pid;
            int status = 0;
            if ((ended = ::waitpid(pid, &status, WNOHANG) == pid) || state == desktop::testing::PortsState::Taken)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended) {
            ::kill(pid, SIGTERM);
            waitForExit(pid, std::chrono::seconds(60));
        }
        if (std::chrono::steady_clock::now() >= end)
            return 0;
    }
    return 0;
}

// Connects once the program listens (it takes a moment to start).
bool connectWhenListening(Beamlink& link, uint16_t port)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!link.connect(VLString("127.0.0.1"), port) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return link.isConnected();
}

// Starts the program on a free port with the arguments, lets check talk to it, then closes
// it with 257; the program's exit status.
int runAndDrive(std::vector<std::string> arguments, const std::function<void(Beamlink&)>& check,
                const std::string& errorFile = std::string())
{
    uint16_t port = 0;
    const pid_t pid = startListening(arguments, port, errorFile);
    if (pid == 0)
        return -2;
    Beamlink link;
    EXPECT_TRUE(connectWhenListening(link, port)) << "the program never listened";
    if (link.isConnected()) {
        check(link);
        EXPECT_TRUE(link.shutdown());
    } else {
        ::kill(pid, SIGTERM);
    }
    return waitForExit(pid, std::chrono::seconds(60));
}

TEST_F(ProgramTest, TextsSetOverTheProtocolAreReadBackAndShutdownCloses)
{
    const int exitCode = runAndDrive({}, [](Beamlink& link) {
        EXPECT_TRUE(link.setText(VLString("Amazing grace"), VLString("Hymn 1"), VLString("Public domain")));
        DisplayStatus status;
        ASSERT_TRUE(link.getDisplayStatus(status, true));
        EXPECT_EQ(status.text(), VLString("Amazing grace"));
        EXPECT_FALSE(status.isFlagSet(DS_BLACK));
        EXPECT_EQ(status.size().width, 640);
        EXPECT_EQ(status.size().height, 480);
    });
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ProgramTest, ATextPastTheLimitsIsRefusedAndEveryClientIsStillServed)
{
    const struct {
        const char* what;
        VLString text;
    } cases[] = {
        {"a word filling a frame", VLString(std::string(16 * 1024 * 1024 - 200, 'w'))},
        {"a frame of line feeds", VLString(std::string(16 * 1024 * 1024 - 200, '\n'))},
        {"one line too many", [] {
             std::string text = "l";
             for (int i = 1; i <= beamcore::kMaxTextLines; ++i)
                 text += "\nl";
             return VLString(text);
         }()},
    };
    uint16_t port = 0;
    const pid_t pid = startListening({}, port);
    ASSERT_NE(pid, 0);
    Beamlink sender;
    Beamlink other;
    ASSERT_TRUE(connectWhenListening(sender, port));
    ASSERT_TRUE(other.connect(VLString("127.0.0.1"), port));
    ASSERT_TRUE(sender.setText(VLString("Verse 1"), REGION_BODY));
    for (const auto& c : cases) {
        EXPECT_TRUE(sender.setText(c.text, REGION_BODY)) << c.what << ": the reply came";
        EXPECT_EQ(sender.lastOutcome(), beamcore::OUTCOME_REFUSED_UNSAFE) << c.what;
        // Another client is answered, and the screen still shows what it showed.
        DisplayStatus status;
        EXPECT_TRUE(other.getDisplayStatus(status, true)) << c.what;
        EXPECT_EQ(status.text(), VLString("Verse 1")) << c.what;
        EXPECT_TRUE(other.setDisplayBlack(true)) << c.what;
        EXPECT_TRUE(other.setDisplayBlack(false)) << c.what;
    }
    EXPECT_TRUE(sender.setText(VLString("Verse 2"), REGION_BODY)) << "the sender is still served";
    EXPECT_EQ(sender.lastOutcome(), beamcore::OUTCOME_APPLIED);
    EXPECT_TRUE(sender.shutdown());
    EXPECT_EQ(waitForExit(pid, std::chrono::seconds(60)), 0);
}

TEST_F(ProgramTest, AWebPageWhoseEngineCannotStartIsRefusedAndTheProgramStaysUp)
{
    struct Case {
        const char* what;
        const char* helperPath; // null: the engine's own
    };
    std::vector<Case> cases{{"the engine's helper program missing", "/nonexistent/QtWebEngineProcess"}};
    if (::geteuid() == 0)
        cases.push_back({"the superuser with the sandbox on", nullptr});
    for (const Case& c : cases) {
        ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        if (c.helperPath)
            ::setenv("QTWEBENGINEPROCESS_PATH", c.helperPath, 1);
        else
            ::unsetenv("QTWEBENGINEPROCESS_PATH");
        const std::string errors = m_runtime.filePath(QStringLiteral("stderr.txt")).toStdString();
        const int exitCode = runAndDrive({}, [&](Beamlink& link) {
            ASSERT_TRUE(link.setText(VLString("Welcome"), REGION_BODY));
            EXPECT_TRUE(link.browserOpen(VLString("http://127.0.0.1:9/"))) << c.what;
            EXPECT_EQ(link.lastOutcome(), beamcore::OUTCOME_COMPONENT_MISSING) << c.what;
            DisplayStatus status;
            ASSERT_TRUE(link.getDisplayStatus(status, true)) << c.what << ": the program is still up";
            EXPECT_EQ(status.text(), VLString("Welcome")) << c.what;
        }, errors);
        ::unsetenv("QTWEBENGINEPROCESS_PATH");
        EXPECT_EQ(exitCode, 0) << c.what;
        std::ifstream file(errors);
        const std::string said((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(said.find("the web page cannot be shown"), std::string::npos) << c.what << ": " << said;
    }
}

TEST_F(ProgramTest, FullScreenCoversTheChosenOfTwoScreensAndAMissingOneIsDropped)
{
    const std::string screens = m_runtime.filePath(QStringLiteral("screens.json")).toStdString();
    std::FILE* file = std::fopen(screens.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("{\"screens\": [{\"name\": \"left\", \"x\": 0, \"y\": 0, \"width\": 1280, \"height\": 1024},"
               " {\"name\": \"right\", \"x\": 1280, \"y\": 0, \"width\": 1920, \"height\": 1080}]}",
               file);
    std::fclose(file);
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 1);
    const struct {
        const char* display;
        int width;
        int height;
    } cases[] = {{"2", 1920, 1080}, {"3", 1280, 1024}};
    for (const auto& c : cases) {
        const int exitCode = runAndDrive({"--fullscreen", "--display", c.display}, [&](Beamlink& link) {
            DisplayStatus status;
            ASSERT_TRUE(link.getDisplayStatus(status, true));
            EXPECT_EQ(status.size().width, c.width) << c.display;
            EXPECT_EQ(status.size().height, c.height) << c.display;
        });
        EXPECT_EQ(exitCode, 0);
    }
}

TEST_F(ProgramTest, CloseOnDisconnectEndsTheProgramAfterItsLastClientHasGone)
{
    uint16_t port = 0;
    const pid_t pid = startListening({"--close-on-disconnect"}, port);
    ASSERT_NE(pid, 0);
    {
        Beamlink link;
        EXPECT_TRUE(connectWhenListening(link, port));
        EXPECT_TRUE(link.setText(VLString("only while connected"), 0));
    }
    // No shutdown: the program ends by itself once its only client has gone.
    EXPECT_EQ(waitForExit(pid, std::chrono::seconds(60)), 0);
}

TEST_F(ProgramTest, AProgramStartedForAnotherThatCannotListenEndsWithAFailure)
{
    vell::VLTcpSocket taken;
    ASSERT_EQ(taken.listen(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    const std::string command = "timeout 120 " + kProgram + " --port " + std::to_string(taken.localPort())
                                + " --no-advertise --close-on-disconnect 2>&1";
    std::string output;
    EXPECT_EQ(projectortest::runCommand(command, output), 1) << output;
    EXPECT_NE(output.find("cannot listen on port " + std::to_string(taken.localPort())), std::string::npos) << output;
}

// The built program end to end, offscreen: texts set over the protocol and read back, then
// closed by 257; texts past the limits refused while every client is still served; a web page
// whose engine cannot start refused with the program staying up; and a program started for
// another's use that cannot listen ends with a failure instead of staying up where nothing
// can drive it. A slide show converts with the program's standard error a socket that takes no
// more. How it ends: the stop signals end it as Exit does, also in the middle of a slide
// show's conversion; a killed one's conversion ends with it, also in its second try; a start
// removes what killed Projectors left; a medium played leaves none of the media backend's
// threads at the end, and on an X server with GL, as a desktop has, nothing for the sanitizers
// to report; and on an X server of its own, the window manager's close ends it, on one with
// two monitors "--display" opens the full-screen window on the monitor it names, and on one
// without OpenGL a web page is refused with the reason.
#include "commandrun.h"
#include "xserver.h"

#include <Projector/workers/leftovers.h>

#include <Beamlink/beamlink.h>
#include <desktop/poolthreads.h>
#include <desktop/testing/listeningport.h>
#include <desktop/testing/reservedports.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <testmain/waituntil.h>

extern char** environ;

using vell::VLString;

namespace {

const std::string kProgram = std::string(SUITE_BIN_DIR) + "/Projector";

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

// Sets an environment variable for a scope; the former value comes back after it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Waits (in short steps) until done() holds; false when it did not within the limit.
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60))
{
    return suite_testing::waitUntil(done, limit);
}

// The entries of folder whose names begin with prefix.
QStringList entriesOf(const QString& folder, const QString& prefix)
{
    return QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Whether a process (not a zombie) runs with text somewhere in its command line.
bool processMentions(const std::string& text)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toInt(&number);
        if (!number)
            continue;
        QFile file(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(QByteArray::fromStdString(text)))
            return true;
    }
    return false;
}

// Kills what a failed check left running.
void killProcessesMentioning(const std::string& text)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (entry.toInt() > 0 && file.open(QIODevice::ReadOnly) && file.readAll().contains(QByteArray::fromStdString(text)))
            ::kill(entry.toInt(), SIGKILL);
    }
}

// A process id that no process has: a child that has ended and been reaped.
pid_t deadProcessId()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8().constData(), 1);
        // What the programs leave in the temporary and cache folders stays in this test's.
        QDir().mkpath(m_tmp);
        QDir().mkpath(m_cache);
    }
    QString path(const char* name) const { return m_runtime.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_runtime;
    const QString m_tmp = path("tmp");
    const QString m_cache = path("cache");
    const QString m_slides = m_cache + QStringLiteral("/Lyrana/slides");
    ScopedVariable m_tmpVariable{"TMPDIR", m_tmp.toStdString()};
    ScopedVariable m_cacheVariable{"XDG_CACHE_HOME", m_cache.toStdString()};
};

} // namespace

// Starts the program on port with the arguments (and --no-advertise --no-save-position), its
// standard error into errorFile when given, else errorFd when given, and its standard output
// into outputFd when given; 0 when it could not be started.
pid_t startProgram(uint16_t port, std::vector<std::string> arguments, const std::string& errorFile = std::string(),
                   int errorFd = -1, int outputFd = -1)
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
    else if (errorFd >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    if (outputFd >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    pid_t pid = 0;
    const bool started = ::posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    return started ? pid : 0;
}

// Starts the program with the arguments on a free port, held until the program starts, and
// waits until its own socket listens there. Another process may take the port while the program
// starts; the program then cannot listen, and is stopped and started again on another port. 0
// when it never listened.
pid_t startListening(const std::vector<std::string>& arguments, uint16_t& port, const std::string& errorFile = std::string(),
                     int errorFd = -1, int outputFd = -1)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        desktop::testing::ReservedPorts reserved(1);
        port = reserved.first();
        EXPECT_NE(port, 0);
        reserved.release();
        const pid_t pid = startProgram(port, arguments, errorFile, errorFd, outputFd);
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

// The browser engine draws only with OpenGL and ends the whole process at its first paint
// without it. On an X server without OpenGL the program finds so itself, refuses the page with
// the reason, and stays up showing what it showed. Without GLX on the server the toolkit draws
// with EGL where the machine has an EGL driver (and the engine with it), so the machine here has
// none either: the GL library's list of EGL drivers names none that exists.
TEST_F(ProgramTest, OnAnXServerWithoutOpenGlAWebPageIsRefusedWithTheReasonAndTheProgramStaysUp)
{
    projectortest::XServer server;
    if (!server.startWithoutGlx())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    // GL left on, as a desktop has it; the sandbox off, so that run by the superuser the engine's
    // start is refused for want of OpenGL only.
    const projectortest::XClientScope client(server, projectortest::XClientScope::Gl::Driver);
    const ScopedVariable noEglDriver("__EGL_VENDOR_LIBRARY_FILENAMES",
                                     m_runtime.filePath(QStringLiteral("none.json")).toStdString());
    const ScopedVariable sandbox("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const std::string errors = m_runtime.filePath(QStringLiteral("stderr.txt")).toStdString();
    const int exitCode = runAndDrive({}, [&](Beamlink& link) {
        ASSERT_TRUE(link.setText(VLString("Welcome"), REGION_BODY));
        EXPECT_TRUE(link.browserOpen(VLString("http://127.0.0.1:9/")));
        EXPECT_EQ(link.lastOutcome(), beamcore::OUTCOME_COMPONENT_MISSING);
        EXPECT_EQ(link.lastOutcomeReason().toUtf8(),
                  "the browser engine needs OpenGL, which this display does not offer");
        DisplayStatus status;
        ASSERT_TRUE(link.getDisplayStatus(status, true)) << "the program is still up";
        EXPECT_EQ(status.text(), VLString("Welcome"));
    }, errors);
    EXPECT_EQ(exitCode, 0);
    std::ifstream file(errors);
    const std::string said((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("the web page cannot be shown: the browser engine needs OpenGL"), std::string::npos) << said;
}

// A web server of one page on a loopback port, on a thread of its own: every request gets the
// page. Ends with the object.
class OnePageServer {
public:
    explicit OnePageServer(std::string page) : m_page(std::move(page))
    {
        if (m_listener.listen(VLString("127.0.0.1"), 0) != VL_STATUS_SUCCESS)
            return;
        m_thread = std::thread([this] {
            for (;;) {
                vell::VLTcpSocket client;
                const vl_status accepted = m_listener.accept(client, 200);
                if (m_stop.load())
                    return;
                if (accepted == VL_STATUS_SUCCESS)
                    answer(client);
            }
        });
    }
    ~OnePageServer()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_listener.localPort()) + "/"; }

private:
    void answer(vell::VLTcpSocket& client)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            size_t count = 0;
            if (client.receive(buffer, sizeof buffer, count, 5000) != VL_STATUS_SUCCESS || count == 0)
                return;
            request.append(buffer, count);
        }
        const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                                     "Content-Length: " + std::to_string(m_page.size()) + "\r\n\r\n" + m_page;
        client.send(response.data(), response.size());
    }

    const std::string m_page;
    vell::VLTcpSocket m_listener;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A web page shows on the screen, as fast as otherwise, when the program's standard output and
// error are a socket that takes nothing more (a session journal that stopped reading): the
// browser engine's page processes, which the engine starts itself and which inherit both, must
// not wait on them while they draw.
TEST_F(ProgramTest, OnAnXServerAWebPageShowsWithTheProgramsStandardStreamsAFullSocket)
{
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    // The browser engine draws with OpenGL, as on a desktop.
    const projectortest::XClientScope client(server, projectortest::XClientScope::Gl::Driver);
    // The browser engine leaves process-wide objects for the process's end and frees some of its
    // own with a sized delete of another size (see the web page tests): no leak check, whose
    // report would wait on the full socket too.
    const ScopedVariable sanitizer("ASAN_OPTIONS",
                                   "detect_leaks=0:strict_string_checks=0:new_delete_type_mismatch=0:check_initialization_order=1");
    std::optional<ScopedVariable> sandbox;
    if (::geteuid() == 0)
        sandbox.emplace("QTWEBENGINE_DISABLE_SANDBOX", "1");
    OnePageServer page("<html><head><title>Green</title></head><body style=\"background: #00ff00\"></body></html>");
    int journal[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, journal), 0);
    const std::unique_ptr<int[], void (*)(int*)> closer(journal, [](int* ends) {
        ::close(ends[0]);
        ::close(ends[1]);
    });
    const char block[4096] = {};
    while (::send(journal[1], block, sizeof block, MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
    }
    ASSERT_EQ(errno, EAGAIN);

    uint16_t port = 0;
    const pid_t pid = startListening({}, port, std::string(), journal[1], journal[1]);
    ASSERT_NE(pid, 0);
    Beamlink link;
    ASSERT_TRUE(connectWhenListening(link, port));
    ASSERT_TRUE(link.browserOpen(VLString(page.url())));
    // The middle of the program's window on the screen turns the page's colour.
    std::optional<uint32_t> colour;
    const bool shown = waitUntil([&] {
        const std::vector<projectortest::XArea> windows = server.shownWindowsOf(pid);
        if (windows.empty())
            return false;
        const projectortest::XArea& top = windows.back();
        colour = server.colourAt(top.x + top.width / 2, top.y + top.height / 2);
        return colour == 0x00ff00u;
    }, std::chrono::seconds(120));
    EXPECT_TRUE(shown) << "the page was not shown; the screen shows " << std::hex << colour.value_or(0xffffffffu);
    EXPECT_TRUE(link.shutdown());
    EXPECT_EQ(waitForExit(pid, std::chrono::seconds(60)), 0);
}

// The names the kernel keeps of a process's threads.
std::vector<std::string> threadNamesOf(pid_t pid)
{
    std::vector<std::string> names;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            names.push_back(comm.readAll().trimmed().toStdString());
    }
    return names;
}

// How a Projector that played the test's clip ended.
struct MediumRun {
    bool played = false; // the backend's streaming threads ran
    int exitCode = -1;
    std::string said;   // on standard error
    std::string playing; // what whilePlaying found wrong, empty when nothing
};

// Starts a Projector, plays the test's clip, lets whilePlaying look at the process while the
// backend streams, and ends the Projector with the shutdown command.
MediumRun playAMediumAndShutDown(const std::string& errors,
                                 const std::function<std::string(pid_t)>& whilePlaying = {})
{
    MediumRun run;
    uint16_t port = 0;
    const pid_t pid = startListening({}, port, errors);
    if (pid == 0) {
        run.playing = "the program never listened";
        return run;
    }
    {
        Beamlink link;
        if (connectWhenListening(link, port)) {
            EXPECT_TRUE(link.mediaOpen(VLString(SUITE_TEST_DATA_DIR "/clip.ogv")));
            EXPECT_TRUE(link.mediaPlay());
            // The backend's streaming threads are named after its elements ("...:src").
            run.played = waitUntil([&] {
                for (const std::string& name : threadNamesOf(pid)) {
                    if (name.ends_with(":src"))
                        return true;
                }
                return false;
            });
            if (run.played && whilePlaying)
                run.playing = whilePlaying(pid);
            EXPECT_TRUE(link.shutdown());
        } else {
            run.playing = "the program never listened";
            ::kill(pid, SIGTERM);
        }
    }
    run.exitCode = waitForExit(pid, std::chrono::seconds(120));
    std::ifstream file(errors);
    run.said.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return run;
}

// The media backend runs its pipeline on threads of its own, which outlive the player unless
// the pipeline is ended: none may be left when main returns.
TEST_F(ProgramTest, AMediumPlayedLeavesNoThreadAtTheEnd)
{
    const MediumRun run = playAMediumAndShutDown(m_runtime.filePath(QStringLiteral("stderr.txt")).toStdString());
    EXPECT_EQ(run.playing, "");
    EXPECT_EQ(run.exitCode, 0) << run.said;
    if (!run.played)
        GTEST_SKIP() << "no media backend plays the clip here";
    EXPECT_EQ(run.said.find(desktop::kThreadsLeftLine), std::string::npos) << run.said;
}

// The GL driver that the program loads, by the name of its file ("swrast_dri.so"); empty when
// none is loaded.
std::string glDriverOf(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.ends_with("_dri.so"))
            return line.substr(slash + 1);
    }
    return {};
}

// As a desktop has it: an X server with GL, on which the toolkit and the browser engine make
// their GL contexts and the video is drawn. A medium played, the program ends with no report
// of the sanitizers, whose leak check looks at everything the process still holds.
TEST_F(ProgramTest, OnAnXServerWithGlAMediumPlayedEndsWithoutASanitizerReport)
{
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const projectortest::XClientScope client(server, projectortest::XClientScope::Gl::Driver);
    const MediumRun run = playAMediumAndShutDown(m_runtime.filePath(QStringLiteral("stderr.txt")).toStdString(),
                                                 [](pid_t pid) {
                                                     return glDriverOf(pid).empty()
                                                                ? std::string("no GL driver was loaded")
                                                                : std::string();
                                                 });
    EXPECT_TRUE(run.played) << "the clip did not play: " << run.said;
    EXPECT_EQ(run.playing, "") << run.said;
    EXPECT_EQ(run.exitCode, 0) << run.said;
    for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"})
        EXPECT_EQ(run.said.find(report), std::string::npos) << run.said;
}

TEST_F(ProgramTest, FullScreenCoversTheChosenOfTwoScreensAndAMissingOneIsDroppedWithAWord)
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
        const char* said; // on standard error
    } cases[] = {{"2", 1920, 1080, ""}, {"3", 1280, 1024, "there is no monitor 3 (--display); this desktop has 2 monitors"}};
    for (const auto& c : cases) {
        const std::string errors =
            m_runtime.filePath(QStringLiteral("stderr-%1.txt").arg(QString::fromUtf8(c.display))).toStdString();
        const int exitCode = runAndDrive({"--fullscreen", "--display", c.display}, [&](Beamlink& link) {
            DisplayStatus status;
            ASSERT_TRUE(link.getDisplayStatus(status, true));
            EXPECT_EQ(status.size().width, c.width) << c.display;
            EXPECT_EQ(status.size().height, c.height) << c.display;
        }, errors);
        EXPECT_EQ(exitCode, 0);
        std::ifstream file(errors);
        const std::string said((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (*c.said)
            EXPECT_NE(said.find(std::string("Projector: ") + c.said), std::string::npos) << said;
        else
            EXPECT_EQ(said.find("no monitor"), std::string::npos) << said;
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

TEST_F(ProgramTest, ARuntimeFolderItCannotUseEndsItNamingTheFolderAndWhy)
{
    // A runtime "folder" that is a file: no lock can be made in it, whoever runs the test.
    const QString notAFolder = path("file");
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const std::string command = "XDG_RUNTIME_DIR='" + notAFolder.toStdString() + "' timeout 120 " + kProgram
                                + " --no-advertise 2>&1";
    std::string output;
    EXPECT_EQ(projectortest::runCommand(command, output), 1) << output;
    EXPECT_NE(output.find("cannot take an instance number in the runtime folder " + notAFolder.toStdString()
                          + ": Not a directory (status 0x"),
              std::string::npos)
        << output;
}

TEST_F(ProgramTest, EachStopSignalEndsTheProgramAsExitDoes)
{
    const QString picture = path("picture.png");
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(picture));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        uint16_t port = 0;
        const pid_t pid = startListening({}, port);
        ASSERT_NE(pid, 0) << signal;
        {
            Beamlink link;
            ASSERT_TRUE(connectWhenListening(link, port)) << signal;
            // An image sent whole is kept in a folder of the program's until it ends.
            ASSERT_TRUE(link.setBackgroundImage(VLString(picture.toStdString()), 0)) << signal;
            EXPECT_EQ(entriesOf(m_tmp, QString::fromLatin1(projector::kReceivedImagesPrefix)).size(), 1) << signal;
        }
        ::kill(pid, signal);
        EXPECT_EQ(waitForExit(pid, std::chrono::seconds(60)), 0) << signal;
        EXPECT_EQ(entriesOf(m_tmp, QString::fromLatin1(projector::kReceivedImagesPrefix)), QStringList()) << signal;
        EXPECT_EQ(entriesOf(m_runtime.path(), QStringLiteral("*.instance")), QStringList()) << signal;
    }
}

TEST_F(ProgramTest, AStopSignalDuringASlideConversionEndsTheConverterAndRemovesItsFiles)
{
    // The office suite when installed; else a stand-in that, like it, leaves a helper running
    // in its process group and writes into its temporary folder.
    const QString presentation = path("twoslides.odp");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_TEST_DATA_DIR "/twoslides.odp"), presentation));
    std::optional<ScopedVariable> standIn;
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        QDir().mkpath(path("bin"));
        QFile script(path("bin/soffice"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nmkdir \"$TMPDIR/lu1234.tmp\"\nsleep 300 &\nexec sleep 300 \"$@\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        standIn.emplace("PATH", path("bin").toStdString() + ":" + std::getenv("PATH"));
    }
    uint16_t port = 0;
    const pid_t pid = startListening({}, port);
    ASSERT_NE(pid, 0);
    Beamlink link;
    ASSERT_TRUE(connectWhenListening(link, port));
    ASSERT_TRUE(link.pptOpen(VLString(presentation.toStdString())));
    // The conversion runs once its work folder exists and a process names it.
    QString work;
    ASSERT_TRUE(waitUntil([&] {
        const QStringList found = entriesOf(m_slides, QStringLiteral("work-"));
        work = found.isEmpty() ? QString() : m_slides + QLatin1Char('/') + found.front();
        return !work.isEmpty() && processMentions(work.toStdString());
    }));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(pid, std::chrono::seconds(60)), 0);
    // The group was killed: what is left of it may take a moment to be gone.
    EXPECT_TRUE(waitUntil([&] { return !processMentions(work.toStdString()); }, std::chrono::seconds(10)))
        << "a process of the conversion still runs";
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(entriesOf(m_tmp, QStringLiteral("lu")), QStringList());
}

TEST_F(ProgramTest, ASlideShowConvertsWithTheProgramsStandardErrorAFullSocket)
{
    // A session journal that takes no more, and a converter that warns on and on before it writes
    // its PDF: far more than any pipe or socket holds.
    const QString made = path("made.pdf");
    {
        QPdfWriter writer(made);
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 100, 100), Qt::blue);
    }
    QDir().mkpath(path("bin"));
    ScopedVariable standIn("PATH", path("bin").toStdString() + ":" + std::getenv("PATH"));
    QFile script(path("bin/soffice"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ni=0\nwhile [ $i -lt 3000 ]; do echo \"warning $i: a font was replaced\" >&2; i=$((i+1)); done\n"
                 "cp \"" + QFile::encodeName(made) + "\" \"$6/hymns.pdf\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString presentation = path("hymns.odp");
    QFile slides(presentation);
    ASSERT_TRUE(slides.open(QIODevice::WriteOnly));
    slides.write("slides");
    slides.close();
    int journal[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, journal), 0);
    const std::unique_ptr<int[], void (*)(int*)> closer(journal, [](int* ends) {
        ::close(ends[0]);
        ::close(ends[1]);
    });
    const char block[4096] = {};
    while (::send(journal[1], block, sizeof block, MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
    }
    ASSERT_EQ(errno, EAGAIN);

    uint16_t port = 0;
    const pid_t pid = startListening({}, port, std::string(), journal[1]);
    ASSERT_NE(pid, 0);
    Beamlink link;
    ASSERT_TRUE(connectWhenListening(link, port));
    ASSERT_TRUE(link.pptOpen(VLString(presentation.toStdString())));
    EXPECT_TRUE(waitUntil([&] { return !QDir(m_slides).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty(); }))
        << "the conversion did not end";
    EXPECT_TRUE(link.shutdown());
    EXPECT_EQ(waitForExit(pid, std::chrono::seconds(60)), 0);
}

TEST_F(ProgramTest, AKilledProjectorsConversionEndsWithItAndItsFolderStaysGone)
{
    // A stand-in for the office suite that, like it, leaves a helper in its process group, one
    // that keeps writing the profile into the conversion's folder while the conversion runs;
    // killed during the first try, and during the second after the first crashed.
    const char* const crashes[] = {"", "if [ ! -e \"$work/../crashed\" ]; then : > \"$work/../crashed\"; kill -SEGV $$; fi\n"};
    QDir().mkpath(path("bin"));
    ScopedVariable standIn("PATH", path("bin").toStdString() + ":" + std::getenv("PATH"));
    const QString presentation = path("hymns.odp");
    QFile slides(presentation);
    ASSERT_TRUE(slides.open(QIODevice::WriteOnly));
    slides.write("slides");
    slides.close();
    for (const char* crash : crashes) {
        const bool retried = *crash != '\0';
        QFile script(path("bin/soffice"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QByteArray("#!/bin/sh\nulimit -c 0\nwork=\"$(dirname \"$TMPDIR\")\"\n") + crash
                     + "sh -c 'while :; do mkdir -p \"$1/profile/user\"; echo x > \"$1/profile/user/registrymodifications.xcu\";"
                       " sleep 0.05; done' writer \"$work\" &\n"
                       "exec sh -c 'while :; do sleep 0.1; done' converter \"$@\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        uint16_t port = 0;
        pid_t pid = startListening({}, port);
        ASSERT_NE(pid, 0);
        // Should a check end the test before the kill, the program goes anyway.
        const std::unique_ptr<pid_t, void (*)(pid_t*)> stopper(&pid, [](pid_t* left) {
            if (*left > 0) {
                ::kill(*left, SIGKILL);
                waitForExit(*left, std::chrono::seconds(60));
            }
        });
        QString work;
        {
            Beamlink link;
            ASSERT_TRUE(connectWhenListening(link, port));
            ASSERT_TRUE(link.pptOpen(VLString(presentation.toStdString())));
            ASSERT_TRUE(waitUntil([&] {
                const QStringList found = entriesOf(m_slides, QStringLiteral("work-"));
                work = found.isEmpty() ? QString() : m_slides + QLatin1Char('/') + found.front();
                return !work.isEmpty() && QFileInfo::exists(work + QStringLiteral("/profile/user/registrymodifications.xcu"));
            })) << retried;
            EXPECT_EQ(QFileInfo::exists(m_slides + QStringLiteral("/crashed")), retried);
            ::kill(pid, SIGKILL);
            EXPECT_EQ(waitForExit(std::exchange(pid, 0), std::chrono::seconds(60)), 128 + SIGKILL);
        }
        const bool ended = waitUntil([&] { return !processMentions(work.toStdString()); }, std::chrono::seconds(30));
        EXPECT_TRUE(ended) << "the conversion outlived its Projector, retried " << retried;
        // The next start removes the dead one's folder, and nothing writes it again.
        EXPECT_EQ(runAndDrive({}, [](Beamlink&) {}), 0);
        EXPECT_FALSE(QFileInfo::exists(work)) << retried;
        EXPECT_FALSE(processMentions(work.toStdString())) << retried;
        EXPECT_EQ(entriesOf(m_slides, QStringLiteral("work-")), QStringList()) << retried;
        if (!ended)
            killProcessesMentioning(work.toStdString());
    }
}

TEST_F(ProgramTest, AStartRemovesTheFoldersOfProjectorsThatNoLongerRunOnly)
{
    const std::string dead = std::to_string(deadProcessId());
    const std::string alive = std::to_string(::getpid());
    const struct {
        QString folder;
        bool removed;
    } cases[] = {
        {m_tmp + QStringLiteral("/projector-images-%1-aB3dE5").arg(QString::fromStdString(dead)), true},
        {m_slides + QStringLiteral("/work-%1-Xy12Zw").arg(QString::fromStdString(dead)), true},
        {m_tmp + QStringLiteral("/projector-images-%1-Qr45St").arg(QString::fromStdString(alive)), false},
        {m_slides + QStringLiteral("/work-%1-Uv67Wx").arg(QString::fromStdString(alive)), false},
        // No process id: whose it is cannot be told.
        {m_tmp + QStringLiteral("/projector-images-aB3dE5"), false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir().mkpath(c.folder + QStringLiteral("/profile")));
        QFile file(c.folder + QStringLiteral("/tmp1.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const int exitCode = runAndDrive({}, [](Beamlink&) {});
    EXPECT_EQ(exitCode, 0);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(c.folder), !c.removed) << c.folder.toStdString();
}

TEST_F(ProgramTest, TheWindowManagersCloseEndsTheProgram)
{
    projectortest::XServer server;
    if (!server.start())
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const projectortest::XClientScope client(server);
    uint16_t port = 0;
    const pid_t pid = startListening({}, port);
    ASSERT_NE(pid, 0);
    // What a window manager sends when the window's close button is pressed.
    EXPECT_TRUE(waitUntil([&] { return server.closeWindowsOf(pid) > 0; })) << "the program showed no window";
    EXPECT_EQ(waitForExit(pid, std::chrono::seconds(60)), 0);
}

// The toolkit's X11 platform would take "--display 2" as the name of an X server to connect to
// and end the program; the Projector's monitor is meant, and its window covers that monitor.
TEST_F(ProgramTest, OnAnXServerWithTwoMonitorsTheDisplayNumberChoosesTheFullScreenMonitor)
{
    if (::access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const std::vector<projectortest::XArea> monitors{{0, 0, 1920, 1080}, {1920, 0, 1280, 720}};
    projectortest::XServer server;
    ASSERT_TRUE(server.start(monitors)) << "Xvfb with two monitors (xrandr)";
    const projectortest::XClientScope client(server);
    for (size_t i = 0; i < monitors.size(); ++i) {
        const projectortest::XArea& monitor = monitors[i];
        const std::string number = std::to_string(i + 1);
        uint16_t port = 0;
        const pid_t pid = startListening({"--fullscreen", "--display", number}, port);
        ASSERT_NE(pid, 0) << "--display " << number << ": the program did not start";
        EXPECT_TRUE(waitUntil([&] { return server.shownWindowsOf(pid) == std::vector{monitor}; }))
            << "--display " << number << ": the window does not cover the monitor";
        Beamlink link;
        ASSERT_TRUE(connectWhenListening(link, port));
        DisplayStatus status;
        ASSERT_TRUE(link.getDisplayStatus(status, true));
        EXPECT_EQ(status.size().width, monitor.width) << number;
        EXPECT_EQ(status.size().height, monitor.height) << number;
        EXPECT_TRUE(link.shutdown());
        EXPECT_EQ(waitForExit(pid, std::chrono::seconds(60)), 0) << number;
    }
}

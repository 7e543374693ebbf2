// The whole application offscreen against two real projector programs: a three-section text
// goes live, Space steps, Black blacks out; a projector added later is caught up with the live
// section and the black; exiting the application shuts both projectors down.
#include "app_fixture.h"

#include <Presenter/models/displayconfig.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/workers/localprojectors.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Beamcore/displaystatus.h>
#include <Beamlink/beamlink.h>

#include <vellrt/vlsocket.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace presenter;
using presentertest::AppFixture;
using vell::VLString;

namespace {

constexpr int kDeadlineMs = 60000;
const char* const kSections[] = {"Morning has come", "Light on the hills", "Sing the new day"};

// A loopback port that was free a moment ago.
uint16_t freePort()
{
    vell::VLTcpSocket probe;
    EXPECT_EQ(probe.listen(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    return probe.localPort();
}

// Whether something listens on port, read from the kernel's socket tables: a probing connect
// would count as a client, and its going would end a program that closes on disconnect.
bool listening(uint16_t port)
{
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", unsigned(port));
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the heading
        while (std::getline(in, line)) {
            char local[64] = {0}, remote[64] = {0};
            unsigned state = 0;
            if (std::sscanf(line.c_str(), " %*d: %63s %63s %x", local, remote, &state) == 3 && state == 0x0A &&
                std::string(local).ends_with(wanted))
                return true;
        }
    }
    return false;
}

// Waits for the child to end; false (and killed by its own pid) when it outlives the limit.
bool waitForExit(pid_t pid, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

// A projector program of the build on its own port, offscreen, for one client that closes it.
class ProjectorProcess {
public:
    explicit ProjectorProcess(const std::string& runtimeDir) : m_port(freePort())
    {
        const std::string program = std::string(SUITE_BIN_DIR) + "/Projector";
        std::vector<std::string> words = {program,          "--port", std::to_string(m_port), "--no-advertise",
                                          "--close-on-disconnect"};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtimeDir};
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (!text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("XDG_RUNTIME_DIR="))
                env.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            m_pid = 0;
    }
    ~ProjectorProcess()
    {
        if (m_pid != 0)
            waitForExit(m_pid, std::chrono::seconds(0));
    }
    ProjectorProcess(const ProjectorProcess&) = delete;
    ProjectorProcess& operator=(const ProjectorProcess&) = delete;

    bool started() const { return m_pid != 0; }
    uint16_t port() const { return m_port; }
    bool waitUntilListening() const
    {
        return desktop::processEventsUntil([this] { return listening(m_port); }, kDeadlineMs);
    }
    // True when the program ended by itself within the limit.
    bool waitForEnd()
    {
        const bool ended = waitForExit(m_pid, std::chrono::seconds(120));
        m_pid = 0;
        return ended;
    }

private:
    uint16_t m_port;
    pid_t m_pid = 0;
};

class PresenterEndToEnd : public AppFixture {
protected:
    // The projector added as a local display through the application's display manager, once
    // it listens; then the reading client connects beside the application's.
    void addDisplay(Presenter& app, ProjectorProcess& projector, Beamlink& reader)
    {
        ASSERT_TRUE(projector.started());
        ASSERT_TRUE(projector.waitUntilListening()) << "the projector never listened";
        RemoteDisplayRef display = app.displays().add(LocalProjectors::localConnection(projector.port()), true);
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(desktop::processEventsUntil([&] { return display->rowSnapshot()->connected; }, kDeadlineMs))
            << "the display never connected";
        ASSERT_TRUE(reader.connect(VLString("127.0.0.1"), projector.port()));
    }

    // Runs the window thread until the projector's black state is as given. The projector's
    // status does not report the region texts it shows, so the section itself is not read back.
    static bool waitForShown(Beamlink& reader, const char*, bool black)
    {
        return desktop::processEventsUntil(
            [&] {
                DisplayStatus status;
                return reader.getDisplayStatus(status, true) && status.isFlagSet(DS_BLACK) == black;
            },
            kDeadlineMs);
    }

    static std::string shown(Beamlink& reader)
    {
        DisplayStatus status;
        if (!reader.getDisplayStatus(status, true))
            return "(no status)";
        return "\"" + status.text().toUtf8() + "\"" + (status.isFlagSet(DS_BLACK) ? " black" : "");
    }

    QTemporaryDir runtime;
};

TEST_F(PresenterEndToEnd, TextGoesLiveStepsAndBlacksOutOnTwoProjectorsThatEndWithTheApplication)
{
    ASSERT_TRUE(runtime.isValid());
    const std::string runtimeDir = runtime.path().toStdString();
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    ProjectorProcess first(runtimeDir);
    ProjectorProcess second(runtimeDir);
    Beamlink firstReader;
    Beamlink secondReader;
    addDisplay(app, first, firstReader);
    ASSERT_FALSE(HasFatalFailure());

    // A text of three sections goes live through the playlist view: its first section shows.
    PlaylistItemRef item = PlaylistItem::create();
    ASSERT_TRUE(item->buildFromText(kFormatText, VLString("Morning"),
                                    VLString(std::string(kSections[0]) + "\n\n" + kSections[1] + "\n\n" + kSections[2]),
                                    {}, {}));
    ASSERT_NE(app.playlistView(), nullptr);
    app.playlistView()->addItem(item, true);
    app.playlistView()->goLive(false);
    EXPECT_TRUE(waitForShown(firstReader, kSections[0], false)) << shown(firstReader);

    // Space steps to the next section; Black blacks it out.
    app.onKey(' ');
    EXPECT_TRUE(waitForShown(firstReader, kSections[1], false)) << shown(firstReader);
    app.onCommand(17);
    EXPECT_TRUE(waitForShown(firstReader, kSections[1], true)) << shown(firstReader);
    EXPECT_TRUE(app.liveState().black);

    // A projector added now is caught up: the live section, blacked out.
    addDisplay(app, second, secondReader);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitForShown(secondReader, kSections[1], true)) << shown(secondReader);

    // Exit: the application's displays shut both programs down; they end by themselves.
    firstReader.disconnect();
    secondReader.disconnect();
    app.ExitInstance();
    EXPECT_TRUE(first.waitForEnd()) << "the first projector outlived the application";
    EXPECT_TRUE(second.waitForEnd()) << "the second projector outlived the application";
}

} // namespace

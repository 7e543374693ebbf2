// The local projectors with a recording launcher and a given monitor list: which programs start
// with which arguments and ports, how LocalProjectorCount follows the windowed ones, and how a
// port another program takes is passed over; and the projector program of the build, whose
// display connects once the program listens, while another program on a local port (another
// Projector, a plain service) is never spoken to, adopted or ended.
#include "projectorprocess.h"
#include "workertestsupport.h"

#include <Presenter/displaylist/displayrowlayout.h>
#include <Presenter/displaylist/remotedisplaywnd.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/workers/localprojectors.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <desktop/monitorlist.h>
#include <desktop/testing/qtapptest.h>
#include <desktop/testing/reservedports.h>

#include <vellrt/vlsocket.h>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace presenter;
using presentertest::WorkerPresenter;
using vell::VLString;

namespace {

using Args = std::vector<std::string>;

class FakeLauncher : public ProcessLauncher {
public:
    struct Launch {
        std::string program;
        Args args;
        std::shared_ptr<std::atomic<bool>> ended;
        std::shared_ptr<std::atomic<bool>> listening;
    };
    std::vector<Launch> launches;
    bool listenAtOnce = true; // whether the programs launched from now on listen at once

    std::shared_ptr<LaunchedProcess> launch(const VLString& program, const vell::VLStringArray& arguments) override
    {
        Launch launch{program.toUtf8(), {}, std::make_shared<std::atomic<bool>>(false),
                      std::make_shared<std::atomic<bool>>(listenAtOnce)};
        for (int i = 0; i < arguments.size(); ++i)
            launch.args.push_back(arguments[i].toUtf8());
        launches.push_back(launch);
        if (onLaunch)
            onLaunch(launches.back());
        return std::make_shared<Process>(launch);
    }
    // Runs as each program is launched.
    std::function<void(const Launch&)> onLaunch;

private:
    class Process : public LaunchedProcess {
    public:
        explicit Process(const Launch& launch) : m_ended(launch.ended), m_listening(launch.listening) {}
        bool hasEnded() override { return m_ended->load(); }
        bool holdsPort(int) override { return m_listening->load() && !m_ended->load(); }
        void terminate() override { m_ended->store(true); }

    private:
        std::shared_ptr<std::atomic<bool>> m_ended;
        std::shared_ptr<std::atomic<bool>> m_listening;
    };
};

// The most displays a case starts: they take the base port and the ones after it.
constexpr int kPortsUsed = 4;

// A service that is no projector, listening on a loopback port: it tells who reached it.
class StrangerService {
public:
    struct Visits {
        int connections = 0;
        size_t bytes = 0;
    };

    // On port, or on a free one when 0.
    explicit StrangerService(uint16_t port = 0)
    {
        m_listening = m_socket.listen(VLString("127.0.0.1"), port) == VL_STATUS_SUCCESS;
    }
    bool listening() const { return m_listening; }
    uint16_t port() const { return m_socket.localPort(); }
    // The connections made to it so far and the bytes that came on them (a connection already
    // closed by its client still waits to be taken).
    Visits visits()
    {
        for (;;) {
            auto client = std::make_unique<vell::VLTcpSocket>();
            if (m_socket.accept(*client, 0) != VL_STATUS_SUCCESS)
                break;
            ++m_visits.connections;
            char buffer[4096];
            size_t received = 0;
            while (client->receive(buffer, sizeof buffer, received, 200) == VL_STATUS_SUCCESS && received > 0)
                m_visits.bytes += received;
        }
        return m_visits;
    }

private:
    vell::VLTcpSocket m_socket;
    bool m_listening = false;
    Visits m_visits;
};

class LocalProjectorsTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // A base port with the ports after it that the displays take, held until the programs
        // that get them start, so that no started projector finds its port taken. The fake
        // programs listen nowhere: their ports are let go at once.
        base = ports.first();
        ASSERT_NE(base, 0) << "no run of free loopback ports";
        if (!programsListen)
            ports.release();
        app.store().setRegistryInteger(VLString(Options::kGroup), VLString(LocalProjectors::kBasePortSetting), base);
        manager.setDisplayTimeouts(500, 2000);
    }
    // A projector program in the product's installation folder.
    void installProgram()
    {
        QFile program(m_folder.filePath(QStringLiteral("Projector")));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        app.store().setRegistryString(VLString(LocalProjectors::kInstallKey), VLString(LocalProjectors::kInstallValue),
                                      VLString(m_folder.path().toStdString()), util::VLAppConfig::HiveMachine);
    }
    Args expected(int port, const char* display = nullptr) const
    {
        Args args{"--close-on-disconnect", "--no-advertise", "--port", std::to_string(port)};
        if (display)
            args.insert(args.end(), {"--fullscreen", "--display", display});
        return args;
    }
    int32_t count() { return app.options().localProjectorCount(); }

    QTemporaryDir m_folder;
    desktop::testing::ReservedPorts ports{kPortsUsed};
    bool programsListen = false;
    WorkerPresenter app;
    RemoteDisplayManager manager{app, app.store()};
    FakeLauncher launcher;
    int base = 0;
};

TEST_F(LocalProjectorsTest, StartUpOpensAProjectorOnTheOtherMonitorAndTheWindowedOnesAgain)
{
    EXPECT_EQ(LocalProjectors(manager, app.store(), launcher).nextPort(), base);
    WorkerPresenter unmoved;
    EXPECT_EQ(LocalProjectors(manager, unmoved.store(), launcher).nextPort(), 13000);

    installProgram();
    const std::vector<CRect> monitors{CRect(0, 0, 1920, 1080), CRect(1920, 0, 3840, 1080)};
    const CRect mainWindow(100, 100, 900, 700);
    {
        LocalProjectors projectors(manager, app.store(), launcher);
        ASSERT_TRUE(projectors.findProjectorProgram());
        projectors.autoStart(monitors, mainWindow);
        ASSERT_EQ(launcher.launches.size(), 1u);
        EXPECT_EQ(launcher.launches[0].program, m_folder.filePath(QStringLiteral("Projector")).toStdString());
        EXPECT_EQ(launcher.launches[0].args, expected(base, "2"));
        // The number names the same monitor in the shared list the projector reads.
        EXPECT_EQ(desktop::monitorOfDisplayNumber(monitors, 2)->left, 1920);
        ASSERT_EQ(manager.activeDisplays().size(), 1u);
        EXPECT_TRUE(manager.activeDisplays()[0]->closeOnExit());
        EXPECT_EQ(manager.activeDisplays()[0]->address(), LocalProjectors::localConnection(base));

        ASSERT_TRUE(projectors.startWindowed());
        EXPECT_EQ(launcher.launches[1].args, expected(base + 1));
        EXPECT_EQ(count(), 1);
    }
    manager.stopAll();
    launcher.launches.clear();
    LocalProjectors again(manager, app.store(), launcher);
    again.findProjectorProgram();
    again.autoStart(monitors, mainWindow);
    ASSERT_EQ(launcher.launches.size(), 2u);
    EXPECT_EQ(launcher.launches[1].args, expected(base + 1));
    EXPECT_EQ(count(), 1); // start-up does not change the count
}

TEST_F(LocalProjectorsTest, TheCountFollowsRemovedAndEndedWindowedProjectors)
{
    installProgram();
    LocalProjectors projectors(manager, app.store(), launcher);
    ASSERT_TRUE(projectors.findProjectorProgram());
    projectors.startWindowed();
    projectors.startWindowed();
    EXPECT_EQ(count(), 2);

    // One ends by itself: the count drops and its row goes.
    launcher.launches[0].ended->store(true);
    projectors.reapEnded();
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(manager.activeDisplays().size(), 1u);
    EXPECT_EQ(manager.activeDisplays()[0]->address().port(), base + 1);

    // The other is removed from its row; its end afterwards is not counted again.
    projectors.remove(LocalProjectors::localConnection(base + 1));
    launcher.launches[1].ended->store(true);
    projectors.reapEnded();
    EXPECT_EQ(count(), 0);
    projectors.remove(LocalProjectors::localConnection(base + 1));
    EXPECT_EQ(count(), 0); // never below 0
}

// The operator's windowed projector beside an automatic full-screen one, started by the
// program or waiting for a missing one: the full-screen row's remove button takes that row
// alone and leaves the count of windowed ones, so the windowed one comes back at the next start.
TEST_F(LocalProjectorsTest, RemovingAFullScreenProjectorsRowKeepsTheWindowedOneCounted)
{
    const std::vector<CRect> monitors{CRect(0, 0, 1920, 1080), CRect(1920, 0, 3840, 1080)};
    const CRect mainWindow(100, 100, 900, 700);
    for (const bool programFound : {false, true}) {
        SCOPED_TRACE(programFound ? "program found" : "no program");
        if (programFound)
            installProgram();
        app.options().setLocalProjectorCount(programFound ? 0 : 1);
        LocalProjectors projectors(manager, app.store(), launcher);
        ASSERT_EQ(projectors.findProjectorProgram(), programFound);
        projectors.autoStart(monitors, mainWindow);
        if (programFound) {
            ASSERT_TRUE(projectors.startWindowed());
        }
        ASSERT_EQ(count(), 1);
        const Connection fullScreen = LocalProjectors::localConnection(base);
        const Connection windowed = LocalProjectors::localConnection(base + 1);

        RemoteDisplayWnd window(app, manager, projectors, nullptr);
        window.resize(400, 700);
        const auto clickRemove = [&](const Connection& address) {
            window.layoutRows();
            for (const RemoteDisplayRef& display : manager.activeDisplays()) {
                const CRect& button = display->buttonRects[kButtonRemove];
                if (display->address() == address)
                    return window.click(QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
            }
            return RowClickResult::None;
        };
        EXPECT_EQ(clickRemove(fullScreen), RowClickResult::Handled);
        EXPECT_EQ(count(), 1);
        ASSERT_EQ(manager.activeDisplays().size(), 1u);
        EXPECT_EQ(manager.activeDisplays()[0]->address(), windowed);

        EXPECT_EQ(clickRemove(windowed), RowClickResult::Handled);
        EXPECT_EQ(count(), 0);
        EXPECT_TRUE(manager.activeDisplays().empty());
        manager.stopAll();
    }
}

TEST_F(LocalProjectorsTest, TheEventLoopReapsEndedProjectorsUntilExit)
{
    installProgram();
    LocalProjectors projectors(manager, app.store(), launcher);
    ASSERT_TRUE(projectors.findProjectorProgram());
    projectors.startWindowed();
    projectors.startWindowed();

    // Nobody calls reapEnded: the window thread's loop notices the end by itself.
    launcher.launches[0].ended->store(true);
    EXPECT_TRUE(desktop::processEventsUntil([&] { return count() == 1; }, 10000));
    EXPECT_EQ(manager.activeDisplays().size(), 1u);

    // At exit the displays shut their programs down: those ends keep the count.
    projectors.stopCounting();
    launcher.launches[1].ended->store(true);
    desktop::processEventsUntil([] { return false; }, 2 * LocalProjectors::kReapPollMs);
    EXPECT_EQ(count(), 1);
}

TEST_F(LocalProjectorsTest, WithoutTheProgramNothingStartsButTheDisplaysWait)
{
    LocalProjectors projectors(manager, app.store(), launcher);
    EXPECT_FALSE(projectors.findProjectorProgram());
    EXPECT_FALSE(projectors.startWindowed());
    EXPECT_EQ(count(), 0);
    projectors.autoStart({CRect(0, 0, 800, 600), CRect(800, 0, 1600, 600)}, CRect(900, 0, 1000, 100));
    EXPECT_TRUE(launcher.launches.empty());
    ASSERT_EQ(manager.activeDisplays().size(), 1u);
    EXPECT_EQ(manager.activeDisplays()[0]->address().port(), base);
}

TEST_F(LocalProjectorsTest, AStartingProgramGetsItsDisplayOnceItListensOrHasEnded)
{
    installProgram();
    launcher.listenAtOnce = false;
    LocalProjectors projectors(manager, app.store(), launcher);
    ASSERT_TRUE(projectors.findProjectorProgram());
    projectors.startWindowed();
    projectors.startWindowed();
    EXPECT_TRUE(manager.activeDisplays().empty());
    EXPECT_EQ(projectors.startingCount(), 2u);

    // The second listens first; the first ends without ever listening and gets its display
    // too, disconnected, as a missing program's.
    launcher.launches[1].listening->store(true);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return manager.activeDisplays().size() == 1; }, 20000));
    EXPECT_EQ(manager.activeDisplays()[0]->address().port(), base + 1);
    launcher.launches[0].ended->store(true);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return projectors.startingCount() == 0; }, 20000));
    EXPECT_EQ(manager.activeDisplays().size(), 2u);

    // A program still starting when the Presenter goes is asked to end: nothing would.
    projectors.startWindowed();
    {
        LocalProjectors leaving(manager, app.store(), launcher);
        leaving.findProjectorProgram();
        leaving.startWindowed();
        EXPECT_EQ(leaving.startingCount(), 1u);
    }
    EXPECT_TRUE(launcher.launches[3].ended->load());
    EXPECT_FALSE(launcher.launches[2].ended->load());
}

// Another program, a service that knows nothing of projectors, on the local projector's port:
// taken before the start, the port is passed over; taken as the program starts, so that the
// program cannot listen and ends, the program is started again on the next port. Either way the
// display is the started program's, on a port of its own, and the service is never reached.
TEST_F(LocalProjectorsTest, APortAnotherProgramTakesIsPassedOverAndNeverReached)
{
    installProgram();
    for (const bool takenFirst : {true, false}) {
        SCOPED_TRACE(takenFirst ? "taken before the start" : "taken as the program starts");
        launcher.launches.clear();
        app.options().setLocalProjectorCount(0);
        std::optional<StrangerService> stranger;
        if (takenFirst)
            stranger.emplace(uint16_t(base));
        launcher.onLaunch = [&](const FakeLauncher::Launch& launch) {
            if (stranger)
                return;
            stranger.emplace(uint16_t(base));
            launch.listening->store(false);
            launch.ended->store(true); // "cannot listen on port (is it in use?)"
        };
        {
            LocalProjectors projectors(manager, app.store(), launcher);
            ASSERT_TRUE(projectors.findProjectorProgram());
            ASSERT_TRUE(projectors.startWindowed());
            ASSERT_TRUE(stranger && stranger->listening()) << "the port was taken by yet another program";
            ASSERT_EQ(launcher.launches.size(), takenFirst ? 1u : 2u);
            EXPECT_EQ(launcher.launches.back().args, expected(base + 1));
            ASSERT_EQ(manager.activeDisplays().size(), 1u);
            EXPECT_EQ(manager.activeDisplays()[0]->address(), LocalProjectors::localConnection(base + 1));
            EXPECT_EQ(count(), 1);
            // The display tries its port (where the fake program does not really listen).
            desktop::processEventsUntil([] { return false; }, 3 * RemoteDisplay::kReconnectMs);
            projectors.stopCounting();
            manager.stopAll();
        }
        const StrangerService::Visits visits = stranger->visits();
        EXPECT_EQ(visits.connections, 0);
        EXPECT_EQ(visits.bytes, 0u);
    }
}

// The system's launcher, keeping what it started so that a failing test can end it.
class EndingLauncher : public ProcessLauncher {
public:
    std::shared_ptr<LaunchedProcess> launch(const VLString& program, const vell::VLStringArray& arguments) override
    {
        last = m_system.launch(program, arguments);
        return last;
    }
    std::shared_ptr<LaunchedProcess> last;

private:
    SystemProcessLauncher m_system;
};

// An environment variable set for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The projector program of the build, started for real, its ports held until it starts.
class LocalProjectorProgramsTest : public LocalProjectorsTest {
protected:
    LocalProjectorProgramsTest() { programsListen = true; }
    void SetUp() override
    {
        LocalProjectorsTest::SetUp();
        ASSERT_TRUE(runtime.isValid());
        app.store().setRegistryString(VLString(LocalProjectors::kInstallKey), VLString(LocalProjectors::kInstallValue),
                                      VLString(SUITE_BIN_DIR), util::VLAppConfig::HiveMachine);
    }
    // Runs start, which starts programs, as the Presenter would start them: offscreen, in a
    // runtime folder of their own; the reserved ports are let go for them first.
    void startPrograms(const std::function<void()>& start)
    {
        ports.release();
        const ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
        const ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().toStdString());
        start();
    }

    QTemporaryDir runtime; // the projectors' instance registry, apart from the desktop's
};

// The projector program of the build, started for real: it listens a while after its start,
// and its display connects then, without a send that would reconnect it, so that the catch-up
// of a newly connected display reaches it.
TEST_F(LocalProjectorProgramsTest, TheDisplayOfAStartedProjectorConnectsOnceTheProgramListens)
{
    EndingLauncher system;
    LocalProjectors projectors(manager, app.store(), system);
    ASSERT_TRUE(projectors.findProjectorProgram());
    startPrograms([&] { EXPECT_TRUE(projectors.startWindowed()); });
    ASSERT_NE(system.last, nullptr);

    // The display thread publishes its connected row before it tells the application, so the
    // wait is for both.
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] {
            const auto displays = manager.activeDisplays();
            return displays.size() == 1 && displays[0]->rowSnapshot()->connected &&
                   app.onDisplayConnectedCalls() > 0;
        },
        60000))
        << "the display never connected";
    EXPECT_EQ(app.onDisplayConnectedCalls(), 1);

    // The display asks the program to shut down when it goes (as at exit, where the end is
    // not the user's and leaves the count alone).
    projectors.stopCounting();
    manager.stopAll();
    EXPECT_TRUE(desktop::processEventsUntil([&] { return system.last->hasEnded(); }, 60000))
        << "the projector outlived its display";
    if (!system.last->hasEnded())
        system.last->terminate();
    EXPECT_EQ(count(), 1);
}

// The started projector program of this process listening on port (from its command line);
// 0 when there is none.
pid_t projectorOnPort(int port)
{
    const QByteArray wanted = QByteArray("--port") + '\0' + QByteArray::number(port) + '\0';
    for (const pid_t pid : presentertest::childrenNamed(::getpid(), LocalProjectors::kProgramName)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(wanted))
            return pid;
    }
    return 0;
}

// Whether the projector program is still a process of this one, running or a zombie.
bool isUncollected(pid_t pid)
{
    const std::vector<pid_t> children = presentertest::childrenNamed(::getpid(), LocalProjectors::kProgramName);
    return std::find(children.begin(), children.end(), pid) != children.end();
}

// Real projector programs, killed as a crash would kill them: each is collected, whatever its
// kind, also after its row went or once the Presenter began to exit; none stays a zombie. A
// child that other code of the process started is left for that code to collect.
TEST_F(LocalProjectorProgramsTest, EveryStartedProjectorIsCollectedWhenKilled)
{
    app.options().setLocalProjectorCount(3);
    SystemProcessLauncher system;
    LocalProjectors projectors(manager, app.store(), system);
    ASSERT_TRUE(projectors.findProjectorProgram());
    // A full-screen projector on the second monitor (port base), three windowed ones after it.
    startPrograms([&] {
        projectors.autoStart({CRect(0, 0, 800, 600), CRect(800, 0, 1600, 600)}, CRect(100, 100, 500, 500));
    });
    EXPECT_TRUE(desktop::processEventsUntil([&] { return projectors.startingCount() == 0; }, 120000));
    // Another part's child, ended and not collected yet (WNOWAIT) while the projectors are.
    pid_t other = 0;
    char shell[] = "/bin/sh", option[] = "-c", script[] = "exit 7";
    char* otherArgv[] = {shell, option, script, nullptr};
    ASSERT_EQ(::posix_spawn(&other, shell, nullptr, nullptr, otherArgv, environ), 0);
    siginfo_t ended{};
    ASSERT_EQ(::waitid(P_PID, id_t(other), &ended, WEXITED | WNOWAIT), 0);

    struct Case {
        const char* what;
        int port;
        bool atExit;
        bool removeRow;
    };
    const std::vector<Case> cases{
        {"full-screen", base, false, false},
        {"windowed", base + 1, false, false},
        {"windowed, its row removed", base + 2, false, true},
        {"windowed, at exit", base + 3, true, false},
    };
    std::vector<pid_t> pids;
    for (const Case& c : cases) {
        pids.push_back(projectorOnPort(c.port));
        EXPECT_NE(pids.back(), 0) << c.what;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        if (pids[i] == 0)
            continue;
        if (cases[i].atExit)
            projectors.stopCounting();
        if (cases[i].removeRow)
            projectors.remove(LocalProjectors::localConnection(cases[i].port));
        ::kill(pids[i], SIGKILL);
        EXPECT_TRUE(desktop::processEventsUntil([&] { return !isUncollected(pids[i]); }, 60000))
            << cases[i].what << ": the killed projector was not collected";
    }
    // The windowed one killed while the Presenter runs is the only end that lowered the count.
    EXPECT_EQ(count(), 1);
    int status = 0;
    EXPECT_EQ(::waitpid(other, &status, WNOHANG), other) << "another part's child was collected";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
    manager.stopAll();
    // What the test could not see collected is collected here, so no zombie outlives it.
    for (const pid_t pid : pids)
        if (pid != 0 && isUncollected(pid))
            presentertest::waitForChildExit(pid, std::chrono::seconds(0));
}

// The display of the projector the Presenter started, once connected (60 s at most); null
// when there is none.
RemoteDisplayRef connectedDisplay(RemoteDisplayManager& manager)
{
    RemoteDisplayRef connected;
    desktop::processEventsUntil(
        [&] {
            const auto displays = manager.activeDisplays();
            connected = displays.size() == 1 && displays[0]->rowSnapshot()->connected ? displays[0] : nullptr;
            return connected != nullptr;
        },
        60000);
    return connected;
}

// Whether the child process has ended (it is collected then).
bool hasEnded(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// Another user's Projector, or a plain service, on the local projectors' first port, started
// apart from the Presenter. The Presenter's projector goes to a port of its own and works;
// the other program is never spoken to, nor adopted as a display, and outlives the end of the
// Presenter's projector.
TEST_F(LocalProjectorProgramsTest, AnotherProgramOnTheLocalPortIsNeitherAdoptedNorEnded)
{
    QTemporaryDir elsewhere; // the other Projector's runtime folder
    ASSERT_TRUE(elsewhere.isValid());
    for (const bool projector : {true, false}) {
        SCOPED_TRACE(projector ? "another Projector" : "a plain service");
        std::optional<presentertest::ProjectorProcess> otherProjector;
        std::optional<StrangerService> service;
        int taken = 0;
        if (projector) {
            otherProjector.emplace(elsewhere.path().toStdString());
            ASSERT_TRUE(otherProjector->waitUntilListening());
            taken = otherProjector->port();
        } else {
            service.emplace();
            ASSERT_TRUE(service->listening());
            taken = service->port();
        }
        app.store().setRegistryInteger(VLString(Options::kGroup), VLString(LocalProjectors::kBasePortSetting), taken);
        EndingLauncher system;
        {
            LocalProjectors projectors(manager, app.store(), system);
            ASSERT_TRUE(projectors.findProjectorProgram());
            startPrograms([&] { EXPECT_TRUE(projectors.startWindowed()); });
            ASSERT_NE(system.last, nullptr);
            const RemoteDisplayRef display = connectedDisplay(manager);
            EXPECT_NE(display, nullptr) << "the Presenter's own projector never connected";
            if (display) {
                EXPECT_NE(display->address().port(), taken);
            }
            // The Presenter ends: its projector is shut down, and only that one.
            projectors.stopCounting();
            manager.stopAll();
            EXPECT_TRUE(desktop::processEventsUntil([&] { return system.last->hasEnded(); }, 60000))
                << "the projector outlived its display";
            if (!system.last->hasEnded())
                system.last->terminate();
        }
        if (otherProjector) {
            EXPECT_FALSE(desktop::processEventsUntil([&] { return hasEnded(otherProjector->pid()); }, 3000))
                << "the other Projector was ended";
        } else {
            const StrangerService::Visits visits = service->visits();
            EXPECT_EQ(visits.connections, 0);
            EXPECT_EQ(visits.bytes, 0u);
        }
    }
}

// A full-screen projector that crashed keeps its row, disconnected; another program that then
// listens on its port is never reached: not by the display's reconnects, nor by the shutdown at
// exit.
TEST_F(LocalProjectorProgramsTest, ACrashedProjectorsPortTakenByAnotherIsNeverReached)
{
    app.options().setLocalProjectorCount(0);
    EndingLauncher system;
    LocalProjectors projectors(manager, app.store(), system);
    ASSERT_TRUE(projectors.findProjectorProgram());
    startPrograms([&] {
        projectors.autoStart({CRect(0, 0, 800, 600), CRect(800, 0, 1600, 600)}, CRect(100, 100, 500, 500));
    });
    const RemoteDisplayRef display = connectedDisplay(manager);
    ASSERT_NE(display, nullptr) << "the display never connected";
    const pid_t pid = projectorOnPort(base);
    ASSERT_NE(pid, 0);
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return system.last->hasEnded() && !display->rowSnapshot()->connected; }, 60000));

    StrangerService stranger{uint16_t(base)};
    ASSERT_TRUE(stranger.listening());
    // The display would have tried again several times by now.
    desktop::processEventsUntil([] { return false; }, 6 * RemoteDisplay::kReconnectMs);
    EXPECT_EQ(manager.activeDisplays().size(), 1u);
    EXPECT_FALSE(display->rowSnapshot()->connected);
    manager.stopAll();
    const StrangerService::Visits visits = stranger.visits();
    EXPECT_EQ(visits.connections, 0);
    EXPECT_EQ(visits.bytes, 0u);
}

} // namespace

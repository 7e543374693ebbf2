// The service host: unit install and removal, the run cycle, controls, and a real stop by
// SIGTERM, SIGINT or SIGHUP in a child process that reports to a notify socket.
#include <Hearth/servicehost.h>

#include "servicetestsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A service whose run() polls the flags as every service of the suite does.
class PollingService : public util::VLServiceApp {
public:
    // init() returns this status. Zero lets the service go on to run(), any other value stands for
    // a failed start.
    explicit PollingService(vl_status initStatus = 0)
        : VLServiceApp("sample-server", "Sample 100% Server"), m_initStatus(initStatus)
    {
    }
    vl_status init() override { return m_initStatus; }
    vl_status run() override
    {
        // Stored before ranRun is set, so whoever sees ranRun as true finds the thread id already
        // written.
        runThread = std::this_thread::get_id();
        ranRun = true;
        while (runnable()) {
            // run() confirms a pause or continue request by copying the wanted flag to the actual
            // one. Without this the service would never count as paused.
            if (pauseflag() != paused())
                setPausedFlag(pauseflag());
            // Sets how quickly a request is noticed: about 20 ms at most, without keeping a
            // processor busy.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    // Atomic because another thread polls it to learn that run() has begun.
    std::atomic<bool> ranRun{false};
    // A plain field is enough, since the test compares it only after test() has returned.
    std::thread::id runThread;

private:
    vl_status m_initStatus;
};

// The kernel's link gives the full path of this test program, which is what install() must write
// into ExecStart.
std::string ownExecutable()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

} // namespace

TEST(VLServiceApp, InstallWritesAUnitThatDoesNotRunAsRootAndUninstallRemovesIt)
{
    FakeServiceManager manager;
    PollingService service;
    service.setManagerPaths(manager.paths());
    const std::string unitPath = manager.unitRoot() + "/sample-server.service";

    ASSERT_TRUE(service.install(util::kServiceAutoStart));
    const std::string unit = manager.read("units/sample-server.service");
    // The display name "Sample 100% Server" must appear with "%%", as systemd treats a single
    // percent sign as the start of a specifier. Type=notify makes systemd wait for the READY=1
    // notice before it counts the unit as started.
    for (const std::string& line :
         {std::string("Description=Sample 100%% Server\n"), "ExecStart=\"" + ownExecutable() + "\"\n",
          std::string("Type=notify\n"), std::string("DynamicUser=yes\n"), std::string("Restart=on-failure\n"),
          std::string("WantedBy=multi-user.target\n")})
        EXPECT_NE(unit.find(line), std::string::npos) << line << " missing from\n" << unit;
    EXPECT_EQ(unit.find("User=root"), std::string::npos);
    // The whole log is compared, so no further call may slip in. The reload comes first because
    // systemd has to read the new file before it can enable the unit.
    EXPECT_EQ(manager.calls(), "daemon-reload\nenable --now -- sample-server.service\n");

    // An installed unit is never overwritten.
    EXPECT_FALSE(service.install(util::kServiceAutoStart));

    // Emptying the log here leaves only the calls of uninstall() for the comparison below.
    manager.clearCalls();
    EXPECT_TRUE(service.uninstall());
    EXPECT_FALSE(std::filesystem::exists(unitPath));
    // The order is the reverse of the installation: the unit is stopped and disabled while its
    // file still exists, and systemd reloads once the file is gone.
    EXPECT_EQ(manager.calls(), "disable --now -- sample-server.service\ndaemon-reload\n");
    EXPECT_FALSE(service.uninstall());
}

TEST(VLServiceApp, FailedInstallLeavesNothingBehind)
{
    FakeServiceManager manager;
    {
        // systemd refuses: the unit written a moment ago is taken back.
        PollingService service;
        service.setManagerPaths(manager.paths());
        // Only enable fails, after the file has been written and daemon-reload has succeeded, so
        // install() has something to take back.
        manager.failVerb("enable");
        EXPECT_FALSE(service.install(util::kServiceAutoStart));
    }
    {
        // No systemctl at all.
        PollingService service;
        util::VLServiceManagerPaths paths = manager.paths();
        // Only the program path is changed in this copy; the unit folder stays the shared one, so
        // the final check covers this case too.
        paths.systemctl = "/nonexistent/systemctl";
        service.setManagerPaths(paths);
        EXPECT_FALSE(service.install(util::kServiceDemandStart));
        EXPECT_FALSE(service.uninstall());
    }
    {
        // A name that is no unit name.
        class BadName : public util::VLServiceApp {
        public:
            // Used as a file name, this would place the unit outside the unit folder.
            BadName() : VLServiceApp("../escape", "x") {}
            vl_status run() override { return 0; }
        } service;
        service.setManagerPaths(manager.paths());
        EXPECT_FALSE(service.install(util::kServiceAutoStart));
    }
    // All three attempts used the same unit folder, so one check at the end finds anything that
    // one of them left.
    EXPECT_TRUE(std::filesystem::is_empty(manager.unitRoot()));
}

// A failed install or uninstall says why: the file error, or systemctl's own words.
TEST(VLServiceApp, FailedInstallSaysWhy)
{
    struct Case {
        const char* what;
        std::function<void(FakeServiceManager&, util::VLServiceManagerPaths&)> arrange;
        std::string reason; // a part of lastProblem()
    };
    const Case cases[] = {
        {"no systemctl",
         [](FakeServiceManager&, util::VLServiceManagerPaths& paths) { paths.systemctl = "/nonexistent/systemctl"; },
         "/nonexistent/systemctl was not found: the service manager systemd is not installed"},
        {"no unit folder",
         [](FakeServiceManager& manager, util::VLServiceManagerPaths& paths) {
             // This folder is never created, so writing the unit fails with the system's own error
             // text, which has to appear in the message.
             paths.unitRoot = vell::VLString(manager.unitRoot() + "/missing");
         },
         "/missing/sample-server.service could not be written: No such file or directory"},
        {"installed already",
         [](FakeServiceManager& manager, util::VLServiceManagerPaths&) {
             // The file is put there directly, without an installation, so its mere presence must
             // be enough for the refusal.
             manager.write("units/sample-server.service", "[Unit]\n");
         },
         "/units/sample-server.service exists already"},
        {"not booted with systemd",
         [](FakeServiceManager& manager, util::VLServiceManagerPaths&) {
             manager.failVerb("daemon-reload", "System has not been booted with systemd as init system (PID 1). "
                                               "Can't operate.\nFailed to connect to bus: Host is down");
         },
         "systemctl daemon-reload failed (exit status 1): System has not been booted with systemd as init system "
         "(PID 1). Can't operate."},
        {"enable refused",
         [](FakeServiceManager& manager, util::VLServiceManagerPaths&) {
             // The expected message names the command without the "--" that is really passed to
             // systemctl.
             manager.failVerb("enable", "Failed to enable unit: Access denied");
         },
         "systemctl enable --now sample-server.service failed (exit status 1): Failed to enable unit: Access denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeServiceManager manager;
        util::VLServiceManagerPaths paths = manager.paths();
        c.arrange(manager, paths);
        PollingService service;
        service.setManagerPaths(paths);
        EXPECT_FALSE(service.install(util::kServiceAutoStart));
        // Only a part is searched for, because the full paths begin with a temporary folder whose
        // name differs in each run.
        EXPECT_NE(service.lastProblem().toUtf8().find(c.reason), std::string::npos) << service.lastProblem().toUtf8();
    }

    FakeServiceManager manager;
    PollingService service;
    service.setManagerPaths(manager.paths());
    EXPECT_FALSE(service.uninstall());
    EXPECT_NE(service.lastProblem().toUtf8().find("/units/sample-server.service does not exist (not installed)"),
              std::string::npos)
        << service.lastProblem().toUtf8();
    ASSERT_TRUE(service.install(util::kServiceAutoStart));
    // The failed uninstall above left a problem text, so this shows that a successful call clears
    // it.
    EXPECT_TRUE(service.lastProblem().isEmpty());
    manager.failVerb("disable", "Failed to disable unit: Access denied");
    EXPECT_FALSE(service.uninstall());
    EXPECT_NE(service.lastProblem().toUtf8().find("systemctl disable --now sample-server.service failed (exit status 1): "
                                                  "Failed to disable unit: Access denied"),
              std::string::npos)
        << service.lastProblem().toUtf8();
}

// A unit that could not be stopped and disabled (disable --now refused, or still not finished
// when its time is up) keeps its file and says so: the next uninstall tries again and succeeds,
// instead of answering "not installed" about a unit that still runs or starts at boot.
TEST(VLServiceApp, UninstallKeepsTheUnitUntilItIsStoppedAndDisabled)
{
    for (const bool hangs : {true, false}) {
        SCOPED_TRACE(hangs ? "disable --now does not finish" : "disable --now is refused");
        FakeServiceManager manager;
        util::VLServiceManagerPaths paths = manager.paths();
        // Long enough for the stand-in's other verbs on a loaded machine; the hanging one is
        // ended by it.
        paths.commandTimeoutMs = 3000;
        PollingService service;
        service.setManagerPaths(paths);
        const std::string unitPath = manager.unitRoot() + "/sample-server.service";
        // Installed before disable is made to hang or fail, so that there is a real unit to
        // remove.
        ASSERT_TRUE(service.install(util::kServiceAutoStart)) << service.lastProblem().toUtf8();
        if (hangs)
            manager.hangVerb("disable");
        else
            manager.failVerb("disable", "Failed to disable unit: Access denied");

        EXPECT_FALSE(service.uninstall());
        EXPECT_TRUE(std::filesystem::exists(unitPath));
        const std::string problem = service.lastProblem().toUtf8();
        // A hanging command has printed nothing, so the message can only name the time limit; a
        // refused one passes on what systemctl wrote to standard error.
        EXPECT_NE(problem.find(hangs ? "did not finish" : "Access denied"), std::string::npos) << problem;
        EXPECT_NE(problem.find("the unit file " + unitPath + " stays"), std::string::npos) << problem;

        manager.clearVerb("disable");
        EXPECT_TRUE(service.uninstall()) << service.lastProblem().toUtf8();
        EXPECT_FALSE(std::filesystem::exists(unitPath));
    }
}

TEST(VLServiceApp, TestModeRunsOnTheCallingThreadUntilStopped)
{
    PollingService service;
    // test() blocks the calling thread, so the controls have to come from a second one. It waits
    // for ranRun so that they reach a service whose run() has begun.
    std::thread stopper([&] {
        while (!service.ranRun)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        service.control(util::VLServiceApp::kControlPause);
        // Checked right after control() returns, although the loop may need up to 20 ms to notice
        // the request. The new state must therefore be reported by the time control() comes back.
        EXPECT_EQ(service.reportedState(), util::kServicePaused);
        service.control(util::VLServiceApp::kControlContinue);
        EXPECT_EQ(service.reportedState(), util::kServiceRunning);
        // Makes runnable() false, which ends the loop in run() and lets test() return. Without it
        // the test would never finish.
        service.control(util::VLServiceApp::kControlStop);
    });
    service.test();
    // The thread uses service by reference and must have ended before service goes out of scope.
    stopper.join();
    EXPECT_TRUE(service.isTestMode());
    EXPECT_EQ(service.runThread, std::this_thread::get_id());
    EXPECT_FALSE(service.running());
    EXPECT_EQ(service.reportedState(), util::kServiceStopped);
}

TEST(VLServiceApp, FailedInitNeverRunsAndIsTheExitStatus)
{
    PollingService service(VL_STATUS_NOT_FOUND);
    // dispatch() answers true even though init() failed; the failure itself is found in
    // exitStatus().
    EXPECT_TRUE(service.dispatch());
    EXPECT_FALSE(service.ranRun);
    EXPECT_EQ(service.exitStatus(), VL_STATUS_NOT_FOUND);
    EXPECT_EQ(service.reportedState(), util::kServiceStopped);
}

TEST(VLServiceApp, StopsCleanlyOnSignalAndTellsTheManager)
{
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        // Names the signal in a failure message, as the same checks run for all three.
        SCOPED_TRACE(signalNumber);
        // The service manager's end of the notify socket.
        const std::string name = "@hearth-host-" + std::to_string(::getpid()) + "-" + std::to_string(signalNumber);
        const int listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The first byte stays zero from the initialisation and marks an abstract name. The text
        // after "@" follows it, so the length passed to bind is the full name.size().
        std::memcpy(address.sun_path + 1, name.data() + 1, name.size() - 1);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address),
                         static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())), 0);
        // Ends the receive loops below with an empty string if the child dies or stays silent.
        timeval limit {20, 0};
        ::setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

        // The socket is bound before the fork, so the child's first notice already finds a
        // receiver.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("NOTIFY_SOCKET", name.c_str(), 1);
            // The child leaves through _exit, so it neither returns into the test framework nor
            // runs the exit handlers it shares with the parent. It ends with 0 only if dispatch()
            // succeeded, run() was entered and the exit status is 0, otherwise with 3.
            PollingService service;
            const bool ran = service.dispatch();
            ::_exit(ran && service.ranRun && service.exitStatus() == 0 ? 0 : 3);
        }

        auto receive = [&] {
            char buffer[256];
            const ssize_t count = ::recv(listener, buffer, sizeof buffer, 0);
            return count < 0 ? std::string() : std::string(buffer, static_cast<size_t>(count));
        };
        std::string notice;
        // Other notices may come first and are skipped until the wanted one arrives or an empty
        // result tells of a time-out. The signal is sent only after READY=1, since one that
        // arrives before the service handles signals would simply end the child.
        while (notice.find("READY=1") == std::string::npos && !(notice = receive()).empty()) {
        }
        EXPECT_NE(notice.find("READY=1"), std::string::npos);
        ::kill(child, signalNumber);
        // The last notice is looked at before another is received, so the loop doesn't wait if it
        // already holds the wanted text.
        while (notice.find("STOPPING=1") == std::string::npos && !(notice = receive()).empty()) {
        }
        EXPECT_NE(notice.find("STOPPING=1"), std::string::npos);

        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // If the service did not catch the signal, its default action would end the child and this
        // check would name the signal.
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        ::close(listener);
    }
}

// The Presenter program of the build on an X server of the test's own with two monitors side by
// side, its main window on the first: the full-screen Projector it starts by itself covers the
// second monitor, and ends with the Presenter.
#include "projectorprocess.h"
#include "xserver.h"

#include <Presenter/workers/advertlistener.h>
#include <Presenter/workers/localprojectors.h>

#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>

#include <desktop/testing/reservedports.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <testmain/waituntil.h>

extern char** environ;

namespace {

using presentertest::childrenNamed;
using projectortest::XArea;
using vell::VLString;

constexpr std::chrono::seconds kWait{60};

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit = kWait)
{
    return suite_testing::waitUntil(done, limit);
}

bool running(pid_t pid) { return ::kill(pid, 0) == 0; }

std::string describe(const std::vector<XArea>& areas)
{
    std::string text;
    for (const XArea& a : areas)
        text += " " + std::to_string(a.width) + "x" + std::to_string(a.height) + "+" + std::to_string(a.x) + "+" +
                std::to_string(a.y);
    return text.empty() ? " none" : text;
}

} // namespace

TEST(PresenterOnTwoMonitors, TheAutomaticProjectorCoversTheSecondMonitor)
{
    if (::access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "no X server could be started (Xvfb)";
    const std::vector<XArea> monitors{{0, 0, 1920, 1080}, {1920, 0, 1280, 720}};
    projectortest::XServer server;
    ASSERT_TRUE(server.start(monitors)) << "Xvfb with two monitors (xrandr)";

    // The program's settings, in the registry of this test's home that the program inherits:
    // discovery at a port where nothing listens, and the local projector's port, held until the
    // program starts.
    desktop::testing::ReservedPorts projectorPort(1);
    ASSERT_NE(projectorPort.first(), 0);
    {
        cantica::Cantica module;
        cantica::SongConfig config(VLString(SUITE_BIN_DIR), module);
        config.setRegistryInteger(VLString("presenter/options"), VLString(presenter::AdvertListener::kPortSetting), 1);
        config.setRegistryInteger(VLString("presenter/options"), VLString(presenter::LocalProjectors::kBasePortSetting),
                                  projectorPort.first());
    }

    const projectortest::XClientScope client(server);
    const std::string program = std::string(SUITE_BIN_DIR) + "/Presenter";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t presenter = 0;
    projectorPort.release();
    ASSERT_EQ(::posix_spawn(&presenter, program.c_str(), nullptr, nullptr, argv, environ), 0);

    std::vector<pid_t> projectors;
    std::vector<XArea> shown;
    const bool covered = waitUntil([&] {
        projectors = childrenNamed(presenter, "Projector");
        shown = projectors.size() == 1 ? server.shownWindowsOf(projectors[0]) : std::vector<XArea>();
        return shown == std::vector{monitors[1]} || !running(presenter);
    }) && running(presenter);
    EXPECT_TRUE(covered) << projectors.size() << " Projectors started; windows:" << describe(shown);
    const std::vector<XArea> main = server.shownWindowsOf(presenter);
    ASSERT_FALSE(main.empty()) << "the Presenter showed no window";
    EXPECT_LT(main.back().x + main.back().width / 2, monitors[0].width) << "the main window on the first monitor";

    // The main window's close ends the Presenter, and with it its Projectors.
    EXPECT_TRUE(waitUntil([&] { return server.closeWindowsOf(presenter) > 0; }));
    int status = 0;
    EXPECT_TRUE(waitUntil([&] { return ::waitpid(presenter, &status, WNOHANG) == presenter; })) << "the Presenter stayed";
    if (running(presenter)) {
        ::kill(presenter, SIGKILL);
        ::waitpid(presenter, &status, 0);
    }
    for (pid_t projector : projectors) {
        EXPECT_TRUE(waitUntil([&] { return !running(projector); })) << "a Projector outlived the Presenter";
        if (running(projector))
            ::kill(projector, SIGKILL);
    }
}

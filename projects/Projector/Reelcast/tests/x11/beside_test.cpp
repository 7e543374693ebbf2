// Reelcast with the build's Projector on an X server of the test's own: the Projector it starts
// opens beside the remote's window, so the remote's buttons stay in sight, and ends with the
// remote.
#include "x11testing.h"

#include <Reelcast/controllers/projectorplace.h>
#include <Reelcast/reelcast.h>

#include <BeamcoreUi/projectorconfig.h>
#include <desktop/offscreenapp.h>
#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using projectortest::XArea;
using vell::VLString;

constexpr int kWaitMs = 60000;

bool overlap(const XArea& a, const XArea& b)
{
    return std::max(a.x, b.x) < std::min(a.x + a.width, b.x + b.width) &&
           std::max(a.y, b.y) < std::min(a.y + a.height, b.y + b.height);
}

std::string describe(const XArea& area)
{
    return std::to_string(area.width) + "x" + std::to_string(area.height) + "+" + std::to_string(area.x) + "+" +
           std::to_string(area.y);
}

} // namespace

TEST(ReelcastOnX11, TheStartedProjectorOpensBesideTheRemote)
{
    // Reelcast starts the "Projector" beside its program: here, the build's Projector on a port
    // held free until the remote starts it (its own would be the first instance's fixed one).
    desktop::testing::ReservedPorts projectorPort(1);
    ASSERT_NE(projectorPort.first(), 0);
    const std::string script = vell::VLFilename::getProgramDir().toUtf8() + "/Projector";
    std::ofstream(script) << "#!/bin/sh\nexec \"" SUITE_BIN_DIR "/Projector\" \"$@\" --port " << projectorPort.first()
                          << "\n";
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);

    reelcast::ReelcastOptions options;
    options.imageFolder = VLString(REELCAST_IMAGE_DIR);
    // Where nothing listened a moment ago: the record's port until the started Projector's
    // entry names its own.
    options.fallbackPort = desktop::testing::ReservedPorts(1).first();
    options.startWindowMs = kWaitMs; // a loaded machine may be slow to start the Projector
    auto app = std::make_unique<reelcast::Reelcast>(theAppConfig(), options);
    projectorPort.release();
    ASSERT_TRUE(app->InitInstance());
    const pid_t projector = pid_t(app->startedPid());
    ASSERT_GT(projector, 0);
    ASSERT_EQ(app->records().size(), 1u);
    EXPECT_TRUE(app->records()[0]->isConnected());

    std::vector<XArea> remote, shown;
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] {
            remote = reelcastx11::xServer().shownWindowsOf(::getpid());
            shown = reelcastx11::xServer().shownWindowsOf(projector);
            return remote.size() == 1 && shown.size() == 1;
        },
        kWaitMs))
        << "the remote or the Projector showed no window";
    if (remote.size() == 1 && shown.size() == 1) {
        EXPECT_FALSE(overlap(remote[0], shown[0]))
            << "the remote at " << describe(remote[0]) << ", the Projector at " << describe(shown[0]);
        EXPECT_GE(shown[0].width, reelcast::kMinimumWidth) << describe(shown[0]);
    }

    // The Projector ends with the remote (it is asked to shut down) and is collected by it; how
    // long that took is told, not judged, as the machine may be loaded.
    const auto closed = std::chrono::steady_clock::now();
    app.reset();
    EXPECT_FALSE(vell::VLProcess::isRunning(projector)) << "the started Projector outlived the remote";
    std::printf("the started Projector ended %lld ms after the remote\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - closed)
                                           .count()));
    std::remove(script.c_str());
}

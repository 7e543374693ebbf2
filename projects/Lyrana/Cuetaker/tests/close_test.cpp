// Closing the musicians' screen's main window ends the program after storing its placement, also
// when it closes under one of its choosers.
#include "../../FollowerCore/tests/programclose.h"

#include <Cuetaker/cuetakerapp.h>

#include <LeaderSync/ui/leaderlistener.h>

#include <Hearth/appconfig.h>
#include <desktop/testing/qtapptest.h>

using namespace cuetaker;
using vell::VLString;

namespace {

// Runs the whole program in the test process, closes its main window directly or under an open
// chooser, and checks that the run returns 0 with the listener stopped and the window gone.
class CuetakerCloseTest : public desktop::testing::QtAppTest {};

} // namespace

TEST_F(CuetakerCloseTest, ClosingTheMainWindowEndsTheProgram)
{
    util::VLAppConfig store(VLString("CuetakerCloseTest"));
    // With the old placement removed, the width read at the end must have been stored during this
    // run.
    store.removeRegistryKey(VLString("windows/Cuetaker"));
    followertest::withoutDiscovery(store);
    CuetakerApp app(store, VLString("CuetakerCloseTest-{instances}"));
    ASSERT_TRUE(app.start(CommandLine(), false));
    EXPECT_EQ(followertest::closeMainWindowAndRun(app), 0);
    EXPECT_TRUE(app.listener().stopped());
    EXPECT_FALSE(app.mainWnd()->hasWindow());
    EXPECT_GT(store.getRegistryInteger(VLString("windows/Cuetaker"), VLString("width"), 0), 0);
}

TEST_F(CuetakerCloseTest, ClosingTheMainWindowUnderAChooserEndsTheProgram)
{
    // Each chooser gets its own program, and the previous one is destroyed at the end of its pass,
    // before the next starts.
    for (const int command : {kCmdSelectProfile, kCmdSelectLeader}) {
        SCOPED_TRACE(command);
        util::VLAppConfig store(VLString("CuetakerCloseTest"));
        followertest::withoutDiscovery(store);
        CuetakerApp app(store, VLString("CuetakerCloseTest-{instances}"));
        ASSERT_TRUE(app.start(CommandLine(), false));
        MainWnd& main = *app.mainWnd();
        // The callback opens the chooser through the same command handler the window uses.
        EXPECT_EQ(followertest::closeMainWindowUnderChooserAndRun(app, [&main, command] { main.onCommand(command); }), 0);
        EXPECT_TRUE(app.listener().stopped());
        EXPECT_FALSE(main.hasWindow());
    }
}

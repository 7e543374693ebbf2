// The stage screen's windows offscreen: the status text drawn instead of the song, the context
// menu's entries and states, Exit from the menu storing the placement as the close box does, and
// the closed window ending the program, also when it closes under a chooser.
#include "../../FollowerCore/tests/programclose.h"

#include <Echoboard/echoboardapp.h>

#include <FollowerCore/advertlistener.h>
#include <LeaderSync/ui/leaderlistener.h>

#include <Hearth/appconfig.h>
#include <desktop/testing/qtapptest.h>
#include <vellrt/vlsocket.h>

#include <QMenu>

#include <memory>

using namespace echoboard;
using vell::VLString;

namespace {

class EchoboardWindowTest : public desktop::testing::QtAppTest {};

} // namespace

TEST_F(EchoboardWindowTest, StatusTextMenuAndExit)
{
    util::VLAppConfig store(VLString("EchoboardWindowTest"));
    store.removeRegistryKey(VLString("windows/Echoboard"));
    store.removeRegistryKey(VLString("options/Echoboard"));
    vell::VLTcpSocket probe;
    probe.open();
    probe.bind(VLString("127.0.0.1"), 0);
    store.setRegistryInteger(VLString(followercore::AdvertListener::kSettingsGroup),
                             VLString(followercore::AdvertListener::kPortSetting), probe.localPort());
    EchoboardApp app(store, VLString("EchoboardWindowTest-{instances}"));
    ASSERT_TRUE(app.start(CommandLine(), false, false));
    MainWnd& main = *app.mainWnd();
    EXPECT_EQ(main.songWnd().currentStatus(), VLString("Waiting for connection to leader..."));

    std::unique_ptr<QMenu> menu(main.makeContextMenu());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 7);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Select &Profile"));
    EXPECT_FALSE(actions[1]->isEnabled());      // no leader known yet
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->data().toInt(), kCmdBlockMode);
    EXPECT_FALSE(actions[3]->isChecked());
    EXPECT_TRUE(actions[4]->isEnabled());
    EXPECT_EQ(actions[6]->data().toInt(), kCmdExit);
    main.onCommand(kCmdBlockMode);
    menu.reset(main.makeContextMenu());
    EXPECT_TRUE(menu->actions()[3]->isChecked());
    EXPECT_FALSE(menu->actions()[4]->isEnabled()); // greyed while block mode is on
    app.leaders().onLeaderAdded(Connection(VLString("stage"), VLString("127.0.0.1"), probe.localPort()));
    menu.reset(main.makeContextMenu());
    EXPECT_TRUE(menu->actions()[1]->isEnabled());

    main.onCommand(kCmdExit);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return !main.hasWindow(); }, 20000));
    EXPECT_GT(store.getRegistryInteger(VLString("windows/Echoboard"), VLString("width"), 0), 0);
    app.stopFollowing();
}

TEST_F(EchoboardWindowTest, ClosingTheMainWindowEndsTheProgram)
{
    util::VLAppConfig store(VLString("EchoboardWindowTest"));
    store.removeRegistryKey(VLString("windows/Echoboard"));
    followertest::withoutDiscovery(store);
    EchoboardApp app(store, VLString("EchoboardWindowTest-{instances}"));
    ASSERT_TRUE(app.start(CommandLine(), false, false));
    EXPECT_EQ(followertest::closeMainWindowAndRun(app), 0);
    EXPECT_TRUE(app.listener().stopped());
    EXPECT_FALSE(app.mainWnd()->hasWindow());
    EXPECT_GT(store.getRegistryInteger(VLString("windows/Echoboard"), VLString("width"), 0), 0);
}

TEST_F(EchoboardWindowTest, ClosingTheMainWindowUnderTheStartUpChooserEndsTheProgram)
{
    util::VLAppConfig store(VLString("EchoboardWindowTest"));
    store.removeRegistryKey(VLString("windows/Echoboard"));
    followertest::withoutDiscovery(store);
    EchoboardApp app(store, VLString("EchoboardWindowTest-{instances}"));
    followertest::closeMainWindowWhenChooserShows(app);
    // The guard ends a chooser that outlives its window instead of hanging the test.
    bool started = false;
    desktop::testing::runLoopAfter([] {}, [&] {
        started = app.start(CommandLine(), false, true);
        return 0;
    });
    ASSERT_TRUE(started);
    EXPECT_FALSE(app.mainWnd()->hasWindow());
    EXPECT_TRUE(app.hasMainWindowClosed());
    EXPECT_EQ(desktop::testing::runLoopAfter([] {}, [&app] { return app.runStarted(); }), 0);
    EXPECT_GT(store.getRegistryInteger(VLString("windows/Echoboard"), VLString("width"), 0), 0);
}

TEST_F(EchoboardWindowTest, ClosingTheMainWindowUnderAMenuChooserEndsTheProgram)
{
    for (const int command : {kCmdSelectProfile, kCmdSelectLeader}) {
        SCOPED_TRACE(command);
        util::VLAppConfig store(VLString("EchoboardWindowTest"));
        store.removeRegistryKey(VLString("windows/Echoboard"));
        followertest::withoutDiscovery(store);
        EchoboardApp app(store, VLString("EchoboardWindowTest-{instances}"));
        ASSERT_TRUE(app.start(CommandLine(), false, false));
        MainWnd& main = *app.mainWnd();
        EXPECT_EQ(followertest::closeMainWindowUnderChooserAndRun(app, [&main, command] { main.onCommand(command); }), 0);
        EXPECT_TRUE(app.listener().stopped());
        EXPECT_FALSE(main.hasWindow());
    }
}

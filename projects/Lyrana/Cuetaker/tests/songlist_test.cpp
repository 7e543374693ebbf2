// The musicians' screen's song list with its real windows offscreen: the leader's mark and the
// shown song kept through every change that makes the list afresh, and its width in a fresh
// home.
#include "../../FollowerCore/tests/programclose.h"
#include "../../FollowerCore/tests/refreshmarks.h"

#include <Cuetaker/cuetakerapp.h>

#include <LeaderSync/ui/leaderlistener.h>

#include <Hearth/appconfig.h>
#include <desktop/testing/qtapptest.h>

using namespace cuetaker;
using vell::VLString;

namespace {

// Runs a real CuetakerApp on a store named for the test and hands leader messages straight to the
// main window's handler, so no leader has to connect. One test replays four songs before each
// refresh case and compares the song set's indices with the marked button. The other starts
// without stored window settings and reads the list's width back after closing. Each test calls
// start before it uses mainWnd.
class CuetakerSongListTest : public desktop::testing::QtAppTest {
protected:
    CuetakerSongListTest()
    {
        store.removeRegistryKey(VLString("windows/Cuetaker"));
        store.removeRegistryKey(VLString("options/Cuetaker"));
        followertest::withoutDiscovery(store);
    }
    ~CuetakerSongListTest() override { app.ExitInstance(); }

    void send(const vell::VLMsg& message)
    {
        app.mainWnd()->onSentMessage(LeaderListener::kMsgLeaderMessage, 0, reinterpret_cast<LPARAM>(&message));
    }

    // Declared before app, which is built on it: members are destroyed in reverse order, so the
    // store lasts as long as the app.
    util::VLAppConfig store{VLString("CuetakerSongListTest")};
    CuetakerApp app{store, VLString("CuetakerSongListTest-{instances}")};
};

} // namespace

TEST_F(CuetakerSongListTest, TheLeadersMarkAndTheShownSongStayThroughEveryRefresh)
{
    ASSERT_TRUE(app.start(CommandLine(), false));
    MainWnd& main = *app.mainWnd();
    const followercore::FollowerSongSet& set = app.songSet();
    const stanzaview::SongListWnd& list = main.songPane().songList();
    for (const followertest::RefreshCase& c : followertest::refreshCases()) {
        SCOPED_TRACE(c.name);
        for (const vell::VLMsg& message : followertest::fourSongsLeaderOnSecond())
            send(message);
        // Shows index 2 by hand while the leader is on index 1, so a refresh that confused the two
        // would be caught.
        main.onCommand(kCmdFirstSong + 2);
        ASSERT_EQ(set.leaderIndex(), 1);
        ASSERT_EQ(set.displayedIndex(), 2);
        followertest::expectMarkedAlone(list, 1);

        // A case without messages gets its refresh from a connection state message; the loop below
        // then sends nothing.
        if (c.messages.empty())
            main.onSentMessage(LeaderListener::kMsgConnectionState, 0, 0);
        for (const vell::VLMsg& message : c.messages)
            send(message);
        EXPECT_EQ(set.leaderIndex(), c.leader);
        EXPECT_EQ(set.displayedIndex(), c.displayed);
        EXPECT_EQ(list.getButtonCount(), set.size());
        followertest::expectMarkedAlone(list, c.leader);
    }
}

TEST_F(CuetakerSongListTest, AFreshHomeStartsTheListAtItsDefaultWidthAndStoresIt)
{
    ASSERT_TRUE(app.start(CommandLine(), false));
    EXPECT_EQ(app.mainWnd()->songPane().songList().size().cx, 200);
    EXPECT_EQ(followertest::closeMainWindowAndRun(app), 0);
    // The fallback is 0, so a width that was never written fails here.
    EXPECT_EQ(store.getRegistryInteger(VLString("windows/Cuetaker"), VLString("songlistwidth"), 0), 200);
}

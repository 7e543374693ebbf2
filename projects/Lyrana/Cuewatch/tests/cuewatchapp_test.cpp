// The whole monitor offscreen against fake leaders on loopback: what a followed leader sends
// becomes lines, a leader chosen by hand while the connection drops again and again never
// deadlocks, exit during a blocked receive is prompt, and closing the window while the
// listener traces into its list ends the program.
#include "fakeleader.h"

#include <Cuewatch/cuewatchapp.h>

#include <FollowerCore/advertlistener.h>
#include <LeaderSync/leaderprotocol.h>
#include <LeaderSync/ui/leaderlistener.h>

#include <Hearth/appconfig.h>
#include <desktop/offscreenapp.h>
#include <desktop/testing/qtapptest.h>
#include <desktop/testing/runloop.h>

#include <vellrt/vlmsgsocket.h>

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace cuewatch;
using vell::VLString;

namespace {

// An upper limit and not a pause: a wait ends as soon as its condition holds, so only a failing
// test takes this long.
constexpr int kWaitMs = 20000;

using leadertest::FakeLeader;

// Port 0 lets the system pick a free port. The number is read before the probe is destroyed, and
// its socket closes with it.
int closedPort()
{
    vell::VLTcpSocket probe;
    probe.listen(VLString("127.0.0.1"), 0);
    return probe.localPort(); // nothing listens there once the probe is gone
}

class CuewatchAppTest : public desktop::testing::QtAppTest {
protected:
    // The settings are written before the app is created and started, so it already finds them.
    // Removing the window's key keeps a placement saved by an earlier test out of this one.
    CuewatchAppTest()
    {
        store.removeRegistryKey(VLString("windows/Cuewatch"));
        // No discovery service: leaders are announced by hand.
        store.setRegistryInteger(VLString(followercore::AdvertListener::kSettingsGroup),
                                 VLString(followercore::AdvertListener::kPortSetting), closedPort());
        app = std::make_unique<CuewatchApp>(store);
        EXPECT_TRUE(app->start(false));
        app->listener()->setRetryMs(100);
    }
    // The first test calls ExitInstance() itself, so there it runs a second time here and must
    // bear that.
    ~CuewatchAppTest() override
    {
        app->ExitInstance();
        app.reset();
    }
    bool hasLine(const std::string& text)
    {
        // Compares whole lines in a copy of the log. It does not run the event loop, so by itself
        // it never sees what is still waiting in the leader queue.
        const MonitorLog& log = app->mainWnd()->monitor().log();
        for (const MonitorLog::Entry& entry : log.entries(0, log.size()))
            if (entry.text.toUtf8() == text)
                return true;
        return false;
    }
    // Messages from a leader get into the list in MainWnd::onAppMessage(), on this very thread, so
    // the wait has to process events; sleeping would never bring the line.
    bool waitForLine(const std::string& text)
    {
        return desktop::processEventsUntil([&] { return hasLine(text); }, kWaitMs);
    }
    // Closes the main window as its close box does and runs the program's event loop.
    int closeAndRun()
    {
        // The close is requested from within the running loop, and the result is the program's
        // exit code.
        return desktop::testing::runLoopAfter([this] { app->mainWnd()->widget()->close(); },
                                              [this] { return app->Run(); });
    }

    util::VLAppConfig store{VLString("CuewatchAppTest")};
    std::unique_ptr<CuewatchApp> app;
};

vell::VLMsg message(int32_t action, int32_t value)
{
    return leadersync::buildActionValue(action, value);
}

} // namespace

TEST_F(CuewatchAppTest, TracesTheFollowedLeaderAndItsMessages)
{
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        socket.send(message(leadersync::ACTION_SELECT_SONG, 2));
        socket.send(message(leadersync::ACTION_BLACKOUT, 0));
        vell::VLMsg ignored;
        // Keeps the connection open: each receive gives up after 50 ms so that stopping() is
        // looked at again, and any result other than a timeout, such as the follower hanging up,
        // ends the handler.
        while (!leader.stopping() && socket.receive(ignored, 50) == VL_STATUS_TIMEOUT) {
        }
    });
    const Connection stage = leader.connection("stage");
    app->leaders()->onLeaderAdded(stage);
    EXPECT_TRUE(waitForLine("Connecting to leader: " + stage.getDisplayString().toUtf8()));
    EXPECT_TRUE(waitForLine("Connected to leader"));
    EXPECT_TRUE(waitForLine("Selecting song at index 2"));
    EXPECT_TRUE(waitForLine("Blackout: CLEAR"));
    // These need no wait: the listener traces them before it can pass on any message, and the
    // messages are listed by now.
    EXPECT_TRUE(hasLine("CuecallerListener - starting"));
    EXPECT_TRUE(hasLine("CuecallerListener - Successfully connected to stage (127.0.0.1) on port " +
                        std::to_string(stage.port())));
    // Exit while the listener waits in a receive: prompt, and the threads are joined.
    app->ExitInstance();
    EXPECT_TRUE(app->listener()->stopped());
}

TEST_F(CuewatchAppTest, ABurstOfMessagesAndConnectionChangesIsListedWhole)
{
    // Two connections, each a burst written at once; the first ends with a hang-up.
    constexpr int kBurst = 3000;
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        // accepted() is 1 during the first connection, so that one sends songs 0 to 2999 and the
        // second 3000 to 5999. With no index sent twice, a lost, repeated or misplaced line shows
        // up in the comparison.
        const int first = (leader.accepted() - 1) * kBurst;
        for (int32_t song = first; song < first + kBurst; ++song)
            if (socket.send(message(leadersync::ACTION_SELECT_SONG, song)) != VL_STATUS_SUCCESS)
                return;
        // Without this the second connection would end too, and further reconnects would add lines
        // that the expected list does not have.
        if (leader.accepted() > 1)
            leader.holdOpen(socket);
    });
    std::vector<std::string> expected{"Connected to leader"};
    for (int song = 0; song < 2 * kBurst; ++song) {
        // The hang-up falls between songs 2999 and 3000. In all 6003 lines are expected, far below
        // MonitorLog::kMaxEntries, so the log itself drops none of them.
        if (song == kBurst) {
            expected.push_back("Lost connection to leader");
            expected.push_back("Connected to leader");
        }
        expected.push_back("Selecting song at index " + std::to_string(song));
    }
    app->leaders()->onLeaderAdded(leader.connection("stage"));
    // Lines are listed in the order they come, so once the last one is there the others must be as
    // well.
    ASSERT_TRUE(waitForLine(expected.back()));

    std::vector<std::string> listed;
    const MonitorLog& log = app->mainWnd()->monitor().log();
    for (const MonitorLog::Entry& entry : log.entries(0, log.size())) {
        const std::string text = entry.text.toUtf8();
        // Keeps the song lines and both connection changes. "Connected to leader" does not contain
        // "connection to leader" and needs its own test, an exact one, which leaves out
        // "Connecting to leader: ...".
        if (text.rfind("Selecting song", 0) == 0 || text.find("connection to leader") != std::string::npos ||
            text == "Connected to leader")
            listed.push_back(text);
    }
    EXPECT_EQ(listed, expected);
}

TEST_F(CuewatchAppTest, ALeaderChosenByHandWhileTheConnectionDropsNeverDeadlocks)
{
    // One leader hangs up at once, again and again; the other holds its followers.
    FakeLeader flaky([](vell::VLMsgSocket&) {});
    FakeLeader steady([&](vell::VLMsgSocket& socket) { steady.holdOpen(socket); });
    // A short retry makes the drops frequent, so that many of the selections below meet a
    // connection that is just going up or down.
    app->listener()->setRetryMs(10);
    app->leaders()->onLeaderAdded(flaky.connection("flaky"));
    app->leaders()->onLeaderAdded(steady.connection("steady"));
    for (int round = 0; round < 40; ++round) {
        // Index 0 is flaky and index 1 steady, the order in which they were added.
        app->leaders()->selectLeader(round % 2);
        // The condition is never true, so this processes events for the full 5 ms and gives the
        // listener time to act on the choice.
        desktop::processEventsUntil([] { return false; }, 5);
    }
    app->leaders()->selectLeader(1);
    // Being connected is not enough, since flaky also accepts for a moment; the connection must be
    // steady's.
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] { return app->listener()->isConnected() && app->listener()->connection() == steady.connection("steady"); },
        kWaitMs));
    // Shows that the dropping leader was really reached; otherwise the rounds would have tested
    // nothing.
    EXPECT_GT(flaky.accepted(), 0);
}

TEST_F(CuewatchAppTest, EveryAdvertIsTracedAndOnlyLeadersAreListed)
{
    followercore::AdvertListener& discovery = *app->discovery();
    util::VLAdvert projector;
    projector.uuid(vell::VLUUID::fromString(VLString(util::VLAdvert::kProjectorServiceId)));
    projector.title(VLString("Hall projector"));
    projector.set(VLString("connection"), vell::VLValue(VLString("tcp:hall:12000")));
    util::VLAdvert leader;
    leader.uuid(vell::VLUUID::fromString(VLString(leadersync::kLeaderServiceId)));
    leader.title(VLString("Stage"));
    leader.set(VLString("connection"), vell::VLValue(VLString("tcp:stage\nfake:10700")));
    // Both adverts are handed straight to the discovery client as messages, since the fixture has
    // pointed it at a port where no service answers.
    for (const util::VLAdvert* advert : {&projector, &leader}) {
        vell::VLMsg added(AdvertNotifyClient::MSG_SERVICE_ADDED);
        advert->saveToMsg(added);
        discovery.handle(added);
    }
    vell::VLMsg removed(AdvertNotifyClient::MSG_SERVICE_REMOVED);
    projector.saveToMsg(removed);
    discovery.handle(removed);

    EXPECT_TRUE(waitForLine("MSG_SERVICE_ADDED: Hall projector on hall port 12000"));
    EXPECT_TRUE(hasLine("MSG_SERVICE_REMOVED: Hall projector on hall port 12000"));
    // A host name from the network stays on its one line.
    EXPECT_TRUE(hasLine("MSG_SERVICE_ADDED: Stage on stage\\x0Afake port 10700"));
    EXPECT_TRUE(desktop::processEventsUntil([&] { return app->leaders()->leaders().size() == 1; }, kWaitMs));
}

TEST_F(CuewatchAppTest, ClosingTheWindowWhileTheListenerTracesIntoItEndsTheProgram)
{
    // No leader: the listener traces every retry into the list, as fast as it can.
    app->listener()->setRetryMs(1);
    // This line shows that the listener is in its retry loop, so the close below comes while it is
    // adding lines.
    ASSERT_TRUE(waitForLine("CuecallerListener - no connection - sleeping"));
    EXPECT_EQ(closeAndRun(), 0);
    EXPECT_TRUE(app->listener()->stopped());
    // The MainWnd object outlives its window, so it can still be asked here.
    EXPECT_FALSE(app->mainWnd()->hasWindow());
    // The fixture removed this key before the start, so a width above 0 must have been saved
    // during this run.
    EXPECT_GT(store.getRegistryInteger(VLString("windows/Cuewatch"), VLString("width"), 0), 0);
}

TEST_F(CuewatchAppTest, ClosingTheWindowWhileALeaderSendsEndsTheProgram)
{
    FakeLeader leader([&](vell::VLMsgSocket& socket) {
        // Sends without a pause until the follower is gone and send() fails. The index wraps from
        // 49 to 0, so the line waited for below comes up again and again.
        for (int32_t song = 0; !leader.stopping(); song = (song + 1) % 50) {
            if (socket.send(message(leadersync::ACTION_SELECT_SONG, song)) != VL_STATUS_SUCCESS)
                return;
        }
    });
    app->leaders()->onLeaderAdded(leader.connection("stage"));
    ASSERT_TRUE(waitForLine("Selecting song at index 1"));
    EXPECT_EQ(closeAndRun(), 0);
    EXPECT_TRUE(app->listener()->stopped());
}

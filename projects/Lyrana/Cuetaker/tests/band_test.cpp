// The band test: a real leader server (FollowerManager with a scripted owner on this thread), a
// real leader listener and Cuetaker with its windows, on loopback: the full sync, changes as
// the leader makes them, the leader closing (the set and the song stay), a leader gone silent
// without closing, a new leader on the same port (one rebuild of the set), and a flood of
// selects that ends on the last one.
#include "../../FollowerCore/tests/followertestsupport.h"

#include <Cuetaker/cuetakerapp.h>

#include <FollowerCore/advertlistener.h>

#include <LeaderSync/followermanager.h>
#include <LeaderSync/leaderprotocol.h>
#include <LeaderSync/syncsnapshot.h>
#include <LeaderSync/ui/leaderlistener.h>

#include <Hearth/appconfig.h>
#include <desktop/testing/qtapptest.h>
#include <desktop/testing/reservedports.h>
#include <vellrt/vlmsgcodec.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

using namespace cuetaker;
using vell::VLString;

namespace {

constexpr int kWaitMs = 20000;

bool waitFor(const std::function<bool()>& condition)
{
    return desktop::processEventsUntil(condition, kWaitMs);
}

// The leader's side: a song set as the follower server syncs it, the owner's thread being
// this test's window thread.
class ScriptedLeader {
public:
    explicit ScriptedLeader(int port, size_t maxFollowers = 64)
    {
        leadersync::FollowerManagerOptions options;
        options.maxFollowers = maxFollowers;
        options.host = VLString("127.0.0.1");
        options.port = port;
        options.advertise = false;
        options.heartbeatMs = 200;
        manager = std::make_unique<leadersync::FollowerManager>(
            options,
            [](std::function<void()> task) {
                return QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
            },
            [this] { return std::make_shared<const leadersync::SyncSnapshot>(snapshot); });
        EXPECT_TRUE(manager->start());
    }
    void addSong(const std::string& title, const std::string& key)
    {
        leadersync::SyncSong song;
        song.text = std::make_shared<const VLString>(followertest::songText(title, key, key));
        snapshot.songs.push_back(song);
        manager->broadcast(leadersync::buildAddSong(*song.text));
    }
    void send(int32_t action, int32_t index, int32_t value)
    {
        manager->broadcast(leadersync::buildLeaderMessage(action, index, value));
    }

    leadersync::SyncSnapshot snapshot;
    std::unique_ptr<leadersync::FollowerManager> manager;
};

class BandTest : public desktop::testing::QtAppTest {
protected:
    BandTest()
    {
        store.removeRegistryKey(VLString("options/Cuetaker"));
        store.removeRegistryKey(VLString("windows/Cuetaker"));
        // No discovery service here (none listened on its port a moment ago): the leader is
        // announced by hand.
        store.setRegistryInteger(VLString(followercore::AdvertListener::kSettingsGroup),
                                 VLString(followercore::AdvertListener::kPortSetting),
                                 desktop::testing::ReservedPorts(1).first());
        CommandLine options;
        options.tracePath = folder.path().toStdString() + "/trace.txt";
        app = std::make_unique<CuetakerApp>(store, VLString("CuetakerBandTest-{instances}"));
        EXPECT_TRUE(app->start(options, false));
        app->listener().setRetryMs(100);
        app->listener().setReceiveTimeoutMs(1500);
    }
    ~BandTest() override
    {
        app->stopFollowing();
        app.reset();
    }
    followercore::FollowerSongSet& set() { return app->songSet(); }
    std::string shown()
    {
        const cantica::Song* song = app->mainWnd()->songPane().songWnd().getSong();
        return song ? song->info().title().toUtf8() : std::string("-");
    }
    // Whether a line of the state trace holds text.
    bool traced(const std::string& text)
    {
        std::ifstream file(folder.path().toStdString() + "/trace.txt");
        for (std::string line; std::getline(file, line);) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    // Lines of the state trace that begin with start.
    int traceLines(const std::string& start)
    {
        std::ifstream file(folder.path().toStdString() + "/trace.txt");
        int count = 0;
        for (std::string line; std::getline(file, line);)
            count += line.rfind(start, 0) == 0;
        return count;
    }
    void announce(int port) { app->leaders().onLeaderAdded(Connection(VLString("leader-pc"), VLString("127.0.0.1"), port)); }

    QTemporaryDir folder;
    util::VLAppConfig store{VLString("CuetakerBandTest")};
    std::unique_ptr<CuetakerApp> app;
};

} // namespace

TEST_F(BandTest, FollowsTheLeaderThroughChangesAClosedLeaderAndANewOneOnTheSamePort)
{
    auto leader = std::make_unique<ScriptedLeader>(0);
    const int port = leader->manager->port();
    leader->addSong("Opening", "G");
    leader->addSong("Offering", "D");
    leader->addSong("Closing", "A");
    leader->snapshot.selectedSong = 1;
    announce(port);
    EXPECT_TRUE(app->mainWnd()->header().control().button(kCmdSelectLeader)->isEnabled());

    // The full sync: every song, the leader's selection shown (update mode on).
    ASSERT_TRUE(waitFor([&] { return set().size() == 3 && !set().isLoading() && shown() == "Offering"; }));
    EXPECT_TRUE(waitFor([&] { return traceLines("connected") >= 1; }));

    // Changes in the order the leader makes them: the shown song moves, a song before it goes.
    leader->send(leadersync::ACTION_MOVE_SONG, 1, 2);
    leader->send(leadersync::ACTION_REMOVE_SONG, 0, 0);
    leader->send(leadersync::ACTION_TRANSPOSE_SONG, 1, 2);
    ASSERT_TRUE(waitFor([&] { return set().size() == 2 && set().leaderTranspose(1) == 2; }));
    EXPECT_EQ(set().displayedIndex(), 1);
    EXPECT_EQ(shown(), "Offering");
    EXPECT_EQ(set().song(1)->info().keyName().toUtf8(), "E");
    leader->send(leadersync::ACTION_SONG_TEMPO, 1, 120);
    ASSERT_TRUE(waitFor([&] { return app->mainWnd()->header().beat().bpm() == 120; }));

    // The leader closes: the status says so, the set and the song stay.
    leader.reset();
    ASSERT_TRUE(waitFor([&] { return traceLines("disconnected") >= 1; }));
    EXPECT_EQ(set().size(), 2);
    EXPECT_EQ(shown(), "Offering");

    // A new leader on the same port: the listener comes back and the set is rebuilt once.
    const int loadsBefore = traceLines("action=7 ");
    leader = std::make_unique<ScriptedLeader>(port);
    leader->addSong("Welcome", "C");
    leader->snapshot.selectedSong = 0;
    ASSERT_TRUE(waitFor([&] { return set().size() == 1 && shown() == "Welcome"; }));
    EXPECT_EQ(traceLines("action=7 "), loadsBefore + 1);
    EXPECT_EQ(set().song(0)->info().title().toUtf8(), "Welcome");
}

TEST_F(BandTest, ALeaderGoneSilentWithoutClosingIsLostWithinTheListenersLimit)
{
    // A "leader" that takes the connection, speaks once and then never again, not even
    // heartbeats.
    vell::VLTcpSocket server;
    ASSERT_EQ(server.listen(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    announce(server.localPort());
    vell::VLTcpSocket peer;
    ASSERT_TRUE(waitFor([&] { return server.accept(peer, 10) == VL_STATUS_SUCCESS; }));
    const std::vector<uint8_t> heartbeat =
        vell::VLMsgCodec::encode(leadersync::buildActionOnly(leadersync::ACTION_HEARTBEAT));
    ASSERT_EQ(peer.send(heartbeat.data(), heartbeat.size()), VL_STATUS_SUCCESS);
    ASSERT_TRUE(waitFor([&] { return traceLines("connected") >= 1; }));
    EXPECT_TRUE(waitFor([&] { return traceLines("disconnected") >= 1; }));
    EXPECT_EQ(set().size(), 0);
}

TEST_F(BandTest, AFollowerTheLeaderHasNoPlaceForSaysSoUntilAPlaceComesFree)
{
    ScriptedLeader leader(0, 1);
    const int port = leader.manager->port();
    leader.addSong("Welcome", "C");
    auto taken = std::make_unique<vell::VLTcpSocket>();
    ASSERT_EQ(taken->connect(VLString("127.0.0.1"), port), VL_STATUS_SUCCESS);
    ASSERT_TRUE(waitFor([&] { return leader.manager->connectionCount() == 1; }));

    announce(port);
    // Refused again at every try, and never shown as connected meanwhile.
    ASSERT_TRUE(waitFor([&] { return traceLines("refused reason=2 ") >= 2; }));
    EXPECT_TRUE(traced("status=\"The leader has no place for this follower: every place is taken\""));
    EXPECT_EQ(traceLines("connected"), 0);
    EXPECT_EQ(traceLines("disconnected"), 0);

    taken.reset();
    ASSERT_TRUE(waitFor([&] { return set().size() == 1 && traceLines("connected") == 1; }));
    EXPECT_TRUE(traced("status=\"Connected to leader leader-pc\""));
}

TEST_F(BandTest, AFloodOfSelectsEndsOnTheLastOne)
{
    // A leader that sends three songs, then 100,000 selects (about 2 MB) as fast as the
    // follower takes them. How long the follower takes is the benchmark's to measure.
    vell::VLTcpSocket server;
    ASSERT_EQ(server.listen(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    announce(server.localPort());
    auto peer = std::make_unique<vell::VLTcpSocket>();
    ASSERT_TRUE(waitFor([&] { return server.accept(*peer, 10) == VL_STATUS_SUCCESS; }));
    vell::VLMsgSocket leader(peer.release(), true);
    std::atomic<bool> written = false;
    std::thread writer([&] {
        bool sending = true;
        for (const char* title : {"Opening", "Offering", "Closing"})
            sending = sending && leader.send(followertest::addSong(title)) == VL_STATUS_SUCCESS;
        for (int32_t i = 0; sending && i < 100000; ++i)
            sending = leader.send(followertest::action(leadersync::ACTION_SELECT_SONG, i % 3, i % 3)) == VL_STATUS_SUCCESS;
        sending = sending && leader.send(followertest::action(leadersync::ACTION_SELECT_SONG, 1, 1)) == VL_STATUS_SUCCESS;
        written = sending;
    });
    EXPECT_TRUE(waitFor([&] { return written && set().displayedIndex() == 1 && shown() == "Offering"; }));
    leader.shutdown();
    writer.join();
    EXPECT_TRUE(written);
}

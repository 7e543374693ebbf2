// The follower server over loopback: heartbeats only while idle, followers leaving, the state
// reports, a port already in use, the advert, a restart on the same port, the connection cap,
// and followers that stop reading, close mid-stream or write (the leader and the others go on).
#include "leadertestsupport.h"

#include <LeaderSync/leaderprotocol.h>

#include <Hearth/advert.h>

#include <vellrt/vlsocket.h>
#include <vellrt/vluuid.h>

#include <algorithm>

using namespace leadersync;
using leadertest::Leader;
using leadertest::loopbackOptions;
using vell::VLMsg;
using vell::VLString;

namespace {

// Runs a leader and its followers over loopback and judges the leader by what the followers
// receive, by the return value of broadcast and by the state reports. A test usually starts a
// Leader, joins followers past their initial sync, then broadcasts and waits on message counts
// instead of sleeping. Reports are awaited by running the owner's queue from the test. The
// constant is the length of the sync for an empty song set: clear, loading begins, loading
// finished, block mode and selected song. With songs in the set it would be longer.
constexpr size_t kEmptySync = 5;

// Heartbeats have to be recorded for both halves: to show that none came while busy, and to count
// them once idle.
TEST(FollowerManager, HeartbeatsOnlyWhileIdle)
{
    auto options = loopbackOptions();
    options.heartbeatMs = 1000;
    Leader leader(options);
    ASSERT_TRUE(leader.start());
    auto follower = leader.join(kEmptySync);
    follower->keepHeartbeats(true);

    // Busy for longer than the heartbeat interval: each change follows the last one's arrival,
    // which leaves no idle second.
    follower->clear();
    // 1000 * 3 / 2 gives 1500 ms, longer than one interval, so a heartbeat sent on a fixed beat
    // regardless of traffic would fall inside the busy stretch.
    const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.heartbeatMs * 3 / 2);
    for (int i = 0; std::chrono::steady_clock::now() < busyUntil; ++i) {
        leader.manager.broadcast(buildLeaderMessage(ACTION_SELECT_BLOCK, i, i));
        // The list was cleared before the loop, so after change i there should be i + 1 messages.
        ASSERT_TRUE(follower->waitForCount(size_t(i) + 1));
    }
    // Held in a variable so that begin and end below belong to the same container.
    auto busy = follower->actions();
    EXPECT_EQ(std::count(busy.begin(), busy.end(), int32_t(ACTION_HEARTBEAT)), 0);

    // Idle: heartbeats, each carrying the action alone.
    follower->clear();
    // Waiting for two shows that the heartbeat repeats while idle.
    ASSERT_TRUE(follower->waitForCount(2));
    for (const VLMsg& message : follower->messages()) {
        EXPECT_EQ(LeaderMessageReader(message).action(), ACTION_HEARTBEAT);
        EXPECT_EQ(message.getFieldCount(), 1);
    }
}

// Follows the follower count through 0, 2 and 1, and checks it both in the reports and in what
// broadcast returns, which is the number of followers that take the message.
TEST(FollowerManager, FollowerLeavingDoesNotDisturbTheOther)
{
    Leader leader;
    ASSERT_TRUE(leader.start());
    // Stops the test before back() is used on an empty list.
    ASSERT_FALSE(leader.reports.empty());
    EXPECT_EQ(leader.reports.back().kind, FollowerServerState::Kind::Listening);
    EXPECT_EQ(leader.reports.back().port, leader.port());
    EXPECT_EQ(leader.reports.back().followers, 0u);

    auto a = leader.join(kEmptySync);
    auto b = leader.join(kEmptySync);
    ASSERT_TRUE(leader.waitForFollowers(2));
    // The report with the new count may come later than the count itself, so the owner's queue is
    // run until it shows up.
    EXPECT_TRUE(leader.owner.runUntil([&] { return leader.reports.back().followers == 2; }));
    EXPECT_EQ(leader.manager.broadcast(buildLeaderMessage(ACTION_SELECT_SONG, -1, -1)), 2u);
    EXPECT_TRUE(a->waitForCount(kEmptySync + 1));
    EXPECT_TRUE(b->waitForCount(kEmptySync + 1));

    a->close();
    ASSERT_TRUE(leader.waitForFollowers(1));
    EXPECT_TRUE(leader.owner.runUntil([&] { return leader.reports.back().followers == 1; }));
    EXPECT_EQ(leader.reports.back().describe(),
              VLString("1 follower on port ") + VLString::number(int(leader.port())));
    // Drops the sync and the earlier selection, so that front() below is the blackout.
    b->clear();
    EXPECT_EQ(leader.manager.broadcast(buildLeaderMessage(ACTION_BLACKOUT, 0, 1)), 1u);
    ASSERT_TRUE(b->waitForCount(1));
    EXPECT_EQ(b->actions().front(), ACTION_BLACKOUT);
}

// A UDP socket on a free loopback port standing in for the discovery service.
struct AdvertReceiver {
    // Port 0 lets the system choose a free port. The checks are EXPECT because the fatal ASSERT
    // forms cannot be used in a constructor.
    AdvertReceiver()
    {
        EXPECT_EQ(socket.open(), VL_STATUS_SUCCESS);
        EXPECT_EQ(socket.bind("127.0.0.1", 0), VL_STATUS_SUCCESS);
    }
    // Reads at most one datagram. False means that none came in time or that the one that came was
    // not an advert.
    bool receive(util::VLAdvert& advert, int32_t timeoutMs)
    {
        std::vector<uint8_t> buffer(2048);
        size_t got = 0;
        vell::VLIPAddress from;
        uint16_t fromPort = 0;
        if (socket.receiveFrom(buffer.data(), buffer.size(), got, from, fromPort, timeoutMs) != VL_STATUS_SUCCESS)
            return false;
        return util::VLAdvert::fromDatagram(buffer.data(), got, advert) == VL_STATUS_SUCCESS;
    }
    vell::VLUdpSocket socket;
};

// The receiver must be bound already, as its port number is copied into the options here.
leadersync::FollowerManagerOptions advertisingOptions(const AdvertReceiver& receiver)
{
    auto options = loopbackOptions();
    options.advertise = true;
    options.advertPort = receiver.socket.localPort();
    options.advertTargets.add("127.0.0.1");
    options.hostName = "stage-pc";
    return options;
}

TEST(FollowerManager, AdvertisesThePortInUse)
{
    // Declared before the leader, so the port is bound before the first advert goes out and stays
    // open until the leader has been destroyed.
    AdvertReceiver receiver;
    Leader leader(advertisingOptions(receiver));
    ASSERT_TRUE(leader.start());
    util::VLAdvert advert;
    ASSERT_TRUE(receiver.receive(advert, 10000));
    EXPECT_EQ(advert.uuid(), vell::VLUUID::fromString(kLeaderServiceId));
    EXPECT_EQ(advert.title(), VLString("Cuecaller"));
    EXPECT_EQ(advert.info().name(), VLString("Cuecaller"));
    EXPECT_EQ(advert.status(), 0u);
    const VLString connection = advert.connection();
    const auto parts = connection.split(":");
    // The connection string has the form tcp:stage-pc:port, hence three parts. ASSERT protects the
    // indexing below.
    ASSERT_EQ(parts.size(), 3) << connection.toUtf8();
    EXPECT_EQ(parts[0], VLString("tcp"));
    EXPECT_EQ(parts[1], VLString("stage-pc"));
    EXPECT_EQ(parts[2], VLString::number(int(leader.port())));
}

TEST(FollowerManager, PortInUseIsReportedAndNothingIsAdvertised)
{
    Leader first;
    ASSERT_TRUE(first.start());

    AdvertReceiver receiver;
    auto options = advertisingOptions(receiver);
    // Takes the port the first leader is listening on, which makes the second leader's start fail.
    options.port = first.port();
    Leader second(options);
    EXPECT_FALSE(second.start());
    ASSERT_FALSE(second.reports.empty());
    EXPECT_EQ(second.reports.back().kind, FollowerServerState::Kind::NotListening);
    EXPECT_EQ(second.reports.back().port, first.port());
    EXPECT_NE(second.reports.back().describe().find(VLString::number(int(first.port()))), -1);
    EXPECT_TRUE(second.manager.advert().connection().isEmpty());
    util::VLAdvert advert;
    EXPECT_FALSE(receiver.receive(advert, 300)) << "a leader that does not listen advertises nothing";

    // The first leader is unaffected.
    auto follower = first.join(kEmptySync);
    EXPECT_EQ(follower->count(), kEmptySync);
}

TEST(FollowerManager, RestartedLeaderListensAtOnceOnTheSamePort)
{
    // Kept outside the inner block because the first leader is destroyed at its end and the second
    // one needs the number.
    uint16_t port = 0;
    {
        Leader leader;
        ASSERT_TRUE(leader.start());
        port = leader.port();
        auto follower = leader.join(kEmptySync);
        // Stopped while the follower is still connected, so the leader's side closes first. In TCP
        // that is the side left in TIME_WAIT, which is the condition the restart has to cope with.
        leader.manager.stop();
        EXPECT_TRUE(follower->waitForClose()) << "stopping closes every follower";
        EXPECT_EQ(leader.manager.state().kind, FollowerServerState::Kind::Stopped);
    }
    auto options = loopbackOptions();
    options.port = port;
    Leader again(options);
    EXPECT_TRUE(again.start()) << "the closed connections' TIME_WAIT does not block the port";
    EXPECT_EQ(again.port(), port);
}

TEST(FollowerManager, ConnectionCapClosesTheExtraFollower)
{
    auto options = loopbackOptions();
    options.maxFollowers = 2;
    Leader leader(options);
    ASSERT_TRUE(leader.start());
    auto a = leader.join(kEmptySync);
    auto b = leader.join(kEmptySync);
    TestFollower extra(leader.port());
    // Being over the cap does not make the TCP connect fail; the refusal comes afterwards as a
    // message and a close.
    ASSERT_TRUE(extra.connected());
    EXPECT_TRUE(extra.waitForClose());
    // Told why before the close, and nothing else.
    ASSERT_EQ(extra.actions(), (std::vector<int32_t>{leadersync::ACTION_NO_PLACE}));
    int32_t reason = 0;
    EXPECT_TRUE(leadersync::LeaderMessageReader(extra.messages()[0]).value(reason));
    EXPECT_EQ(reason, leadersync::NO_PLACE_FULL);

    a->close();
    // The freed place must be counted before the next join, or that follower could be refused as
    // well.
    ASSERT_TRUE(leader.waitForFollowers(1));
    auto c = leader.join(kEmptySync);
    EXPECT_EQ(c->count(), kEmptySync);
}

TEST(FollowerManager, LoopbackIsAlwaysAllowed)
{
    auto options = loopbackOptions();
    options.access = FollowerAccess::fromSetting("10.1.2.3, 192.168.7.0/24");
    Leader leader(options);
    ASSERT_TRUE(leader.start());
    auto follower = leader.join(kEmptySync);
    EXPECT_EQ(follower->count(), kEmptySync);
}

enum class Misbehaviour { StopsReading, ClosesMidStream, WritesJunk, WritesAMessage };

TEST(FollowerManager, MisbehavingFollowerIsDroppedWhileTheOthersGoOn)
{
    // At 256 Ki characters of one byte each, 40 updates make 10 MiB; the 4 MiB buffer is full
    // after about 16.
    constexpr int kMessages = 40;
    // Updates of 256 Ki characters: a follower that stops reading (its receive buffer shrunk)
    // backs up the leader's send buffer (4 MiB at most by the system's default) well before the
    // last of them. Closing mid-stream wants a frame under way; the writers need no large frames.
    struct Case {
        const char* name;
        Misbehaviour what;
        size_t textChars;
    } cases[] = {
        {"stops reading", Misbehaviour::StopsReading, 256 * 1024},
        {"closes mid-stream", Misbehaviour::ClosesMidStream, 64 * 1024},
        {"writes junk", Misbehaviour::WritesJunk, 1024},
        {"writes a message", Misbehaviour::WritesAMessage, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VLString bigText(std::u16string(c.textChars, u'x'));
        auto options = loopbackOptions();
        options.sendTimeoutMs = 500;
        // Smaller than kMessages, so broadcasting all 40 without waiting could overfill even the
        // good follower's queue.
        options.queueCapacity = 16;
        Leader leader(options);
        ASSERT_TRUE(leader.start());
        auto good = leader.join(kEmptySync);
        auto bad = leader.join(kEmptySync);
        // Forgets the sync, so that message i in the list is update i.
        good->clear();
        switch (c.what) {
        case Misbehaviour::StopsReading:
            bad->stopReading();
            break;
        case Misbehaviour::WritesJunk:
            ASSERT_TRUE(bad->write(std::vector<uint8_t>(64, 'x')));
            break;
        case Misbehaviour::WritesAMessage:
            // A well-formed leader message: the follower must be dropped for writing at all, not
            // just for writing bytes that do not parse.
            ASSERT_TRUE(bad->writeMessage(buildActionOnly(ACTION_HEARTBEAT)));
            break;
        case Misbehaviour::ClosesMidStream:
            break;
        }
        // Paced by the good follower, whose queue bound it must never reach.
        for (int i = 0; i < kMessages; ++i) {
            leader.manager.broadcast(buildUpdateSong(i, bigText));
            ASSERT_TRUE(good->waitForCount(size_t(i) + 1, 30000));
            // The close comes after update 20, with 19 more still to be broadcast to a follower
            // that has gone.
            if (c.what == Misbehaviour::ClosesMidStream && i == kMessages / 2) {
                // Five sync messages and two updates: the follower is past its sync and receiving
                // the stream when it closes.
                ASSERT_TRUE(bad->waitForCount(kEmptySync + 2));
                bad->close();
            }
        }
        const auto got = good->messages();
        for (int i = 0; i < kMessages; ++i) {
            // readInt leaves this unchanged when the field is missing, so -1 can never match an
            // expected index.
            int32_t index = -1;
            EXPECT_TRUE(LeaderMessageReader(got[size_t(i)]).songIndex(index));
            EXPECT_EQ(index, i) << "in order, none lost";
        }
        EXPECT_TRUE(leader.waitForFollowers(1)) << "the misbehaving follower is dropped";
        // A return of 1 confirms that only the good follower is still served.
        EXPECT_EQ(leader.manager.broadcast(buildLeaderMessage(ACTION_BLACKOUT, 0, 0)), 1u);
    }
}

} // namespace

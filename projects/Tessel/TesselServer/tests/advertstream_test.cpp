// End to end on loopback: adverts in by UDP, the table, and the watchers' stream.
#include "tesseltestsupport.h"

#include <TesselBase/advertnotifyclient.h>

#include <Hearth/advertiser.h>
#include <vellrt/vlmsgcodec.h>

#include <atomic>
#include <set>

using namespace tesseltest;

namespace {

// Tests keep their adverts on this host: never the machine's real subnets.
vell::VLStringArray loopbackOnly()
{
    vell::VLStringArray targets;
    targets.add("127.0.0.1");
    return targets;
}

// An advertiser that counts the datagrams it sent, so a test can wait for its repeats.
class CountingAdvertiser : public util::VLAdvertiser {
public:
    using VLAdvertiser::VLAdvertiser;
    ~CountingAdvertiser() override { stop(true); }
    int sent() const { return m_sent.load(); }

protected:
    vl_status sendDatagram(const std::vector<uint8_t>& datagram, const vell::VLIPAddress& address) override
    {
        const vl_status status = VLAdvertiser::sendDatagram(datagram, address);
        m_sent += status == VL_STATUS_SUCCESS ? 1 : 0;
        return status;
    }

private:
    std::atomic<int> m_sent{0};
};

class AdvertStreamTest : public ::testing::Test {
protected:
    ManualClock clock;
};

// The next notification within a few seconds.
vell::VLMsg nextNotification(AdvertNotifyClient& client)
{
    vell::VLMsg message;
    EXPECT_TRUE(client.waitForNotification(message, 5000)) << "no notification came";
    return message;
}

util::VLAdvert advertOf(const vell::VLMsg& message)
{
    util::VLAdvert advert;
    advert.loadFromMsg(message);
    return advert;
}

// The next notification that is not a second 0x30000301 for an advert already announced: a
// watcher that connects while an advert arrives may get it in its initial list and again as a
// notification, which watchers treat as an update.
vell::VLMsg nextNews(AdvertNotifyClient& client, std::set<std::string>& announced)
{
    for (;;) {
        vell::VLMsg message = nextNotification(client);
        const std::string connection = advertOf(message).connection().toUtf8();
        if (message.id() != 0x30000301u || announced.insert(connection).second)
            return message;
    }
}

} // namespace

TEST_F(AdvertStreamTest, AdvertiserAdvertReachesWatcherWithSenderAddress)
{
    RunningServer server(testSettings(clock));
    AdvertNotifyClient watcher;
    server.connectWatcher(watcher);

    CountingAdvertiser advertiser(server.advertPort(), 100);
    advertiser.setTargets(loopbackOnly());
    util::VLAdvert advert = makeAdvert("tcp:stage-pc:13000", "Projector");
    advert.info(util::VLAppInfo(7, 0, "Projector", 2, 1, 0, 9));
    ASSERT_EQ(advertiser.add(advert), VL_STATUS_SUCCESS);
    ASSERT_EQ(advertiser.start(), VL_STATUS_SUCCESS);

    std::set<std::string> announced;
    const vell::VLMsg message = nextNews(watcher, announced);
    EXPECT_EQ(message.id(), 0x30000301u);
    const util::VLAdvert received = advertOf(message);
    EXPECT_EQ(received.uuid(), advert.uuid());
    EXPECT_EQ(received.connection(), vell::VLString("tcp:stage-pc:13000"));
    EXPECT_EQ(received.title(), vell::VLString("Projector"));
    EXPECT_EQ(received.info().build(), 9u);
    EXPECT_EQ(received.ipaddr(), vell::VLString("127.0.0.1"));

    // Repeats and updates under the same connection string announce nothing: the next
    // notification is the next new service's.
    ASSERT_TRUE(waitUntil([&] { return advertiser.sent() >= 4; })) << "a few repeats";
    advertiser.stop(true);
    sendAdvert(server.advertPort(), makeAdvert("tcp:stage-pc:13000", "Renamed"));
    ASSERT_TRUE(waitUntil([&] {
        auto adverts = server.adverts().adverts();
        return adverts.size() == 1 && adverts[0].title() == vell::VLString("Renamed");
    }));
    sendAdvert(server.advertPort(), makeAdvert("tcp:other:12000", "Second"));
    EXPECT_EQ(advertOf(nextNews(watcher, announced)).connection(), vell::VLString("tcp:other:12000"));
}

TEST_F(AdvertStreamTest, LateWatcherGetsEveryKnownAdvertFirst)
{
    RunningServer server(testSettings(clock));
    sendAdvert(server.advertPort(), makeAdvert("tcp:a:1", "A"));
    sendAdvert(server.advertPort(), makeAdvert("tcp:b:2", "B", util::VLAdvert::kLeaderServiceId));
    ASSERT_TRUE(waitUntil([&] { return server.adverts().advertCount() == 2; }));

    AdvertNotifyClient watcher;
    ASSERT_TRUE(watcher.connect("127.0.0.1", server.notifyPort(), 0));
    std::set<std::string> initial;
    for (int i = 0; i < 2; ++i) {
        const vell::VLMsg message = nextNotification(watcher);
        EXPECT_EQ(message.id(), 0x30000301u);
        initial.insert(advertOf(message).connection().toUtf8());
    }
    EXPECT_EQ(initial, (std::set<std::string>{"tcp:a:1", "tcp:b:2"}));

    sendAdvert(server.advertPort(), makeAdvert("tcp:c:3", "C"));
    const vell::VLMsg later = nextNotification(watcher);
    EXPECT_EQ(later.id(), 0x30000301u);
    EXPECT_EQ(advertOf(later).connection(), vell::VLString("tcp:c:3"));
}

TEST_F(AdvertStreamTest, SilentAdvertExpiresAndIsAnnouncedRemoved)
{
    RunningServer server(testSettings(clock));
    AdvertNotifyClient watcher;
    server.connectWatcher(watcher);
    sendAdvert(server.advertPort(), makeAdvert("tcp:quiet:1", "Quiet"));
    sendAdvert(server.advertPort(), makeAdvert("tcp:busy:2", "Busy"));
    std::set<std::string> announced;
    nextNews(watcher, announced);
    nextNews(watcher, announced);

    clock.advance(15s);
    sendAdvert(server.advertPort(), makeAdvert("tcp:busy:2", "Busy"));
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& advert : server.adverts().adverts())
            if (advert.connection() == vell::VLString("tcp:busy:2"))
                return advert.lastUpdated() > clock.now() - 1s;
        return false;
    }));
    clock.advance(6s); // quiet: 21 s without a datagram, busy: 6 s

    const vell::VLMsg removed = nextNews(watcher, announced);
    EXPECT_EQ(removed.id(), 0x30000302u);
    const util::VLAdvert gone = advertOf(removed);
    EXPECT_EQ(gone.connection(), vell::VLString("tcp:quiet:1"));
    EXPECT_EQ(gone.ipaddr(), vell::VLString("127.0.0.1"));
    const auto left = server.adverts().adverts();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].connection(), vell::VLString("tcp:busy:2"));

    // The entry that moved up in the table is still found by its connection string: an update
    // replaces it, and a service that comes back is new again.
    sendAdvert(server.advertPort(), makeAdvert("tcp:busy:2", "Renamed"));
    sendAdvert(server.advertPort(), makeAdvert("tcp:quiet:1", "Back"));
    announced = {"tcp:busy:2"}; // the expired service's return is news again
    const vell::VLMsg back = nextNews(watcher, announced);
    EXPECT_EQ(back.id(), 0x30000301u);
    EXPECT_EQ(advertOf(back).connection(), vell::VLString("tcp:quiet:1"));
    const auto now = server.adverts().adverts();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].title(), vell::VLString("Renamed"));
}

TEST_F(AdvertStreamTest, MalformedDatagramsAreDroppedAndNeverAnnounced)
{
    RunningServer server(testSettings(clock));
    AdvertNotifyClient watcher;
    server.connectWatcher(watcher);

    std::vector<uint8_t> valid;
    ASSERT_EQ(makeAdvert("tcp:x:1", "X").toDatagram(valid), VL_STATUS_SUCCESS);
    vell::VLMsg nameless(0);
    nameless.add(13, vell::VLString("title")).add(14, vell::VLString("no service"));
    vell::VLMsg oversized(0);
    makeAdvert("tcp:big:1", "Big").saveToMsg(oversized);
    oversized.add(13, vell::VLString("text")).add(14, vell::VLString(std::string(1100, 'x')));
    std::vector<uint8_t> oversizedFrame;
    ASSERT_EQ(vell::VLMsgCodec::encode(oversized, oversizedFrame, 4096), VL_STATUS_SUCCESS);

    const std::vector<std::vector<uint8_t>> bad = {
        {},                                                        // empty
        {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01},                      // no frame
        std::vector<uint8_t>(valid.begin(), valid.end() - 3),      // truncated
        vell::VLMsgCodec::encode(nameless),                        // neither UUID nor connection
        oversizedFrame,                                            // past 1024 bytes
    };
    for (const auto& datagram : bad)
        sendBytes(server.advertPort(), datagram);
    ASSERT_TRUE(waitUntil([&] { return server.adverts().droppedCount() == bad.size(); }));

    sendAdvert(server.advertPort(), makeAdvert("tcp:good:1", "Good"));
    EXPECT_EQ(advertOf(nextNotification(watcher)).connection(), vell::VLString("tcp:good:1"));
    EXPECT_EQ(server.adverts().advertCount(), 1u);
}

TEST_F(AdvertStreamTest, TableStopsGrowingAtItsLimit)
{
    tessel::ServerSettings settings = testSettings(clock);
    settings.maxAdverts = 2;
    RunningServer server(settings);
    for (const char* connection : {"tcp:a:1", "tcp:b:1", "tcp:c:1"})
        sendAdvert(server.advertPort(), makeAdvert(connection, "T"));
    ASSERT_TRUE(waitUntil([&] { return server.adverts().droppedCount() == 1; }));
    EXPECT_EQ(server.adverts().advertCount(), 2u);

    // Known services still refresh while the table is full.
    sendAdvert(server.advertPort(), makeAdvert("tcp:a:1", "Updated"));
    EXPECT_TRUE(waitUntil([&] { return server.adverts().adverts()[0].title() == vell::VLString("Updated"); }));
}

// A burst is taken from the socket and told to each watcher in few writes, several
// notifications in one: each must still arrive whole, as its own message and in order, and a
// bad datagram inside the burst costs only itself.
TEST_F(AdvertStreamTest, BurstOfNewServicesReachesWatcherOneNotificationEach)
{
    RunningServer server(testSettings(clock));
    AdvertNotifyClient watcher;
    server.connectWatcher(watcher);

    constexpr int kBurst = 100;
    auto connectionOf = [](int i) { return "tcp:burst-" + std::to_string(i) + ":1"; };
    const std::vector<uint8_t> tooLong(util::VLAdvert::kMaxDatagramBytes + 1, 0x56);
    const std::vector<uint8_t> garbage = {0xde, 0xad, 0xbe, 0xef};
    std::vector<std::vector<uint8_t>> burst;
    for (int i = 0; i < kBurst; ++i) {
        burst.emplace_back();
        ASSERT_EQ(makeAdvert(connectionOf(i).c_str(), "Burst").toDatagram(burst.back()), VL_STATUS_SUCCESS);
        if (i % 10 == 5)
            burst.push_back(tooLong);
        if (i % 10 == 7)
            burst.push_back(garbage);
    }
    // One socket, so the datagrams arrive in the order sent.
    vell::VLUdpSocket sender;
    ASSERT_EQ(sender.open(), VL_STATUS_SUCCESS);
    for (const auto& datagram : burst)
        ASSERT_EQ(sender.sendTo(datagram.data(), datagram.size(), vell::VLIPAddress::loopback(),
                                server.advertPort()),
                  VL_STATUS_SUCCESS);

    for (int i = 0; i < kBurst; ++i) {
        const vell::VLMsg message = nextNotification(watcher);
        ASSERT_EQ(message.id(), 0x30000301u);
        ASSERT_EQ(advertOf(message).connection().toUtf8(), connectionOf(i));
    }
    EXPECT_EQ(server.adverts().advertCount(), size_t(kBurst));
    EXPECT_EQ(server.adverts().droppedCount(), uint64_t(2 * kBurst / 10));
}

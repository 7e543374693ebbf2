// The advertiser on loopback: a plain UDP socket receives its datagrams at its interval.
#include <Hearth/advertiser.h>

#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

using util::VLAdvert;
using util::VLAdvertiser;

namespace {

using Clock = std::chrono::steady_clock;

VLAdvert advertFor(const char* connection, const char* title = "Projector")
{
    VLAdvert advert;
    advert.uuid(vell::VLUUID::fromString(VLAdvert::kProjectorServiceId));
    advert.connection(connection);
    advert.title(title);
    return advert;
}

// The discovery server's end: a UDP socket on a free loopback port.
struct AdvertReceiver {
    vell::VLUdpSocket socket;
    AdvertReceiver()
    {
        EXPECT_EQ(socket.open(), VL_STATUS_SUCCESS);
        EXPECT_EQ(socket.bind("127.0.0.1", 0), VL_STATUS_SUCCESS);
    }
    uint16_t port() const { return socket.localPort(); }
    // The next advert, or a status when none came in time.
    vl_status receive(VLAdvert& advert, int32_t timeoutMs)
    {
        uint8_t buffer[2048];
        size_t size = 0;
        vell::VLIPAddress from;
        uint16_t fromPort = 0;
        const vl_status status = socket.receiveFrom(buffer, sizeof buffer, size, from, fromPort, timeoutMs);
        if (status != VL_STATUS_SUCCESS)
            return status;
        EXPECT_EQ(from, vell::VLIPAddress::loopback());
        return VLAdvert::fromDatagram(buffer, size, advert);
    }
};

} // namespace

TEST(VLAdvertiser, SendsEveryAdvertToLocalhostAtItsInterval)
{
    constexpr int32_t kIntervalMs = 300;
    AdvertReceiver receiver;
    VLAdvertiser advertiser(receiver.port(), kIntervalMs);
    ASSERT_EQ(advertiser.add(advertFor("tcp:stage:13000")), VL_STATUS_SUCCESS);
    ASSERT_EQ(advertiser.add(advertFor("tcp:stage:13001")), VL_STATUS_SUCCESS);
    ASSERT_EQ(advertiser.start(), VL_STATUS_SUCCESS);

    std::map<std::string, std::vector<Clock::time_point>> arrivals;
    while (arrivals["tcp:stage:13000"].size() < 3 || arrivals["tcp:stage:13001"].size() < 3) {
        VLAdvert advert;
        ASSERT_EQ(receiver.receive(advert, 10000), VL_STATUS_SUCCESS);
        EXPECT_EQ(advert.title(), "Projector");
        arrivals[advert.connection().toUtf8()].push_back(Clock::now());
    }
    advertiser.stop(true);
    EXPECT_EQ(advertiser.exitCode(), 0);
    EXPECT_EQ(arrivals.size(), 2u);

    // Passes come once per interval: never much faster, and not far slower even on a
    // loaded machine.
    for (const auto& [connection, times] : arrivals) {
        for (size_t i = 1; i < times.size(); ++i) {
            const auto gapMs = std::chrono::duration_cast<std::chrono::milliseconds>(times[i] - times[i - 1]).count();
            EXPECT_GE(gapMs, kIntervalMs / 2) << connection;
            EXPECT_LE(gapMs, kIntervalMs * 10) << connection;
        }
    }
}

TEST(VLAdvertiser, KeepsOneAdvertPerConnectionAndRefusesOversizedOnes)
{
    VLAdvertiser advertiser(0, 1000);
    EXPECT_EQ(advertiser.add(advertFor("tcp:a:1", "first")), VL_STATUS_SUCCESS);
    EXPECT_EQ(advertiser.add(advertFor("tcp:b:2")), VL_STATUS_SUCCESS);
    EXPECT_EQ(advertiser.add(advertFor("tcp:a:1", "second")), VL_STATUS_SUCCESS);
    EXPECT_EQ(advertiser.advertCount(), 2);

    VLAdvert large = advertFor("tcp:c:3");
    large.text(vell::VLString(std::string(2000, 'x')));
    EXPECT_EQ(advertiser.add(large), VL_STATUS_TOO_LARGE);
    EXPECT_EQ(advertiser.advertCount(), 2);

    advertiser.remove("tcp:nobody:0");
    EXPECT_EQ(advertiser.advertCount(), 2);
    advertiser.remove("tcp:a:1");
    EXPECT_EQ(advertiser.advertCount(), 1);
    advertiser.clear();
    EXPECT_EQ(advertiser.advertCount(), 0);
}

TEST(VLAdvertiser, ReplacedAdvertIsSentInItsNewForm)
{
    AdvertReceiver receiver;
    VLAdvertiser advertiser(receiver.port(), 200);
    advertiser.add(advertFor("tcp:stage:13000", "before"));
    ASSERT_EQ(advertiser.start(), VL_STATUS_SUCCESS);
    VLAdvert advert;
    ASSERT_EQ(receiver.receive(advert, 10000), VL_STATUS_SUCCESS);
    EXPECT_EQ(advert.title(), "before");

    advertiser.add(advertFor("tcp:stage:13000", "after"));
    do {
        ASSERT_EQ(receiver.receive(advert, 10000), VL_STATUS_SUCCESS);
    } while (advert.title() == "before");
    EXPECT_EQ(advert.title(), "after");
}

TEST(VLAdvertiser, SendsNothingWithoutAdvertsAndStopsDuringItsWait)
{
    AdvertReceiver receiver;
    VLAdvertiser advertiser(receiver.port(), 100);
    ASSERT_EQ(advertiser.start(), VL_STATUS_SUCCESS);
    EXPECT_EQ(receiver.socket.waitForInput(500), VL_STATUS_TIMEOUT);
    advertiser.stop(true);

    // A long interval: stop() must cut the wait short (a hang here fails the run's time limit).
    VLAdvertiser slow(receiver.port(), 3600 * 1000);
    slow.add(advertFor("tcp:stage:1"));
    ASSERT_EQ(slow.start(), VL_STATUS_SUCCESS);
    VLAdvert advert;
    ASSERT_EQ(receiver.receive(advert, 10000), VL_STATUS_SUCCESS);
    EXPECT_EQ(slow.stop(true), VL_STATUS_SUCCESS);
    EXPECT_TRUE(slow.stopped());
}

TEST(VLAdvertiser, TargetsLocalhostThenEachSubnetBroadcastOnce)
{
    using util::VLNetworkAdapter;
    VLNetworkAdapter wired("eth0", 2, VLNetworkAdapter::kEthernet);
    wired.addIPAddress(vell::VLIPAddress("192.168.1.20"), vell::VLIPAddress("255.255.255.0"));
    wired.addIPAddress(vell::VLIPAddress("10.1.2.3"), vell::VLIPAddress("255.0.0.0"));
    VLNetworkAdapter wireless("wlan0", 3, VLNetworkAdapter::kOther);
    wireless.addIPAddress(vell::VLIPAddress("192.168.1.77"), vell::VLIPAddress("255.255.255.0"));

    const vell::VLStringArray targets = VLAdvertiser::broadcastTargets({wired, wireless});
    ASSERT_EQ(targets.size(), 3);
    EXPECT_EQ(targets[0], "localhost");
    EXPECT_EQ(targets[1], "192.168.1.255");
    EXPECT_EQ(targets[2], "10.255.255.255");
    EXPECT_EQ(VLAdvertiser::broadcastTargets({}).size(), 1);
}

// The advertiser on loopback: a plain UDP socket receives its datagrams at its interval.
#include <Hearth/advertiser.h>

#include "msgtestsupport.h"

#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>

using util::VLAdvert;
using util::VLAdvertiser;

namespace {

// Tests keep their adverts on this host: never the machine's real subnets.
vell::VLStringArray loopbackOnly()
{
    vell::VLStringArray targets;
    targets.add("127.0.0.1");
    return targets;
}

using Clock = std::chrono::steady_clock;

VLAdvert advertFor(const char* connection, const char* title = "Projector")
{
    // The advertiser tells adverts apart by their connection, so two calls with the same
    // connection and different titles describe one advert in two forms.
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
        // A constructor cannot use the ASSERT macros, because they return from the function, so a
        // failed open or bind is recorded and the test goes on.
        EXPECT_EQ(socket.open(), VL_STATUS_SUCCESS);
        // Port 0 lets the system pick a free port. port() reads the choice back, and the tests
        // hand it to the advertiser as its destination.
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

/* An advertiser whose system side fails on demand: its first socket opens, and sends to one
 * address (or every send of its first passes). The good paths stay the real socket. */
class FaultyAdvertiser : public VLAdvertiser {
public:
    using VLAdvertiser::VLAdvertiser;
    // run() calls the overrides below: end it while they still exist.
    ~FaultyAdvertiser() override { stop(true); }

    vell::VLStringArray targets;            // set before start()
    vell::VLIPAddress unreachable;          // sends to it fail
    // These counters are atomic because the test's thread reads them while the advertiser's thread
    // may still be changing them.
    std::atomic<int> opensToFail{0};
    std::atomic<int> passesToFailWhole{0};  // every send of these first passes fails
    std::atomic<int> opens{0};
    std::atomic<int> failedSends{0};

protected:
    vell::VLStringArray currentTargets() override
    {
        // The choice is made once for the whole pass, and sendDatagram() then follows it. With
        // passesToFailWhole at 2, the first call fails its pass and leaves 1, the second leaves 0,
        // and the third pass is sent. This relies on the targets being asked for at the start of a
        // pass.
        m_failThisPass = passesToFailWhole > 0;
        if (m_failThisPass)
            --passesToFailWhole;
        return targets;
    }
    vl_status openSocket() override
    {
        // Counted before the outcome is known, so that failed tries show up too: two failures and
        // one success give 3.
        ++opens;
        if (opensToFail > 0) {
            --opensToFail;
            return EMFILE;
        }
        return VLAdvertiser::openSocket();
    }
    vl_status sendDatagram(const std::vector<uint8_t>& datagram, const vell::VLIPAddress& address) override
    {
        if (m_failThisPass || address == unreachable) {
            ++failedSends;
            return ENETUNREACH;
        }
        return VLAdvertiser::sendDatagram(datagram, address);
    }

private:
    bool m_failThisPass = false; // the advertiser's thread only
};

} // namespace

TEST(VLAdvertiser, SendsEveryAdvertToLocalhostAtItsInterval)
{
    constexpr int32_t kIntervalMs = 300;
    AdvertReceiver receiver;
    VLAdvertiser advertiser(receiver.port(), kIntervalMs);
    advertiser.setTargets(loopbackOnly());
    ASSERT_EQ(advertiser.add(advertFor("tcp:stage:13000")), VL_STATUS_SUCCESS);
    ASSERT_EQ(advertiser.add(advertFor("tcp:stage:13001")), VL_STATUS_SUCCESS);
    ASSERT_EQ(advertiser.start(), VL_STATUS_SUCCESS);

    // Arrivals are kept by connection, so that the gaps measured below lie between passes and not
    // between the two adverts of one pass.
    std::map<std::string, std::vector<Clock::time_point>> arrivals;
    // operator[] creates both entries, still empty, on the first check. The loop runs until both
    // connections have three arrivals, so one of them may end up with more.
    while (arrivals["tcp:stage:13000"].size() < 3 || arrivals["tcp:stage:13001"].size() < 3) {
        VLAdvert advert;
        ASSERT_EQ(receiver.receive(advert, 10000), VL_STATUS_SUCCESS);
        EXPECT_EQ(advert.title(), "Projector");
        arrivals[advert.connection().toUtf8()].push_back(Clock::now());
    }
    advertiser.stop(true);
    EXPECT_EQ(advertiser.exitCode(), 0);
    // The loop condition created two entries itself. A third would mean an advert arrived under a
    // connection that was not added.
    EXPECT_EQ(arrivals.size(), 2u);

    // Passes come once per interval: never much faster, and not far slower even on a
    // loaded machine.
    for (const auto& [connection, times] : arrivals) {
        // Three arrivals give two gaps, so the index starts at 1. At 300 ms, a gap may lie between
        // 150 and 3000 ms.
        for (size_t i = 1; i < times.size(); ++i) {
            const auto gapMs = std::chrono::duration_cast<std::chrono::milliseconds>(times[i] - times[i - 1]).count();
            EXPECT_GE(gapMs, kIntervalMs / 2) << connection;
            EXPECT_LE(gapMs, kIntervalMs * 10) << connection;
        }
    }
}

TEST(VLAdvertiser, KeepsOneAdvertPerConnectionAndRefusesOversizedOnes)
{
    // This advertiser is not started, so port 0 is not used for sending and the test concerns the
    // list of adverts alone.
    VLAdvertiser advertiser(0, 1000);
    advertiser.setTargets(loopbackOnly());
    EXPECT_EQ(advertiser.add(advertFor("tcp:a:1", "first")), VL_STATUS_SUCCESS);
    EXPECT_EQ(advertiser.add(advertFor("tcp:b:2")), VL_STATUS_SUCCESS);
    // The same connection replaces the earlier advert, so three successful calls leave two
    // adverts.
    EXPECT_EQ(advertiser.add(advertFor("tcp:a:1", "second")), VL_STATUS_SUCCESS);
    EXPECT_EQ(advertiser.advertCount(), 2);

    VLAdvert large = advertFor("tcp:c:3");
    // The long text takes the advert past the size limit. It is refused as a whole, and the two
    // adverts already held stay.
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
    // Declared after the receiver, and so destroyed before it: the port stays open for as long as
    // the advertiser exists.
    VLAdvertiser advertiser(receiver.port(), 200);
    advertiser.setTargets(loopbackOnly());
    advertiser.add(advertFor("tcp:stage:13000", "before"));
    ASSERT_EQ(advertiser.start(), VL_STATUS_SUCCESS);
    VLAdvert advert;
    ASSERT_EQ(receiver.receive(advert, 10000), VL_STATUS_SUCCESS);
    EXPECT_EQ(advert.title(), "before");

    advertiser.add(advertFor("tcp:stage:13000", "after"));
    // Datagrams with the old title may still be queued in the receiver's socket, so these are read
    // and passed over until the new form arrives.
    do {
        ASSERT_EQ(receiver.receive(advert, 10000), VL_STATUS_SUCCESS);
    } while (advert.title() == "before");
    EXPECT_EQ(advert.title(), "after");
}

TEST(VLAdvertiser, SendsNothingWithoutAdvertsAndStopsDuringItsWait)
{
    AdvertReceiver receiver;
    VLAdvertiser advertiser(receiver.port(), 100);
    advertiser.setTargets(loopbackOnly());
    ASSERT_EQ(advertiser.start(), VL_STATUS_SUCCESS);
    // 500 ms spans about five intervals, so silence here is more than a first pass that has not
    // come yet.
    EXPECT_EQ(receiver.socket.waitForInput(500), VL_STATUS_TIMEOUT);
    advertiser.stop(true);

    // A long interval: stop() must cut the wait short (a hang here fails the run's time limit).
    VLAdvertiser slow(receiver.port(), 3600 * 1000);
    slow.setTargets(loopbackOnly());
    slow.add(advertFor("tcp:stage:1"));
    ASSERT_EQ(slow.start(), VL_STATUS_SUCCESS);
    VLAdvert advert;
    // The first advert shows that the thread has begun its pass, so the stop below meets it at or
    // near the start of its one-hour wait.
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

TEST(VLAdvertiser, FailedSendSilencesNeitherLaterTargetsNorLaterPasses)
{
    AdvertReceiver receiver;
    {
        SCOPED_TRACE("an unreachable subnet listed before the local host");
        FaultyAdvertiser advertiser(receiver.port(), 100);
        advertiser.unreachable = vell::VLIPAddress("198.51.100.255");
        // The order matters: with the failing address first, an advertiser that gave up a pass at
        // its first error would not reach the local host.
        advertiser.targets.add("198.51.100.255");
        advertiser.targets.add("localhost");
        advertiser.add(advertFor("tcp:stage:13000"));
        ASSERT_EQ(advertiser.start(), VL_STATUS_SUCCESS);
        VLAdvert advert;
        for (int pass = 0; pass < 3; ++pass)
            ASSERT_EQ(receiver.receive(advert, 10000), VL_STATUS_SUCCESS) << "pass " << pass;
        advertiser.stop(true);
        // The failing target precedes the local one, so three received adverts imply three
        // failures. Another pass may have begun before the stop, hence no exact count.
        EXPECT_GE(advertiser.failedSends.load(), 3);
        // Some sends got through: the socket is fine and was kept.
        EXPECT_EQ(advertiser.opens.load(), 1);
    }
    {
        SCOPED_TRACE("a pass in which every send fails");
        FaultyAdvertiser advertiser(receiver.port(), 100);
        advertiser.targets.add("localhost");
        advertiser.passesToFailWhole = 2;
        advertiser.add(advertFor("tcp:stage:13000"));
        ASSERT_EQ(advertiser.start(), VL_STATUS_SUCCESS);
        VLAdvert advert;
        ASSERT_EQ(receiver.receive(advert, 10000), VL_STATUS_SUCCESS);
        advertiser.stop(true);
        // One advert to one target makes one send per pass, so two failed passes count exactly 2.
        EXPECT_EQ(advertiser.failedSends.load(), 2);
        // The socket was suspected and opened afresh after each failed pass.
        EXPECT_EQ(advertiser.opens.load(), 3);
    }
}

TEST(VLAdvertiser, SocketThatCannotOpenIsLoggedAndTriedAgain)
{
    AdvertReceiver receiver;
    // Declared before the advertiser, which is given a pointer to its log: the log must outlive
    // the thread that writes to it.
    msgtest::CapturedLog logFile;
    FaultyAdvertiser advertiser(receiver.port(), 100);
    advertiser.setLog(&logFile.log);
    advertiser.targets.add("localhost");
    // The first two opens return EMFILE and the third goes to the real socket. That explains the 3
    // opens and 2 log lines expected below.
    advertiser.opensToFail = 2;
    advertiser.add(advertFor("tcp:stage:13000"));
    ASSERT_EQ(advertiser.start(), VL_STATUS_SUCCESS);

    VLAdvert advert;
    // The longer limit leaves room for the two failed opens that come before the first advert.
    ASSERT_EQ(receiver.receive(advert, 15000), VL_STATUS_SUCCESS);
    EXPECT_EQ(advert.connection(), "tcp:stage:13000");
    EXPECT_TRUE(advertiser.running());
    advertiser.stop(true);
    EXPECT_EQ(advertiser.exitCode(), 0);
    EXPECT_EQ(advertiser.opens.load(), 3);

    const std::string text = logFile.text();
    size_t lines = 0;
    // Counts the message's occurrences by searching on from one character past the last find. One
    // is expected per failed open.
    for (size_t at = text.find("cannot open the UDP socket"); at != std::string::npos;
         at = text.find("cannot open the UDP socket", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << text;
}

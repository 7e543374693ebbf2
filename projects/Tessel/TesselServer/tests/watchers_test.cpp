// Watchers that misbehave or come in too great numbers never hold up the others.
#include "tesseltestsupport.h"

#include <TesselBase/advertnotifyclient.h>

#include <set>

#include <sys/socket.h>

using namespace tesseltest;

namespace {

// Each limit alone must end a watcher that stops reading: a queue full of frames, a queue
// past its bound in bytes, or a send that cannot finish in time.
struct StallCase {
    const char* name;
    size_t queueCapacity;
    int32_t sendTimeoutMs;
    size_t queueBytes = 0; // 0: the service's own bound
};

void PrintTo(const StallCase& stall, std::ostream* out)
{
    *out << stall.name;
}

class StalledWatcher : public ::testing::TestWithParam<StallCase> {};

INSTANTIATE_TEST_SUITE_P(Limits, StalledWatcher,
                         ::testing::Values(StallCase{"QueueFills", 200, 60000},
                                           StallCase{"QueueBytesFill", 100000, 60000, 64 * 1024},
                                           StallCase{"SendTimesOut", 100000, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST_P(StalledWatcher, IsDroppedWhileOthersGoOn)
{
    ManualClock clock;
    tessel::ServerSettings settings = testSettings(clock);
    settings.watcherQueueCapacity = GetParam().queueCapacity;
    settings.sendTimeoutMs = GetParam().sendTimeoutMs;
    if (GetParam().queueBytes > 0)
        settings.watcherQueueBytes = GetParam().queueBytes;
    settings.maxAdverts = 100000;
    // However slowly a loaded machine runs the flood, nothing in it expires.
    settings.expiryMs = 24 * 3600 * 1000;
    RunningServer server(settings);

    // A watcher with a tiny receive buffer that never reads.
    vell::VLTcpSocket stalled;
    ASSERT_EQ(stalled.open(), VL_STATUS_SUCCESS);
    ASSERT_EQ(stalled.setReceiveBufferBytes(1024), VL_STATUS_SUCCESS);
    ASSERT_EQ(stalled.connect("127.0.0.1", server.notifyPort(), 5000), VL_STATUS_SUCCESS);
    ASSERT_TRUE(waitUntil([&] { return server.server().notifyListener()->peerCount() == 1; }));
    AdvertNotifyClient reader;
    server.connectWatcher(reader);
    ASSERT_EQ(server.server().notifyListener()->peerCount(), 2u);

    // The reader's stream, read until it announces connection; false when it stays silent
    // for waitMs or its connection ends. Adverts are counted by connection string: the stream
    // may repeat one as an update.
    std::set<std::string> announced;
    auto readUntil = [&](const vell::VLString& connection, int32_t waitMs) {
        vell::VLMsg message;
        while (reader.waitForNotification(message, waitMs)) {
            util::VLAdvert advert;
            advert.loadFromMsg(message);
            EXPECT_EQ(message.id(), 0x30000301u);
            announced.insert(advert.connection().toUtf8());
            if (advert.connection() == connection)
                return true;
        }
        return false;
    };
    // Sends an advert until the reader has it. A datagram lost to a full buffer is simply not
    // in the table, and a repeat of a known advert announces nothing, so it arrives once.
    auto sendUntilSeen = [&](const util::VLAdvert& advert) {
        for (int attempt = 0; attempt < 20 && reader.isConnected(); ++attempt) {
            sendAdvert(server.advertPort(), advert);
            if (readUntil(advert.connection(), 1000))
                return true;
        }
        return false;
    };

    // Adverts until the stalled watcher is gone: it takes its socket buffers (which the
    // kernel may grow to a few MiB) and then its queue or its send time limit. Each small
    // batch waits until the reader has its last advert, so the reader's own backlog and the
    // UDP buffer stay far below every limit however a loaded machine schedules the threads:
    // only the stalled watcher can reach one.
    util::VLAdvert advert = makeAdvert("", "Filler");
    advert.text(std::string(850, 't'));
    const int limit = 20000;
    const int batch = 20;
    int sent = 0;
    while (sent < limit && server.server().notifyListener()->peerCount() == 2) {
        for (int i = 1; i <= batch; ++i, ++sent) {
            advert.connection(vell::VLString("tcp:host") + vell::VLString::number(sent)
                              + vell::VLString(":1"));
            if (i < batch)
                sendAdvert(server.advertPort(), advert);
            else
                ASSERT_TRUE(sendUntilSeen(advert)) << "reader status " << reader.status()
                                                   << " after " << sent << " adverts";
        }
    }
    EXPECT_TRUE(waitUntil([&] { return server.server().notifyListener()->peerCount() == 1; }))
        << "stalled watcher still served after " << sent << " adverts";

    // The reader still gets new adverts, and got every advert of the table.
    EXPECT_TRUE(sendUntilSeen(makeAdvert("tcp:last:1", "Last"))) << "reader status " << reader.status();
    std::set<std::string> table;
    for (const util::VLAdvert& known : server.adverts().adverts())
        table.insert(known.connection().toUtf8());
    EXPECT_EQ(announced, table);
}

TEST(Watchers, ConnectionsPastTheLimitAreRefused)
{
    ManualClock clock;
    tessel::ServerSettings settings = testSettings(clock);
    settings.maxWatchers = 1;
    RunningServer server(settings);

    AdvertNotifyClient first;
    ASSERT_TRUE(first.connect("127.0.0.1", server.notifyPort(), 0));
    ASSERT_TRUE(waitUntil([&] { return server.server().notifyListener()->peerCount() == 1; }));
    AdvertNotifyClient second;
    ASSERT_TRUE(second.connect("127.0.0.1", server.notifyPort(), 0)); // the kernel accepts it
    vell::VLMsg message;
    EXPECT_FALSE(second.waitForNotification(message, 5000));
    EXPECT_NE(second.status(), VL_STATUS_TIMEOUT); // closed by the server, not merely quiet

    EXPECT_TRUE(announceUntilNotified(server.advertPort(), makeAdvert("tcp:a:1", "A"), first, message));
}

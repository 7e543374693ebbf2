// Watchers that misbehave or come in too great numbers never hold up the others.
#include "tesseltestsupport.h"

#include <TesselBase/advertnotifyclient.h>

#include <sys/socket.h>

using namespace tesseltest;

TEST(Watchers, WatcherThatStopsReadingIsDroppedWhileOthersGoOn)
{
    ManualClock clock;
    tessel::ServerSettings settings = testSettings(clock);
    settings.sendTimeoutMs = 300;
    settings.watcherQueueCapacity = 500;
    settings.maxAdverts = 100000;
    RunningServer server(settings);

    // A watcher with a tiny receive buffer that never reads.
    vell::VLTcpSocket stalled;
    ASSERT_EQ(stalled.open(), VL_STATUS_SUCCESS);
    const int small = 1024;
    ::setsockopt(stalled.descriptor(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_EQ(stalled.connect("127.0.0.1", server.notifyPort(), 5000), VL_STATUS_SUCCESS);
    ASSERT_TRUE(waitUntil([&] { return server.server().notifyListener()->peerCount() == 1; }));
    AdvertNotifyClient reader;
    server.connectWatcher(reader);
    ASSERT_EQ(server.server().notifyListener()->peerCount(), 2u);

    // Far more than the stalled watcher's socket buffers (a few MiB at most) and queue take.
    util::VLAdvert advert = makeAdvert("", "Filler");
    advert.text(std::string(850, 't'));
    const int count = 8000;
    int received = 0;
    auto drainReader = [&] {
        vell::VLMsg message;
        while (reader.waitForNotification(message, 0))
            ++received;
    };
    for (int i = 0; i < count; ++i) {
        advert.connection(vell::VLString("tcp:host") + vell::VLString::number(i) + vell::VLString(":1"));
        sendAdvert(server.advertPort(), advert);
        // Paced, so that few datagrams overflow the UDP buffer (a lost one is simply not in
        // the table).
        if (i % 4 == 3) {
            drainReader();
            std::this_thread::sleep_for(1ms);
        }
    }
    EXPECT_TRUE(waitUntil([&] { return server.server().notifyListener()->peerCount() == 1; }, 15s))
        << server.server().notifyListener()->peerCount() << " " << received << " "
        << server.adverts().advertCount();

    // The reading watcher got every advert the table took, and still gets new ones.
    // Sent until it gets through: the flood may still fill the UDP buffer. Repeats of a known
    // advert announce nothing, so it arrives once.
    bool sawLast = false;
    vell::VLMsg message;
    for (int attempt = 0; attempt < 20 && !sawLast; ++attempt) {
        sendAdvert(server.advertPort(), makeAdvert("tcp:last:1", "Last"));
        while (!sawLast && reader.waitForNotification(message, 500)) {
            ++received;
            util::VLAdvert advert;
            advert.loadFromMsg(message);
            sawLast = advert.connection() == vell::VLString("tcp:last:1");
        }
    }
    EXPECT_TRUE(sawLast) << "reader status " << reader.status();
    EXPECT_EQ(size_t(received), server.adverts().advertCount());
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

    sendAdvert(server.advertPort(), makeAdvert("tcp:a:1", "A"));
    EXPECT_TRUE(first.waitForNotification(message, 5000));
}

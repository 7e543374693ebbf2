// Watchers on other hosts, on a test network of two namespaces: one host holds only its share
// of the places and some stay kept for this host; a watcher or a server whose host vanished
// without a word is noticed.
#include "tesseltestsupport.h"
#include "testnetwork.h"

#include <TesselBase/advertnotifyclient.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tesseltest;

namespace {

// Runs body on a thread of its own that becomes this host of a new test network; the test is
// skipped, with the reason, where no such network can be made.
void onTestNetwork(int remoteHosts, const std::function<void(TestNetwork&)>& body)
{
    std::string skipped;
    std::thread([&] {
        TestNetwork network(remoteHosts);
        if (!network.available()) {
            skipped = network.why();
            return;
        }
        body(network);
    }).join();
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

} // namespace

TEST(RemoteWatchers, OneHostHoldsOnlyItsShareAndThisHostKeepsItsPlaces)
{
    onTestNetwork(3, [](TestNetwork& network) {
        ManualClock clock;
        tessel::ServerSettings settings = testSettings(clock);
        settings.maxWatchers = 8;
        settings.maxWatchersPerRemoteHost = 3;
        settings.watchersKeptForLocalHost = 2;
        RunningServer server(settings);
        tessel::NotifyListener& listener = *server.server().notifyListener();

        // Three remote hosts each try to take every place: the first two get their share of
        // 3, the third only what is left of the 6 that remote hosts may hold together.
        std::vector<std::unique_ptr<vell::VLTcpSocket>> remote;
        network.onRemoteHost([&] {
            for (int host = 0; host < 3; ++host) {
                for (int i = 0; i < 8; ++i) {
                    auto socket = std::make_unique<vell::VLTcpSocket>();
                    ASSERT_EQ(socket->open(), VL_STATUS_SUCCESS);
                    ASSERT_EQ(socket->bind(vell::VLString(TestNetwork::remoteHost(host).c_str()), 0), VL_STATUS_SUCCESS);
                    ASSERT_EQ(socket->connect(TestNetwork::kThisHost, server.notifyPort(), 5000), VL_STATUS_SUCCESS);
                    remote.push_back(std::move(socket));
                }
            }
        });
        ASSERT_TRUE(waitUntil([&] { return listener.refusedCount() == 24 - 6; }));
        EXPECT_EQ(listener.peerCount(), 6u);

        // The programs on this host are still served.
        AdvertNotifyClient first;
        AdvertNotifyClient second;
        server.connectWatcher(first);
        server.connectWatcher(second);
        vell::VLMsg message;
        EXPECT_TRUE(announceUntilNotified(server.advertPort(), makeAdvert("tcp:a:1", "A"), first, message));
        EXPECT_TRUE(second.waitForNotification(message, 5000));
    });
}

TEST(RemoteWatchers, AWatcherWhoseHostVanishedLosesItsPlace)
{
    onTestNetwork(1, [](TestNetwork& network) {
        ManualClock clock;
        tessel::ServerSettings settings = testSettings(clock);
        settings.watcherKeepAliveIdleMs = 1000;
        RunningServer server(settings);
        tessel::NotifyListener& listener = *server.server().notifyListener();

        AdvertNotifyClient watcher;
        network.onRemoteHost([&] { ASSERT_TRUE(watcher.connect(TestNetwork::kThisHost, server.notifyPort(), 0)); });
        ASSERT_TRUE(waitUntil([&] { return listener.peerCount() == 1; }));
        network.unplugRemoteHost();
        // Keep-alive: 1 s of silence, then 3 unanswered probes 2 s apart.
        EXPECT_TRUE(waitUntil([&] { return listener.peerCount() == 0; }, 30s));
    });
}

TEST(RemoteWatchers, AWatcherNoticesThatItsServersHostVanished)
{
    onTestNetwork(1, [](TestNetwork& network) {
        ManualClock clock;
        std::unique_ptr<RunningServer> server;
        network.onRemoteHost([&] { server = std::make_unique<RunningServer>(testSettings(clock)); });
        ASSERT_TRUE(server);

        AdvertNotifyClient watcher;
        ASSERT_TRUE(watcher.connect(vell::VLString(TestNetwork::remoteHost(0).c_str()), server->notifyPort(), 0));
        network.unplugRemoteHost();
        // Keep-alive: 10 s of silence, then 3 unanswered probes 2 s apart; the wait fails as
        // for a lost connection, not as a quiet stream.
        vell::VLMsg message;
        EXPECT_FALSE(watcher.waitForNotification(message, 60000));
        EXPECT_NE(watcher.status(), VL_STATUS_TIMEOUT);
        watcher.disconnect();
    });
}

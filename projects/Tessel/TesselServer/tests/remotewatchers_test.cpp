// Other hosts, on a test network of two namespaces: one host holds only its share of the
// advert table, the request places and the watcher places, and some stay kept for this host;
// a watcher or a server whose host vanished without a word is noticed; a host that takes
// another's entry is logged.
#include "tesseltestsupport.h"

#include <TesselBase/advertnotifyclient.h>
#include <testmain/testnetwork.h>

#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace tesseltest;
using suite_testing::onTestNetwork;
using suite_testing::TestNetwork;

// Where one remote host may take only its share: the advert table, the request port and the
// watcher port. Each has 8 places, 3 per remote host and 2 kept for this host.
enum class Shared { Table, Requests, Watchers };

struct ShareCase {
    const char* name;
    Shared shared;
};

void PrintTo(const ShareCase& share, std::ostream* out)
{
    *out << share.name;
}

class PerHostShare : public ::testing::TestWithParam<ShareCase> {};

INSTANTIATE_TEST_SUITE_P(Places, PerHostShare,
                         ::testing::Values(ShareCase{"AdvertTable", Shared::Table},
                                           ShareCase{"RequestPort", Shared::Requests},
                                           ShareCase{"WatcherPort", Shared::Watchers}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PerHostShare, OneHostHoldsOnlyItsShareAndThisHostKeepsItsPlaces)
{
    const Shared shared = GetParam().shared;
    onTestNetwork(3, [&](TestNetwork& network) {
        ManualClock clock;
        tessel::ServerSettings settings = testSettings(clock);
        settings.maxAdverts = 8;
        settings.maxAdvertsPerRemoteHost = 3;
        settings.advertsKeptForLocalHost = 2;
        settings.maxWatchers = 8; // the request port has as many places
        settings.maxRequestsPerRemoteHost = 3;
        settings.requestsKeptForLocalHost = 2;
        settings.maxWatchersPerRemoteHost = 3;
        settings.watchersKeptForLocalHost = 2;
        // The remote hosts' adverts hold their places however slowly a loaded machine goes on.
        settings.expiryMs = 24 * 3600 * 1000;
        RunningServer server(settings);
        tessel::AdvertListener& table = server.adverts();
        tessel::ClientListener& requests = *server.server().clientListener();
        tessel::NotifyListener& watchers = *server.server().notifyListener();
        auto held = [&]() -> size_t {
            switch (shared) {
            case Shared::Table: return table.advertCount();
            case Shared::Requests: return requests.peerCount();
            case Shared::Watchers: return watchers.peerCount();
            }
            return 0;
        };
        auto refused = [&]() -> uint64_t {
            switch (shared) {
            case Shared::Table: return table.droppedCount();
            case Shared::Requests: return requests.refusedCount();
            case Shared::Watchers: return watchers.refusedCount();
            }
            return 0;
        };

        // Three remote hosts each try to take every place: the first two get their share of
        // 3, the third only what is left of the 6 that remote hosts may hold together.
        std::vector<std::unique_ptr<vell::VLTcpSocket>> connections;
        network.onRemoteHost([&] {
            for (int host = 0; host < 3; ++host) {
                const vell::VLString address(TestNetwork::remoteHost(host).c_str());
                for (int i = 0; i < 8; ++i) {
                    if (shared == Shared::Table) {
                        std::vector<uint8_t> datagram;
                        const std::string connection = "tcp:h" + std::to_string(host) + "s" + std::to_string(i) + ":1";
                        ASSERT_EQ(makeAdvert(connection.c_str(), "Remote").toDatagram(datagram), VL_STATUS_SUCCESS);
                        vell::VLUdpSocket socket;
                        ASSERT_EQ(socket.open(), VL_STATUS_SUCCESS);
                        ASSERT_EQ(socket.bind(address, 0), VL_STATUS_SUCCESS);
                        ASSERT_EQ(socket.sendTo(datagram.data(), datagram.size(),
                                                vell::VLIPAddress(TestNetwork::kThisHost), server.advertPort()),
                                  VL_STATUS_SUCCESS);
                        continue;
                    }
                    auto socket = std::make_unique<vell::VLTcpSocket>();
                    ASSERT_EQ(socket->open(), VL_STATUS_SUCCESS);
                    ASSERT_EQ(socket->bind(address, 0), VL_STATUS_SUCCESS);
                    const uint16_t port = shared == Shared::Requests ? server.requestPort() : server.notifyPort();
                    ASSERT_EQ(socket->connect(TestNetwork::kThisHost, port, 5000), VL_STATUS_SUCCESS);
                    connections.push_back(std::move(socket));
                }
            }
        });
        ASSERT_TRUE(waitUntil([&] { return refused() == 24 - 6; })) << refused();
        EXPECT_EQ(held(), 6u);
        // Each host's own share, not just the total: a share off by one for one host and the
        // other way for the next would add up all the same.
        const std::vector<size_t> shares{3, 3, 0};
        auto heldByHost = [&] {
            std::vector<size_t> byHost(3, 0);
            if (shared == Shared::Table) {
                for (const util::VLAdvert& advert : table.adverts()) {
                    const std::string connection = advert.connection().toUtf8();
                    for (size_t host = 0; host < byHost.size(); ++host) {
                        if (connection.rfind("tcp:h" + std::to_string(host) + "s", 0) == 0)
                            ++byHost[host];
                    }
                }
                return byHost;
            }
            // A connection the server refused is closed from its end; one it holds stays open.
            for (size_t i = 0; i < connections.size(); ++i) {
                char byte = 0;
                const ssize_t peeked = ::recv(connections[i]->descriptor(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
                if (peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
                    ++byHost[i / 8];
            }
            return byHost;
        };
        EXPECT_TRUE(waitUntil([&] { return heldByHost() == shares; }))
            << heldByHost()[0] << " " << heldByHost()[1] << " " << heldByHost()[2];

        // This host is still served, in the places kept for it.
        switch (shared) {
        case Shared::Table:
            sendAdvert(server.advertPort(), makeAdvert("tcp:here:1", "Here"));
            sendAdvert(server.advertPort(), makeAdvert("tcp:here:2", "Here"));
            EXPECT_TRUE(waitUntil([&] { return table.advertCount() == 8; }));
            break;
        case Shared::Requests: {
            auto first = connectTo(server.requestPort());
            auto second = connectTo(server.requestPort());
            for (auto* socket : {first.get(), second.get()}) {
                ASSERT_EQ(socket->send(vell::VLMsg(0x20000100)), VL_STATUS_SUCCESS);
                vell::VLMsg reply;
                ASSERT_EQ(socket->receive(reply, 5000), VL_STATUS_SUCCESS);
                EXPECT_EQ(reply.id(), 0x10000100u);
            }
            break;
        }
        case Shared::Watchers: {
            AdvertNotifyClient first;
            AdvertNotifyClient second;
            server.connectWatcher(first);
            server.connectWatcher(second);
            vell::VLMsg message;
            EXPECT_TRUE(announceUntilNotified(server.advertPort(), makeAdvert("tcp:a:1", "A"), first, message));
            EXPECT_TRUE(second.waitForNotification(message, 5000));
            break;
        }
        }
        EXPECT_EQ(refused(), 24u - 6u) << "nothing of this host was refused";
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

// A forged advert (another host's datagram under a known connection string) changes the
// address the service is listed at: the log says so at the service's own level, once per
// sending host and interval, while this host's service heard on another of its own addresses
// is no takeover.
TEST(RemoteAdverts, AnotherHostTakingAnEntryIsLoggedOncePerHostAndInterval)
{
    onTestNetwork(2, [](TestNetwork& network) {
        FileLog captured;
        captured.log.setLevel(vell::VLLog::LevelInfo); // as the service runs
        ManualClock clock;
        tessel::ServerSettings settings = testSettings(clock);
        settings.expiryMs = 24 * 3600 * 1000; // none expires however slowly a loaded machine goes
        tessel::AdvertListener listener(settings, &captured.log, nullptr);
        ASSERT_EQ(listener.start(), VL_STATUS_SUCCESS);
        ASSERT_TRUE(waitUntil([&] { return listener.boundPort() != 0; }));
        auto listedAt = [&](const char* connection) {
            for (const util::VLAdvert& advert : listener.adverts()) {
                if (advert.connection() == vell::VLString(connection))
                    return advert.ipaddr().toUtf8();
            }
            return std::string();
        };
        // Sent from address as a service there repeats its advert, until the entry lists it.
        auto announceFrom = [&](const std::string& address, const char* connection) {
            std::vector<uint8_t> datagram;
            ASSERT_EQ(makeAdvert(connection, "Stage").toDatagram(datagram), VL_STATUS_SUCCESS);
            vell::VLUdpSocket socket;
            ASSERT_EQ(socket.open(), VL_STATUS_SUCCESS);
            ASSERT_EQ(socket.bind(vell::VLString(address.c_str()), 0), VL_STATUS_SUCCESS);
            EXPECT_TRUE(waitUntil([&] {
                socket.sendTo(datagram.data(), datagram.size(), vell::VLIPAddress(TestNetwork::kThisHost),
                              listener.boundPort());
                return waitUntil([&] { return listedAt(connection) == address; }, 200ms);
            })) << connection << " from " << address;
        };
        const std::string service = TestNetwork::remoteHost(0);
        const std::string forger = TestNetwork::remoteHost(1);
        const auto start = std::chrono::steady_clock::now();

        // The service, a forger, the service's refresh taking it back, and both once more.
        for (int round = 0; round < 2; ++round) {
            network.onRemoteHost([&] { announceFrom(service, "tcp:stage:13000"); });
            network.onRemoteHost([&] { announceFrom(forger, "tcp:stage:13000"); });
        }
        network.onRemoteHost([&] { announceFrom(service, "tcp:stage:13000"); });
        // This host's own service, heard on loopback and then on its network address.
        announceFrom("127.0.0.1", "tcp:here:1");
        announceFrom(TestNetwork::kThisHost, "tcp:here:1");
        listener.stop(true);
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();

        const std::string text = captured.text();
        const std::string taken = "WARN  AdvertListener: advert Stage (tcp:stage:13000) listed at " + service
            + " now comes from " + forger + ", which replaces it";
        EXPECT_NE(text.find(taken), std::string::npos) << text;
        const std::string takenBack = "listed at " + forger + " now comes from " + service;
        EXPECT_NE(text.find(takenBack), std::string::npos) << text;
        // One line per sending host and interval (10 s), however long a loaded machine took.
        EXPECT_LE(countOf(text, "now comes from " + forger), 1u + size_t(seconds / 10)) << text;
        EXPECT_LE(countOf(text, "now comes from " + service), 1u + size_t(seconds / 10)) << text;
        EXPECT_EQ(countOf(text, "(tcp:here:1) listed at"), 0u) << text;
    });
}

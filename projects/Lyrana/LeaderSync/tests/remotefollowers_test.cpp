// The follower server against followers on other hosts of a test network of its own: a host off
// the allow-list is refused by the list even when every place is taken and is named in the log
// whatever other host was refused just before, and a follower whose computer vanished from the
// network gives its place back.
#include "leadertestsupport.h"
#include "../../../../platform/vellrt/tests/logfile.h"

#include <LeaderSync/leaderprotocol.h>

#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>

#include <testmain/testnetwork.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

using leadertest::Leader;
using suite_testing::TestNetwork;
using vell::VLString;

namespace {

constexpr size_t kEmptySync = 5;
constexpr int32_t kDeadlineMs = 60000;

// The leader serving this host of the test network on every address.
leadersync::FollowerManagerOptions networkOptions()
{
    leadersync::FollowerManagerOptions options = leadertest::loopbackOptions();
    options.host = VLString();
    return options;
}

// A follower's connection from address (one of the remote host's) to the leader on this host;
// call on the remote host's thread.
std::unique_ptr<vell::VLMsgSocket> connectFrom(const std::string& address, uint16_t port)
{
    auto* socket = new vell::VLTcpSocket;
    auto connection = std::make_unique<vell::VLMsgSocket>(socket, true);
    EXPECT_EQ(socket->open(), VL_STATUS_SUCCESS);
    EXPECT_EQ(socket->bind(VLString(address.c_str()), 0), VL_STATUS_SUCCESS);
    EXPECT_EQ(socket->connect(VLString(TestNetwork::kThisHost), port, kDeadlineMs), VL_STATUS_SUCCESS) << address;
    return connection;
}

constexpr const char* kAllowListLine = "is not in the follower allow-list";
constexpr const char* kNoPlaceLine = "every place is taken";

} // namespace

// The allow-list comes first: a host it refuses is closed without a word and logged by the list,
// however full the leader is; an allowed host finds the leader full and is told so.
TEST(RemoteFollowers, AHostOffTheAllowListIsRefusedByTheListWhenTheLeaderIsFull)
{
    const struct {
        int host;
        bool allowed;
    } cases[] = {{0, true}, {1, false}};
    suite_testing::onTestNetwork(2, [&](TestNetwork& network) {
        TestLogFile logFile("Leader");
        auto options = networkOptions();
        options.maxFollowers = 2;
        options.access = leadersync::FollowerAccess::fromSetting(VLString(TestNetwork::remoteHost(0).c_str()));
        Leader leader(options, &logFile.log);
        ASSERT_TRUE(leader.start());
        // This host takes every place (the local host is always allowed).
        auto first = leader.join(kEmptySync);
        auto second = leader.join(kEmptySync);
        ASSERT_TRUE(leader.waitForFollowers(2));

        for (const auto& c : cases) {
            const std::string address = TestNetwork::remoteHost(c.host);
            vell::VLMsg message;
            vl_status status = VL_STATUS_SUCCESS;
            network.onRemoteHost([&] {
                auto connection = connectFrom(address, leader.port());
                status = connection->receive(message, kDeadlineMs);
            });
            if (c.allowed) {
                ASSERT_EQ(status, VL_STATUS_SUCCESS) << address;
                int32_t reason = 0;
                const leadersync::LeaderMessageReader reader(message);
                EXPECT_EQ(reader.action(), leadersync::ACTION_NO_PLACE) << address;
                EXPECT_TRUE(reader.value(reason));
                EXPECT_EQ(reason, leadersync::NO_PLACE_FULL);
            } else {
                EXPECT_NE(status, VL_STATUS_SUCCESS) << address << " is closed without a word";
                EXPECT_NE(status, VL_STATUS_TIMEOUT) << address << " is closed at once";
            }
            // The line is written as the peer is closed: waited for, then the other is looked for.
            const char* expected = c.allowed ? kNoPlaceLine : kAllowListLine;
            const char* other = c.allowed ? kAllowListLine : kNoPlaceLine;
            EXPECT_TRUE(leadertest::waitUntil([&] { return logFile.lines(address, expected) == 1; }, kDeadlineMs))
                << address << ": " << expected;
            EXPECT_EQ(logFile.lines(address, other), 0) << address << ": " << other;
        }
        EXPECT_EQ(leader.manager.connectionCount(), 2u) << "this host's followers stay";
    });
}

// Refusals by the allow-list are logged once per host and interval: a second host refused just
// after the first is named too.
TEST(RemoteFollowers, EachHostOffTheAllowListIsNamed)
{
    suite_testing::onTestNetwork(3, [&](TestNetwork& network) {
        TestLogFile logFile("Leader");
        auto options = networkOptions();
        options.access = leadersync::FollowerAccess::fromSetting(VLString(TestNetwork::remoteHost(0).c_str()));
        Leader leader(options, &logFile.log);
        ASSERT_TRUE(leader.start());
        for (const int host : {1, 2}) {
            const std::string address = TestNetwork::remoteHost(host);
            vl_status status = VL_STATUS_SUCCESS;
            network.onRemoteHost([&] {
                vell::VLMsg message;
                status = connectFrom(address, leader.port())->receive(message, kDeadlineMs);
            });
            EXPECT_NE(status, VL_STATUS_SUCCESS) << address << " is refused";
            EXPECT_TRUE(leadertest::waitUntil([&] { return logFile.lines(address, kAllowListLine) == 1; }, kDeadlineMs))
                << address;
        }
    });
}

// A follower whose computer is unplugged closes nothing: TCP keep-alive (shortened here) lets
// the leader notice and free its place, where the heartbeats alone would hold it for a quarter
// of an hour.
TEST(RemoteFollowers, AFollowerWhoseHostVanishedGivesItsPlaceBack)
{
    suite_testing::onTestNetwork(1, [](TestNetwork& network) {
        auto options = networkOptions();
        options.keepAliveIdleMs = 1000;
        Leader leader(options);
        ASSERT_TRUE(leader.start());
        std::unique_ptr<vell::VLMsgSocket> follower;
        network.onRemoteHost([&] { follower = connectFrom(TestNetwork::remoteHost(0), leader.port()); });
        ASSERT_TRUE(leader.waitForFollowers(1));

        network.unplugRemoteHost();
        EXPECT_TRUE(leader.owner.runUntil(
            [&] { return leader.manager.followerCount() == 0 && leader.manager.connectionCount() == 0; }, kDeadlineMs))
            << "the vanished follower still holds its place";
    });
}

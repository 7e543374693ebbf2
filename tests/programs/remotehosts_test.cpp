// Every service of the suite that listens on the network, started for real on a test network
// of its own: one host on another address tries to take every place and is held to its share,
// while a client on this host (on loopback and on its network address) and a second remote
// host are still served.
#include "startedprogram.h"

#include <Beamcore/projectorprotocol.h>
#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>
#include <LeaderSync/followermanager.h>
#include <TesselBase/tesselprotocol.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>

#include <testmain/testnetwork.h>
#include <testmain/waituntil.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using programs_testing::kDeadline;
using programs_testing::StartedProgram;
using suite_testing::TestNetwork;

struct Service {
    const char* name;
    const char* program;
    // The arguments; "PORT" becomes the port served, "OTHER" another free port.
    std::vector<std::string> arguments;
    // Clients served at once, and how many of them one remote host may hold.
    size_t places;
    size_t share;
    // What a client sends to be answered (a reply id is the request's with 0x1 for 0x2); 0
    // for a stream the service sends without being asked.
    uint32_t request;
};

void PrintTo(const Service& service, std::ostream* out)
{
    *out << service.name;
}

const leadersync::FollowerManagerOptions kLeader;

const Service kServices[] = {
    {"Projector", "Projector", {"--port", "PORT", "--no-save-position"}, 64, 16,
     beamcore::requestId(beamcore::CMD_GET_STATUS)},
    {"LeaderFollowers", "Cuecaller", {}, kLeader.maxFollowers, kLeader.maxFollowersPerRemoteHost(), 0},
    {"DiscoveryRequests", "TesselServer",
     {"--test", "--advert-port", "OTHER", "--request-port", "PORT", "--notify-port", "OTHER"}, 128, 16,
     tessel::MSG_SERVER_INFO},
};

// A port of this thread's network that nothing listens on; in a network of the test's own no
// other process can take it.
uint16_t freePort()
{
    vell::VLTcpSocket probe;
    EXPECT_EQ(probe.listen(vell::VLString(), 0), VL_STATUS_SUCCESS);
    return probe.localPort();
}

// A connection to the service from address (any of this thread's network when empty).
std::unique_ptr<vell::VLMsgSocket> connectFrom(const std::string& address, const char* host, uint16_t port)
{
    auto* socket = new vell::VLTcpSocket;
    auto connection = std::make_unique<vell::VLMsgSocket>(socket, true);
    EXPECT_EQ(socket->open(), VL_STATUS_SUCCESS);
    if (!address.empty()) {
        EXPECT_EQ(socket->bind(vell::VLString(address.c_str()), 0), VL_STATUS_SUCCESS);
    }
    EXPECT_EQ(socket->connect(vell::VLString(host), port, 30000), VL_STATUS_SUCCESS) << address;
    return connection;
}

// Whether the service serves the connection: it answers the request, or its stream comes. A
// connection it refused is closed from its end at once.
bool served(vell::VLMsgSocket& connection, uint32_t request)
{
    if (request != 0 && connection.send(vell::VLMsg(request)) != VL_STATUS_SUCCESS)
        return false;
    vell::VLMsg message;
    if (connection.receive(message, 60000) != VL_STATUS_SUCCESS)
        return false;
    return request == 0 || message.id() == ((request & 0x0FFFFFFFu) | 0x10000000u);
}

class RemoteHosts : public ::testing::TestWithParam<Service> {};

INSTANTIATE_TEST_SUITE_P(Services, RemoteHosts, ::testing::ValuesIn(kServices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RemoteHosts, OneHostHoldsOnlyItsShareWhileThisHostAndAnotherAreServed)
{
    const Service& service = GetParam();
    suite_testing::onTestNetwork(2, [&](TestNetwork& network) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString runtime = folder.filePath(QStringLiteral("run"));
        ASSERT_TRUE(programs_testing::makeFolder(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const uint16_t port = freePort();
        QStringList arguments;
        for (const std::string& argument : service.arguments) {
            arguments << (argument == "PORT"    ? QString::number(port)
                          : argument == "OTHER" ? QString::number(freePort())
                                                : QString::fromStdString(argument));
        }
        {
            // Where the leader reads its port.
            cantica::SongConfig config(vell::VLString(SUITE_BIN_DIR), cantica::theBaseApp);
            config.setRegistryInteger(vell::VLString("options/Cuecaller"),
                                      vell::VLString(leadersync::kFollowerPortSetting), port);
        }
        // Started from this host's thread, the program runs on this host.
        StartedProgram program;
        ASSERT_TRUE(program.start(QString::fromLatin1(service.program), arguments,
                                  {{QStringLiteral("XDG_RUNTIME_DIR"), runtime}},
                                  folder.filePath(QStringLiteral("errors.txt"))));
        ASSERT_TRUE(suite_testing::waitUntil(
            [&] {
                vell::VLTcpSocket probe;
                return !program.running() || probe.connect(vell::VLString("127.0.0.1"), port, 1000) == VL_STATUS_SUCCESS;
            },
            kDeadline));
        ASSERT_TRUE(program.running()) << program.errors().toStdString();

        // The remote host tries to take every place, and a few more.
        const std::string hog = TestNetwork::remoteHost(0);
        std::vector<std::unique_ptr<vell::VLMsgSocket>> held;
        network.onRemoteHost([&] {
            for (size_t i = 0; i < service.places + 4; ++i)
                held.push_back(connectFrom(hog, TestNetwork::kThisHost, port));
        });
        size_t servedToHog = 0;
        for (auto& socket : held)
            servedToHog += served(*socket, service.request);
        EXPECT_EQ(servedToHog, service.share) << "the remote host holds its share, no more";

        // While it holds them: this host, on loopback and on its network address, and another
        // remote host.
        auto local = connectFrom("", "127.0.0.1", port);
        EXPECT_TRUE(served(*local, service.request)) << "a client on loopback";
        auto here = connectFrom("", TestNetwork::kThisHost, port);
        EXPECT_TRUE(served(*here, service.request)) << "a client on this host's network address";
        std::unique_ptr<vell::VLMsgSocket> other;
        network.onRemoteHost([&] { other = connectFrom(TestNetwork::remoteHost(1), TestNetwork::kThisHost, port); });
        EXPECT_TRUE(served(*other, service.request)) << "a client of another remote host";

        EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
    });
}

} // namespace

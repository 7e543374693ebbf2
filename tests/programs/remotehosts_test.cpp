// Every service of the suite that listens on the network, started for real on a test network
// of its own: one host on another address tries to take every place and is held to its share,
// while a client on this host (on loopback and on its network address) and a second remote
// host are still served; remote hosts that together try to take every place leave the places
// kept for this host, and this host gets those and no more. The figures are the README's.
#include "startedprogram.h"

#include <Beamcore/projectorprotocol.h>
#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>
#include <desktop/testing/reservedports.h>
#include <LeaderSync/followermanager.h>
#include <LeaderSync/leaderprotocol.h>
#include <TesselBase/tesselprotocol.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>

#include <testmain/testnetwork.h>
#include <testmain/waituntil.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <algorithm>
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
    // The arguments; "PORT" becomes the port served, "OTHER" another port of its own.
    std::vector<std::string> arguments;
    // Clients served at once, how many of them one remote host may hold, and how many stay
    // kept for clients on this host.
    size_t places;
    size_t share;
    size_t kept;
    // What a client sends to be answered (a reply id is the request's with 0x1 for 0x2); 0
    // for a stream the service sends without being asked.
    uint32_t request;
};

void PrintTo(const Service& service, std::ostream* out)
{
    *out << service.name;
}

const Service kServices[] = {
    {"Projector", "Projector", {"--port", "PORT", "--no-save-position"}, 64, 16, 16,
     beamcore::requestId(beamcore::CMD_GET_STATUS)},
    {"LeaderFollowers", "Cuecaller", {}, 64, 32, 8, 0},
    {"DiscoveryRequests", "TesselServer",
     {"--test", "--advert-port", "OTHER", "--request-port", "PORT", "--notify-port", "OTHER"}, 128, 16, 16,
     tessel::MSG_SERVER_INFO},
};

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
// connection it refused is closed from its end at once; the leader first says why, which
// noPlace receives (0 when it did not).
bool served(vell::VLMsgSocket& connection, uint32_t request, int32_t* noPlace = nullptr)
{
    if (request != 0 && connection.send(vell::VLMsg(request)) != VL_STATUS_SUCCESS)
        return false;
    vell::VLMsg message;
    if (connection.receive(message, 60000) != VL_STATUS_SUCCESS)
        return false;
    if (request != 0)
        return message.id() == ((request & 0x0FFFFFFFu) | 0x10000000u);
    const leadersync::LeaderMessageReader reader(message);
    if (reader.action() != leadersync::ACTION_NO_PLACE)
        return reader.isLeaderMessage();
    if (noPlace)
        reader.value(*noPlace);
    return false;
}

// The service's program, started on this host of the test network, where it listens on port().
// Its ports are held together until it starts: in a network of the test's own no other
// process can take them, and held at once they are distinct.
class RunningService {
public:
    explicit RunningService(const Service& service)
    {
        EXPECT_TRUE(m_folder.isValid());
        const QString runtime = m_folder.filePath(QStringLiteral("run"));
        EXPECT_TRUE(programs_testing::makeFolder(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        desktop::testing::ReservedPorts ports(
            1 + int(std::count(service.arguments.begin(), service.arguments.end(), "OTHER")));
        EXPECT_NE(ports.first(), 0);
        m_port = ports.first();
        const uint16_t port = m_port;
        int other = 1;
        QStringList arguments;
        for (const std::string& argument : service.arguments) {
            arguments << (argument == "PORT"    ? QString::number(port)
                          : argument == "OTHER" ? QString::number(ports[other++])
                                                : QString::fromStdString(argument));
        }
        {
            // Where the leader reads its port.
            cantica::SongConfig config(vell::VLString(SUITE_BIN_DIR), cantica::theBaseApp);
            config.setRegistryInteger(vell::VLString("options/Cuecaller"),
                                      vell::VLString(leadersync::kFollowerPortSetting), port);
        }
        // Started from this host's thread, the program runs on this host.
        ports.release();
        m_started = m_program.start(QString::fromLatin1(service.program), arguments,
                                    {{QStringLiteral("XDG_RUNTIME_DIR"), runtime}},
                                    m_folder.filePath(QStringLiteral("errors.txt")));
        m_started = m_started && suite_testing::waitUntil(
            [&] {
                vell::VLTcpSocket probe;
                return !m_program.running() || probe.connect(vell::VLString("127.0.0.1"), port, 1000) == VL_STATUS_SUCCESS;
            },
            kDeadline) && m_program.running();
    }

    bool started() const { return m_started; }
    uint16_t port() const { return m_port; }
    StartedProgram& program() { return m_program; }

private:
    QTemporaryDir m_folder;
    StartedProgram m_program;
    uint16_t m_port = 0;
    bool m_started = false;
};

// The lines of the leader's log file (in the test's home) that hold text.
int leaderLogLines(const QString& text)
{
    int lines = 0;
    QDirIterator files(QDir::homePath(), {QStringLiteral("Cuecaller.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n'))
            lines += QString::fromUtf8(line).contains(text) ? 1 : 0;
    }
    return lines;
}

class RemoteHosts : public ::testing::TestWithParam<Service> {};

INSTANTIATE_TEST_SUITE_P(Services, RemoteHosts, ::testing::ValuesIn(kServices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RemoteHosts, OneHostHoldsOnlyItsShareWhileThisHostAndAnotherAreServed)
{
    const Service& service = GetParam();
    suite_testing::onTestNetwork(2, [&](TestNetwork& network) {
        RunningService running(service);
        const uint16_t port = running.port();
        StartedProgram& program = running.program();
        ASSERT_TRUE(running.started()) << program.errors().toStdString();

        // The remote host tries to take every place, and a few more.
        const std::string hog = TestNetwork::remoteHost(0);
        const QString refusedLine = QStringLiteral("FollowerManager: a remote host holds its whole share - further "
                                                   "clients are refused until one ends (refused %1;")
                                        .arg(QString::fromStdString(hog));
        const int loggedBefore = leaderLogLines(refusedLine); // an earlier leader's, in a repeated run
        std::vector<std::unique_ptr<vell::VLMsgSocket>> held;
        network.onRemoteHost([&] {
            for (size_t i = 0; i < service.places + 4; ++i)
                held.push_back(connectFrom(hog, TestNetwork::kThisHost, port));
        });
        size_t servedToHog = 0;
        std::vector<int32_t> refusals;
        for (auto& socket : held) {
            int32_t noPlace = 0;
            servedToHog += served(*socket, service.request, &noPlace);
            refusals.push_back(noPlace);
        }
        EXPECT_EQ(servedToHog, service.share) << "the remote host holds its share, no more";
        if (service.request == 0) {
            // The leader tells each follower it turns away why, and logs the host once.
            const std::vector<int32_t> expected(held.size() - service.share, leadersync::NO_PLACE_HOST_SHARE);
            EXPECT_EQ(std::vector<int32_t>(refusals.begin() + service.share, refusals.end()), expected);
            EXPECT_TRUE(suite_testing::waitUntil([&] { return leaderLogLines(refusedLine) > loggedBefore; }, kDeadline));
            EXPECT_EQ(leaderLogLines(refusedLine), loggedBefore + 1) << "once per host and interval";
        }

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

TEST_P(RemoteHosts, RemoteHostsTakeEveryRemotePlaceWhileThisHostKeepsItsOwn)
{
    const Service& service = GetParam();
    // Enough remote hosts, each taking its share, to take every place were the kept ones
    // theirs too.
    const size_t hosts = (service.places + service.share - 1) / service.share;
    suite_testing::onTestNetwork(int(hosts), [&](TestNetwork& network) {
        RunningService running(service);
        const uint16_t port = running.port();
        StartedProgram& program = running.program();
        ASSERT_TRUE(running.started()) << program.errors().toStdString();

        std::vector<std::unique_ptr<vell::VLMsgSocket>> remote;
        network.onRemoteHost([&] {
            for (size_t host = 0; host < hosts; ++host) {
                for (size_t i = 0; i < service.share; ++i)
                    remote.push_back(connectFrom(TestNetwork::remoteHost(int(host)), TestNetwork::kThisHost, port));
            }
        });
        size_t servedToRemote = 0;
        std::vector<int32_t> refusals;
        for (auto& socket : remote) {
            int32_t noPlace = 0;
            if (served(*socket, service.request, &noPlace))
                ++servedToRemote;
            else
                refusals.push_back(noPlace);
        }
        EXPECT_EQ(servedToRemote, service.places - service.kept)
            << "remote hosts hold every place but those kept for this host";

        // This host takes the kept places, on loopback and on its network address, and no
        // more: the cap holds for it too.
        std::vector<std::unique_ptr<vell::VLMsgSocket>> local;
        size_t servedHere = 0;
        for (size_t i = 0; i < service.kept + 2; ++i) {
            local.push_back(connectFrom("", i % 2 == 0 ? "127.0.0.1" : TestNetwork::kThisHost, port));
            int32_t noPlace = 0;
            servedHere += served(*local.back(), service.request, &noPlace);
            if (i >= service.kept)
                refusals.push_back(noPlace);
        }
        EXPECT_EQ(servedHere, service.kept) << "this host is served in the places kept for it";
        if (service.request == 0) {
            // Every follower turned away was told that every place open to it is taken.
            EXPECT_EQ(refusals, std::vector<int32_t>(refusals.size(), leadersync::NO_PLACE_FULL));
            EXPECT_EQ(refusals.size(), hosts * service.share - (service.places - service.kept) + 2);
        }

        EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
    });
}

} // namespace

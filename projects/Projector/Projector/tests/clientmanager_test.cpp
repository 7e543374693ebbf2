// The command server over real loopback sockets with the Beamlink client: every command,
// two clients' transactions, close on disconnect, a port in use, garbled frames, loopback-only
// listening, the advert seen by a discovery server, and the options from the command line; on
// a test network of its own, the allow-list before the places, its refusals named once per
// host, and a client whose host vanished let go.
#include "projectortesting.h"
#include "../../../../platform/vellrt/tests/logfile.h"

#include <Projector/workers/clientmanager.h>

#include <Beamlink/beamlink.h>
#include <Hearth/netadapters.h>
#include <TesselServer/tests/tesseltestsupport.h>
#include <desktop/synchandover.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>

#include <testmain/testnetwork.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

using namespace beamcore;
using projector::ClientManager;
using projector::RequestOrigin;
using projector::ServerOptions;
using projectortest::InterpreterBench;
using projectortest::runWhileServing;
using suite_testing::TestNetwork;
using vell::VLString;

namespace {

// Port 0 lets the system pick a free port, which the tests read back from manager.port(), so they
// cannot collide with a running Projector or with each other. Tests that need an advert or other
// limits change the returned copy.
ServerOptions loopbackOptions()
{
    ServerOptions options;
    options.listenHost = VLString("127.0.0.1");
    options.port = 0;
    options.advertise = false;
    options.acceptTimeoutMs = 200;
    return options;
}

// A served display: the interpreter on this (the window) thread behind a running server.
struct ServedDisplay {
    // The manager is declared last on purpose: it is built from the handover and calls into the
    // bench, so it must be made after both and destroyed before them.
    InterpreterBench bench;
    desktop::SyncHandover handover;
    ClientManager manager;

    // The handler captures this, so a ServedDisplay has to stay at the address where it was built.
    explicit ServedDisplay(ServerOptions options = loopbackOptions())
        : manager(std::move(options), handover, [this](const vell::VLMsg& message, bool local) {
              return bench.interpreter.handleRequest(message, RequestOrigin{local});
          })
    {
    }
    // Stopping here ends the serving while every member is still whole, before their destructors
    // begin.
    ~ServedDisplay() { manager.stopListening(); }
};

bool connectTo(Beamlink& link, uint16_t port) { return link.connect(VLString("127.0.0.1"), port); }

std::vector<vell::VLIPAddress> nonLoopbackAddresses()
{
    std::vector<util::VLNetworkAdapter> adapters;
    util::VLNetworkAdapter::getLocalAdapters(adapters);
    std::vector<vell::VLIPAddress> found;
    for (const auto& adapter : adapters) {
        for (int i = 0; i < adapter.ipAddressCount(); ++i) {
            const vell::VLIPAddress address = adapter.ipAddress(i);
            if (!address.isAny() && (address.toUInt32() >> 24) != 127)
                found.push_back(address);
        }
    }
    return found;
}

// The waits end as soon as their condition holds, so this long limit costs time only when a test
// fails, and a busy machine does not cause a false failure.
constexpr int32_t kDeadlineMs = 60000;
// Part of the server's log line, searched for as text: a change to the server's wording must be
// made here too.
constexpr const char* kAllowListLine = "is not in the allowed clients";

// A connection to the server at host:port from address (empty: any of this thread's network).
std::unique_ptr<vell::VLTcpSocket> connectFrom(const std::string& address, const char* host, uint16_t port)
{
    // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and this
    // function must return one. After a failure the caller still gets a socket, though not a
    // connected one.
    auto socket = std::make_unique<vell::VLTcpSocket>();
    EXPECT_EQ(socket->open(), VL_STATUS_SUCCESS);
    if (!address.empty()) {
        // Binding fixes the address the server sees as the peer; port 0 leaves the choice of the
        // source port to the system.
        EXPECT_EQ(socket->bind(VLString(address.c_str()), 0), VL_STATUS_SUCCESS) << address;
    }
    EXPECT_EQ(socket->connect(VLString(host), port, kDeadlineMs), VL_STATUS_SUCCESS) << address;
    return socket;
}

} // namespace

class ClientManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop::ensureOffscreenApplication(); }
};

// The order of the table below is part of the test: later entries build on earlier ones, the two
// "none" entries clear the images again, and shutdown comes after everything that needs the
// display.
TEST_F(ClientManagerTest, EveryCommandOverLoopback)
{
    ServedDisplay served;
    ASSERT_TRUE(served.manager.start());
    projectortest::FakeContent content;
    served.bench.host.content = &content;
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("cross.png"));
    QImage(16, 16, QImage::Format_RGB32).save(picture, "PNG");
    const VLString picturePath(picture.toStdU16String());

    // Each client call waits for its answer, and the answers come from this thread, so the calls
    // have to run inside runWhileServing. A failed ASSERT in the lambda leaves only the lambda;
    // the checks after it still run.
    runWhileServing([&] {
        Beamlink link;
        ASSERT_TRUE(connectTo(link, served.manager.port()));
        const DisplayTransition fade(TRANSITION_FADE, 300);
        const struct {
            const char* name;
            std::function<bool()> call;
        } calls[] = {
            {"setText", [&] { return link.setText(VLString("Body"), VLString("Head"), VLString("Foot"), &fade); }},
            {"setTextColor", [&] { return link.setTextColor(0, 0x00FFFF); }},
            {"setBackgroundColor", [&] { return link.setBackgroundColor(0x330000); }},
            {"setHAlign", [&] { return link.setHAlign(1, 2); }},
            {"setVAlign", [&] { return link.setVAlign(1, 2); }},
            {"setTextStyle", [&] { return link.setTextStyle(2, VLString("Liberation Sans"), 0x1000, 20.0, 20.0); }},
            {"setTransistion", [&] { return link.setTransistion(TRANSITION_FADE, 250); }},
            {"setNextDisplayTransition", [&] { return link.setNextDisplayTransition(fade); }},
            {"setBackgroundImage", [&] { return link.setBackgroundImage(picturePath, IMAGE_FIT); }},
            {"setForegroundImage", [&] { return link.setForegroundImage(picturePath, IMAGE_FIT); }},
            {"setLocalBackgroundImage", [&] { return link.setLocalBackgroundImage(picturePath); }},
            {"showAlert", [&] { return link.showAlert(VLString("Alert"), 5000); }},
            {"setDisplayFreeze", [&] { return link.setDisplayFreeze(false); }},
            {"setDisplayActive", [&] { return link.setDisplayActive(true); }},
            {"setDisplayBlack", [&] { return link.setDisplayBlack(false); }},
            {"mediaOpen", [&] { return link.mediaOpen(VLString("https://media.example/m.mp4")); }},
            {"mediaPlay", [&] { return link.mediaPlay(); }},
            {"mediaSetVolume", [&] { return link.mediaSetVolume(55); }},
            {"pptClose", [&] { return link.pptClose(); }},
            {"browserClose", [&] { return link.browserClose(); }},
            {"setDisplaySettings", [&] { return link.setDisplaySettings(link.displayStatus()); }},
            {"setBackgroundImage none", [&] { return link.setBackgroundImage(VLString("none"), 0); }},
            {"setForegroundImage none", [&] { return link.setForegroundImage(VLString(""), 0); }},
        };
        // Three things are checked for each command: the call's own result, the status of the link
        // and the outcome the server reported. EXPECT lets the remaining commands run after a
        // failure, and the name tells which one it was.
        for (const auto& c : calls) {
            EXPECT_TRUE(c.call()) << c.name;
            EXPECT_EQ(link.status(), VL_STATUS_SUCCESS) << c.name;
            EXPECT_EQ(link.lastOutcome(), int32_t(OUTCOME_APPLIED)) << c.name;
        }
        VLString version;
        EXPECT_TRUE(link.getVersionInfo(version));
        DisplayStatus status;
        ASSERT_TRUE(link.getDisplayStatus(status, true));
        EXPECT_EQ(status.text(), VLString("Body"));
        // The colour that setTextColor gave region 0.
        EXPECT_EQ(status.colorText(0), 0x00FFFFu);
        EXPECT_EQ(status.displayFont(2).name(), VLString("Liberation Sans"));
        EXPECT_EQ(status.getMediaVolume(), 40); // the player's state, read back on every request
        DisplayTransition transition;
        status.getDisplayTransition(transition);
        // The 250 ms come from setTransistion. The 300 ms fade given to setNextDisplayTransition
        // afterwards must not replace this lasting value.
        EXPECT_EQ(transition, DisplayTransition(TRANSITION_FADE, 250));
        EXPECT_TRUE(link.shutdown());
        EXPECT_EQ(link.lastOutcome(), int32_t(OUTCOME_APPLIED));
    });
    // The one close comes from the shutdown at the end; no other command may close the output.
    EXPECT_EQ(served.bench.host.closes, 1);
    // Comparing the whole list checks both that the timer was started once and that it got the
    // alert's 5000 ms.
    EXPECT_EQ(served.bench.host.alertTimerStarts, std::vector<int32_t>{5000});
    // Two entries set a background image; the later "none" must have taken it away again.
    EXPECT_FALSE(served.bench.display.getBackgroundImage());
    // The volume of 55 did reach the player, although the status above shows the 40 that the fake
    // player reports.
    EXPECT_NE(std::find(content.calls.begin(), content.calls.end(), "media 8 55"), content.calls.end());
}

// Each transaction sets the text and two colours from the same counter, so a reply that mixes two
// transactions gives itself away. For client A at step 5 the reply must hold "A5" and 0x100005
// twice; a colour beginning with 0x2000 would have come from client B.
TEST_F(ClientManagerTest, TwoClientsTransactionsEachReplyShowsItsOwnWholeChange)
{
    ServedDisplay served;
    ASSERT_TRUE(served.manager.start());
    // Both client threads count in these, hence the atomics. They are compared only after the
    // threads have been joined.
    std::atomic<int> inconsistent{0};
    std::atomic<int> failed{0};
    runWhileServing([&] {
        auto client = [&](char name, beamcore::Color base) {
            Beamlink link;
            if (!connectTo(link, served.manager.port())) {
                ++failed;
                return;
            }
            // Forty steps raise a base by at most 0x27, so the colours of the two clients can
            // never be equal.
            for (int i = 0; i < 40; ++i) {
                const VLString text = VLString::format("%c%d", name, i);
                const beamcore::Color color = base + beamcore::Color(i);
                // The results of the single calls are not looked at; the result of endTransaction
                // stands for the whole group.
                link.beginTransaction();
                link.setText(text, VLString(), VLString());
                link.setBackgroundColor(color);
                link.setTextColor(0, color);
                if (!link.endTransaction()) {
                    ++failed;
                    return;
                }
                // This is the link's own copy of the status as endTransaction left it. Asking the
                // server again could show the other client's newer change.
                const DisplayStatus& status = link.displayStatus();
                if (status.text() != text || status.colorPageBackground() != color || status.colorText(0) != color)
                    ++inconsistent;
            }
        };
        std::thread a(client, 'A', 0x100000);
        std::thread b(client, 'B', 0x200000);
        a.join();
        b.join();
    });
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(inconsistent.load(), 0);
    EXPECT_EQ(served.bench.host.refreshes, 80); // one per transaction
}

// Two clients are used so that the first departure can be told from the last: the callback must
// stay silent while one client remains and come once when none does.
TEST_F(ClientManagerTest, CloseOnDisconnectOnlyAfterAClientHasComeAndGone)
{
    ServerOptions options = loopbackOptions();
    options.closeOnDisconnect = true;
    ServedDisplay served(options);
    std::atomic<int> calls{0};
    // The callback is set before start, so no connection can end without it. The counter is atomic
    // because the call need not come on the thread that reads it.
    served.manager.setNoClientsLeft([&] { ++calls; });
    ASSERT_TRUE(served.manager.start());
    // A server that has just started has no clients either; clientSeen is what tells that state
    // from the one after the last client has left.
    EXPECT_FALSE(served.manager.clientSeen());
    runWhileServing([&] {
        Beamlink first;
        Beamlink second;
        ASSERT_TRUE(connectTo(first, served.manager.port()));
        ASSERT_TRUE(connectTo(second, served.manager.port()));
        // A connect can succeed before the server has taken the connection in. One answered
        // request from each client proves that both are counted; without it a count of 1 below
        // could mean that the second had not arrived yet.
        ASSERT_TRUE(first.updateDisplayStatus());
        ASSERT_TRUE(second.updateDisplayStatus());
        first.disconnect();
        // The server notices a closed connection on its own time, so the count is polled.
        ASSERT_TRUE(tesseltest::waitUntil([&] { return served.manager.clientCount() == 1; }));
        EXPECT_EQ(calls.load(), 0);
        second.disconnect();
        EXPECT_TRUE(tesseltest::waitUntil([&] { return calls.load() == 1; }));
    });
    EXPECT_TRUE(served.manager.clientSeen());
    EXPECT_FALSE(served.manager.hasClients());
}

// The first server takes a free port from the system and the second asks for that same one.
// Advertising is switched on for the second, so the empty connection text at the end shows the
// effect of the failed start and not of the options.
TEST_F(ClientManagerTest, APortInUseIsReportedAndNothingIsAdvertised)
{
    ServedDisplay first;
    ASSERT_TRUE(first.manager.start());
    ServerOptions options = loopbackOptions();
    options.port = first.manager.port();
    options.advertise = true;
    options.advertTargets.add("127.0.0.1");
    ServedDisplay second(options);
    EXPECT_FALSE(second.manager.start());
    // A failed start leaves the port at 0, not at the number that was asked for.
    EXPECT_EQ(second.manager.port(), 0);
    EXPECT_TRUE(second.manager.advert().connection().isEmpty());
}

// Each entry is sent over a connection of its own, so the end of one cannot hide how the server
// treats the next.
TEST_F(ClientManagerTest, GarbledFramesEndOnlyTheirConnectionAndTheServerGoesOn)
{
    ServedDisplay served;
    ASSERT_TRUE(served.manager.start());
    const std::vector<std::vector<uint8_t>> garbage = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02},
        std::vector<uint8_t>(64, 0x00),
        {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n', '\r', '\n'},
    };
    runWhileServing([&] {
        for (const auto& bytes : garbage) {
            vell::VLTcpSocket socket;
            ASSERT_EQ(socket.connect(VLString("127.0.0.1"), served.manager.port(), 5000), VL_STATUS_SUCCESS);
            // Success here means only that the system took the bytes, not that the server accepted
            // them.
            ASSERT_EQ(socket.send(bytes.data(), bytes.size()), VL_STATUS_SUCCESS);
            // The server closes the connection: the read ends without a reply.
            uint8_t reply[16];
            size_t got = 0;
            const vl_status status = socket.receive(reply, sizeof reply, got, 10000);
            // An error and a read of no bytes both pass; the check fails when bytes come back.
            EXPECT_TRUE(status != VL_STATUS_SUCCESS || got == 0) << "a reply to garbage";
        }
        // A new client after all the garbage shows that the server still accepts connections and
        // still applies commands.
        Beamlink link;
        ASSERT_TRUE(connectTo(link, served.manager.port()));
        EXPECT_TRUE(link.setText(VLString("after the garbage"), 0));
    });
    EXPECT_EQ(served.bench.display.status().text(), VLString("after the garbage"));
}

// Only the handover is shut down, not the server: the connection is still accepted, and it is the
// request that cannot be passed on to the window thread.
TEST_F(ClientManagerTest, ARequestWhoseHandOverIsRefusedClosesTheConnection)
{
    ServedDisplay served;
    ASSERT_TRUE(served.manager.start());
    served.handover.shutdown(); // the window is going away
    runWhileServing([&] {
        auto* tcp = new vell::VLTcpSocket;
        ASSERT_EQ(tcp->connect(VLString("127.0.0.1"), served.manager.port(), 5000), VL_STATUS_SUCCESS);
        vell::VLMsgSocket socket(tcp, true);
        // The message is built by hand, without Beamlink, so that the test sees exactly what comes
        // back on the wire.
        ASSERT_EQ(socket.send(vell::VLMsg(requestId(CMD_GET_STATUS))), VL_STATUS_SUCCESS);
        // No reply at all: the connection is closed, so nothing can come out of step.
        vell::VLMsg reply;
        EXPECT_NE(socket.receive(reply, 20000), VL_STATUS_SUCCESS);
        // The id is still that of an empty message, so no part of a reply was stored.
        EXPECT_EQ(reply.id(), 0u);
    });
}

TEST_F(ClientManagerTest, RepliesLargerThanTheSocketTakesComeWholeAndInOrder)
{
    // The window thread writes what the socket takes of a reply and the connection's thread
    // the rest: a many-megabyte reply and a small one behind it, both asked for before either
    // is read, must arrive whole, each once, in the order asked.
    constexpr size_t kLargeBytes = 8u << 20;
    desktop::SyncHandover handover;
    // The handler builds its reply from field 2 of the request, which serves as a sequence number:
    // 1 gives the large block filled with ones, 2 gives three bytes of value 2. Size and content
    // together tell which request a reply belongs to.
    ClientManager manager(loopbackOptions(), handover, [](const vell::VLMsg& request, bool) {
        vell::VLMsg reply(vell::VLMsg::replyId(request.command()));
        reply.add(FLD_RESULT, 0);
        reply.add(2, vell::VLBytes(request.getInt(2) == 1 ? kLargeBytes : 3, uint8_t(request.getInt(2))));
        return reply;
    });
    ASSERT_TRUE(manager.start());
    runWhileServing([&] {
        auto* tcp = new vell::VLTcpSocket;
        ASSERT_EQ(tcp->connect(VLString("127.0.0.1"), manager.port(), 5000), VL_STATUS_SUCCESS);
        vell::VLMsgSocket socket(tcp, true);
        // Nothing is read in this loop, so the second request is sent while the large reply is
        // still unread.
        for (int sequence : {1, 2}) {
            vell::VLMsg request(requestId(CMD_GET_STATUS));
            request.add(2, sequence);
            ASSERT_EQ(socket.send(request), VL_STATUS_SUCCESS);
        }
        for (int sequence : {1, 2}) {
            vell::VLMsg reply;
            ASSERT_EQ(socket.receive(reply, 20000), VL_STATUS_SUCCESS) << sequence;
            const vell::VLBytes bytes = reply.getBytes(2);
            // The size is checked on its own because all_of is also true for an empty block.
            EXPECT_EQ(bytes.size(), sequence == 1 ? kLargeBytes : 3u) << sequence;
            // A byte that differs from the sequence number would mean that the two replies were
            // mixed.
            EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [&](uint8_t b) { return b == sequence; })) << sequence;
        }
    });
    manager.stopListening();
}

// The first half checks how the command line becomes server options, without any socket. The
// second half starts a server with those options and tries to reach it from outside loopback.
TEST_F(ClientManagerTest, NoAdvertiseListensOnLoopbackOnly)
{
    projector::CommandLineOptions line = projector::parseCommandLine(VLString("--no-advertise --close-on-disconnect"));
    ServerOptions options = projector::serverOptionsFor(line, 0, VLString(), util::VLAppInfo());
    EXPECT_EQ(options.listenHost, VLString("127.0.0.1"));
    EXPECT_FALSE(options.advertise);
    EXPECT_TRUE(options.closeOnDisconnect);
    EXPECT_TRUE(options.access.loopbackOnly());
    // --listen overrides; without --no-advertise every address, limited by the allow-list.
    EXPECT_EQ(projector::serverOptionsFor(projector::parseCommandLine(VLString("--no-advertise --listen 10.1.2.3")), 1,
                                          VLString(), util::VLAppInfo()).listenHost, VLString("10.1.2.3"));
    const ServerOptions open = projector::serverOptionsFor(projector::parseCommandLine(VLString()), 12000,
                                                           VLString("192.168.7.0/24"), util::VLAppInfo());
    EXPECT_TRUE(open.listenHost.isEmpty());
    EXPECT_TRUE(open.access.isPeerAllowed(vell::VLIPAddress(VLString("192.168.7.20"))));
    EXPECT_FALSE(open.access.isPeerAllowed(vell::VLIPAddress(VLString("192.168.8.20"))));

    // These are the options parsed at the top, with port 0, so the system picks the port that the
    // connections below use.
    options.acceptTimeoutMs = 200;
    ServedDisplay served(options);
    ASSERT_TRUE(served.manager.start());
    const std::vector<vell::VLIPAddress> addresses = nonLoopbackAddresses();
    runWhileServing([&] {
        Beamlink local;
        EXPECT_TRUE(connectTo(local, served.manager.port()));
        // Each address belongs to this same machine, so a refusal comes from where the server
        // listens and not from a network that cannot be reached.
        for (const vell::VLIPAddress& address : addresses) {
            vell::VLTcpSocket socket;
            EXPECT_NE(socket.connect(address.toString(), served.manager.port(), 5000), VL_STATUS_SUCCESS)
                << address.toString().toUtf8();
        }
    });
    // The checks above have already run by now; the skip only records that there was no second
    // address to try.
    if (addresses.empty())
        GTEST_SKIP() << "no address but loopback on this machine to try";
}

// The discovery server runs in this process, and the advert goes to its port on loopback, so the
// test depends on no other machine.
TEST_F(ClientManagerTest, TheAdvertReachesADiscoveryServer)
{
    tesseltest::ManualClock clock;
    tesseltest::RunningServer discovery(tesseltest::testSettings(clock));
    ServerOptions options = loopbackOptions();
    options.advertise = true;
    options.advertPort = discovery.advertPort();
    // A short interval, so an advert that is missed is soon followed by another.
    options.advertIntervalMs = 200;
    options.advertTargets.add("127.0.0.1");
    options.hostName = VLString("stage");
    options.program = util::VLAppInfo(0, 0, VLString("Projector 2"), 1, 0, 5, 0);
    ServedDisplay served(options);
    ASSERT_TRUE(served.manager.start());
    // The host name in the advert is the one from the options, not the machine's own: with port
    // 40001 the text is "tcp:stage:40001".
    const VLString connection = VLString::format("tcp:stage:%d", int(served.manager.port()));
    EXPECT_EQ(served.manager.advert().connection(), connection);
    std::optional<util::VLAdvert> heard;
    // Adverts arrive in their own time, so the list is polled. An entry is recognised by its
    // connection text, which holds this server's port, and is copied so that it stays usable after
    // the list has changed.
    ASSERT_TRUE(tesseltest::waitUntil([&] {
        for (const util::VLAdvert& advert : discovery.adverts().adverts()) {
            if (advert.connection() == connection)
                heard = advert;
        }
        return heard.has_value();
    }));
    EXPECT_EQ(heard->uuid(), vell::VLUUID::fromString(util::VLAdvert::kProjectorServiceId));
    // The title and the name in the program information both come from options.program.
    EXPECT_EQ(heard->title(), VLString("Projector 2"));
    EXPECT_EQ(heard->info().name(), VLString("Projector 2"));
}

// The allow-list comes before the places: a host off the list is closed as not allowed however
// full the Projector is, whether this host filled it (on loopback and on its network address,
// which the list does not name but which always passes) or allowed hosts took every place
// open to them; an allowed host is refused for want of a place.
TEST_F(ClientManagerTest, AHostOffTheAllowListIsRefusedByTheListWhenTheProjectorIsFull)
{
    // Remote hosts: the first two are on the list.
    constexpr int kFiller = 0;
    // These numbers are indices for TestNetwork::remoteHost. Only the first two hosts are put on
    // the allow-list below.
    constexpr int kAllowed = 1;
    constexpr int kOffList = 2;
    constexpr const char* kNoPlaceLine = "further clients are refused until one ends";
    // With four places, two of them kept for this host, remote hosts can hold 4 - 2 = 2. So this
    // host needs four connections to fill the Projector and a remote host only two, and the reason
    // logged for want of a place differs between the cases.
    const struct {
        const char* filledBy;
        bool thisHost; // else kFiller, which takes its share: every place not kept for this host
        size_t held;
        const char* noPlaceWhy;
    } cases[] = {
        {"this host", true, 4, "every place is taken"},
        {"an allowed host", false, 2, "remote hosts hold every place not kept for this host"},
    };
    desktop::SyncHandover handover; // never called: no client sends a request
    suite_testing::onTestNetwork(3, [&](TestNetwork& network) {
        for (const auto& c : cases) {
            // Each case has its own log, so the line counts below start from zero.
            TestLogFile logFile("Projector");
            ServerOptions options = loopbackOptions();
            // An empty address listens on every one; on loopback alone the remote hosts could not
            // connect at all.
            options.listenHost = VLString();
            options.maxClients = 4;
            // Two per host allows the single filler to take the whole remote share. With a limit
            // of one it would be stopped by that limit instead.
            options.maxClientsPerRemoteHost = 2;
            options.clientsKeptForLocalHost = 2;
            const std::string listed = TestNetwork::remoteHost(kFiller) + ", " + TestNetwork::remoteHost(kAllowed);
            options.access = ProjectorAccess::fromSettings(false, VLString(listed.c_str()));
            ClientManager manager(
                options, handover, [](const vell::VLMsg&, bool) { return vell::VLMsg(); }, &logFile.log);
            ASSERT_TRUE(manager.start()) << c.filledBy;
            const uint16_t port = manager.port();

            std::vector<std::unique_ptr<vell::VLTcpSocket>> held;
            if (c.thisHost) {
                // Even steps connect over loopback and odd ones over the network address, two of
                // each. All four fit only if the server counts both addresses as this host.
                for (size_t i = 0; i < c.held; ++i)
                    held.push_back(connectFrom("", i % 2 == 0 ? "127.0.0.1" : TestNetwork::kThisHost, port));
            } else {
                // The sockets are made on the remote side but kept in held outside the callback,
                // so the connections stay open while the next hosts try.
                network.onRemoteHost([&] {
                    for (size_t i = 0; i < c.held; ++i)
                        held.push_back(connectFrom(TestNetwork::remoteHost(kFiller), TestNetwork::kThisHost, port));
                });
            }
            // The places must be taken before anyone is refused; a host that came earlier could
            // still get one.
            ASSERT_TRUE(tesseltest::waitUntil([&] { return manager.clientCount() == c.held; },
                                              std::chrono::milliseconds(kDeadlineMs)))
                << c.filledBy;

            // The full Projector is the same for both hosts, so only the allow-list can make their
            // refusals differ.
            for (const int host : {kAllowed, kOffList}) {
                const std::string address = TestNetwork::remoteHost(host);
                vl_status status = VL_STATUS_SUCCESS;
                network.onRemoteHost([&] {
                    auto socket = connectFrom(address, TestNetwork::kThisHost, port);
                    uint8_t byte = 0;
                    size_t got = 0;
                    // Connecting still succeeds for a refused host; the refusal shows only here,
                    // when the read ends because the server closed the connection.
                    status = socket->receive(&byte, 1, got, kDeadlineMs);
                });
                EXPECT_NE(status, VL_STATUS_SUCCESS) << c.filledBy << ", " << address << " is closed without a word";
                // A timeout would mean that the connection was left open without an answer, which
                // the check above alone would let pass.
                EXPECT_NE(status, VL_STATUS_TIMEOUT) << c.filledBy << ", " << address << " is closed at once";
                // The line is written before the peer is closed; waited for all the same, then
                // the other is looked for.
                const bool allowed = host == kAllowed;
                const std::string why = allowed ? c.noPlaceWhy : kAllowListLine;
                const std::string other = allowed ? kAllowListLine : kNoPlaceLine;
                EXPECT_TRUE(tesseltest::waitUntil([&] { return logFile.lines(address, why) == 1; },
                                                  std::chrono::milliseconds(kDeadlineMs)))
                    << c.filledBy << ", " << address << ": " << why;
                // The other reason must be missing too: a host logged under both would pass the
                // first check.
                EXPECT_EQ(logFile.lines(address, other), 0) << c.filledBy << ", " << address << ": " << other;
            }
            // Two hosts were refused but the count is 1: it covers refusals by the allow-list and
            // leaves out those for want of a place.
            EXPECT_EQ(manager.refusedCount(), 1u) << c.filledBy << ": the off-list host, by the list";
            // A refused host must not push out a client that already has a place.
            EXPECT_EQ(manager.clientCount(), c.held) << c.filledBy << ": the clients that filled it stay";
        }
    });
}

// A client between requests sends nothing, and one whose computer is unplugged closes nothing:
// TCP keep-alive (shortened here) lets the Projector notice and free its place, where the idle
// limit alone would hold it for five minutes.
TEST_F(ClientManagerTest, AClientWhoseHostVanishedGivesItsPlaceBack)
{
    // The client's socket object stays open to the end of the test, so no close is ever sent on
    // its behalf.
    desktop::SyncHandover handover; // never called: the client sends no request
    suite_testing::onTestNetwork(1, [&](TestNetwork& network) {
        const std::string remote = TestNetwork::remoteHost(0);
        ServerOptions options = loopbackOptions();
        options.listenHost = VLString();
        options.access = ProjectorAccess::fromSettings(false, VLString(remote.c_str()));
        // This is the idle time before probing starts. Noticing the loss takes longer than this
        // one second, so the wait below uses the long deadline.
        options.keepAliveIdleMs = 1000;
        ClientManager manager(options, handover, [](const vell::VLMsg&, bool) { return vell::VLMsg(); });
        ASSERT_TRUE(manager.start());
        std::unique_ptr<vell::VLTcpSocket> client;
        network.onRemoteHost([&] { client = connectFrom(remote, TestNetwork::kThisHost, manager.port()); });
        // Waiting for the client to be counted is what gives the last check its meaning: a count
        // of 0 would otherwise be true before the client had arrived.
        ASSERT_TRUE(tesseltest::waitUntil([&] { return manager.clientCount() == 1; },
                                          std::chrono::milliseconds(kDeadlineMs)));

        // From here nothing from the remote host arrives, not even a closing packet, so the server
        // has to find out by itself.
        network.unplugRemoteHost();
        EXPECT_TRUE(tesseltest::waitUntil([&] { return manager.clientCount() == 0; },
                                          std::chrono::milliseconds(kDeadlineMs)))
            << "the vanished client still holds its place";
    });
}

// The allow-list's refusals are logged once per host and interval: a host that keeps trying is
// named once, and another host refused in the same interval is named too.
TEST_F(ClientManagerTest, EachHostOffTheAllowListIsNamedOncePerInterval)
{
    desktop::SyncHandover handover; // never called: no client is served
    suite_testing::onTestNetwork(3, [&](TestNetwork& network) {
        TestLogFile logFile("Projector");
        ServerOptions options = loopbackOptions();
        options.listenHost = VLString();
        // Only host 0 is on the list, and it never connects; hosts 1 and 2 are the ones refused.
        options.access = ProjectorAccess::fromSettings(false, VLString(TestNetwork::remoteHost(0).c_str()));
        options.refusalLogIntervalMs = 3600 * 1000; // the whole test is one interval, however slow
        ClientManager manager(options, handover, [](const vell::VLMsg&, bool) { return vell::VLMsg(); }, &logFile.log);
        ASSERT_TRUE(manager.start());
        const std::string first = TestNetwork::remoteHost(1);
        const std::string second = TestNetwork::remoteHost(2);
        // The two hosts take turns on purpose. A server that remembered only the last host it had
        // named would log the first one again on the third attempt.
        for (const std::string& address : {first, second, first, second}) {
            network.onRemoteHost([&] {
                auto socket = connectFrom(address, TestNetwork::kThisHost, manager.port());
                uint8_t byte = 0;
                size_t got = 0;
                // The read returns once the server has closed the connection, so each attempt is
                // over before the next begins.
                EXPECT_NE(socket->receive(&byte, 1, got, kDeadlineMs), VL_STATUS_SUCCESS) << address << " is refused";
            });
        }
        // All four attempts are counted although only two lines are written: the interval limits
        // the log and not the counter.
        ASSERT_TRUE(tesseltest::waitUntil([&] { return manager.refusedCount() == 4; },
                                          std::chrono::milliseconds(kDeadlineMs)));
        // Each line is written before its peer is closed, so all are there now.
        for (const std::string& address : {first, second})
            EXPECT_EQ(logFile.lines(address, kAllowListLine), 1) << address;
    });
}

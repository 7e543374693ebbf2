// The client's connection: connecting twice, replies out of step (silent, garbage, another
// command's id, no result), transactions and the black their settings carry, copies, a send
// to a projector that never reads, the background thread's connect, keep-alive and prompt
// stop, and a peer check that keeps a client from speaking to another program on the port.
#include "beamlinktestsupport.h"

#include <Beamcore/projectorrequests.h>

#include <testmain/kernelview.h>

#include <functional>
#include <memory>
#include <vector>

using namespace beamcore;
using beamtest::BeamlinkTest;
using beamtest::fieldNumbers;
using beamtest::waitUntil;
using vell::VLMsg;
using vell::VLString;

TEST(BeamlinkUnconnectedTest, EveryRequestFailsWithNotConnected)
{
    Beamlink client;
    EXPECT_FALSE(client.isConnected());
    EXPECT_TRUE(client.getServerName().isEmpty());
    EXPECT_FALSE(client.setText(VLString("x"), 0));
    EXPECT_EQ(client.status(), VL_STATUS_OPERATION_FAILED);
    client.beginTransaction();
    EXPECT_FALSE(client.setDisplayBlack(true));
    EXPECT_EQ(client.status(), VL_STATUS_OPERATION_FAILED);
    EXPECT_FALSE(client.endTransaction());
    EXPECT_FALSE(client.updateDisplayStatus());
    EXPECT_FALSE(client.connect(VLString("127.0.0.1"), 0));
    EXPECT_EQ(client.status(), VL_STATUS_INVALID_ARGUMENT);
}

TEST_F(BeamlinkTest, SecondConnectFailsAndKeepsTheFirst)
{
    EXPECT_EQ(client.getServerName().toUtf8(), "127.0.0.1:" + std::to_string(stub.port()));
    EXPECT_FALSE(client.connect(VLString("127.0.0.1"), stub.port()));
    EXPECT_EQ(client.status(), VL_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(client.isConnected());
    EXPECT_TRUE(client.setText(VLString("still here"), 0));
    EXPECT_EQ(stub.connectionsAccepted(), 1);
    EXPECT_TRUE(client.disconnect());
    EXPECT_FALSE(client.isConnected());
    EXPECT_TRUE(client.getServerName().isEmpty());
}

// A client bound to a peer check (a program's own projector) speaks only to the peer the check
// vouches for: refused before the connect, nothing reaches the port; refused once connected (the
// projector went and another program took its port meanwhile), the connection goes without a byte.
TEST(BeamlinkPeerCheckTest, APeerTheCheckRefusesIsNeverSentAByte)
{
    struct Case {
        const char* what;
        std::vector<bool> answers; // the check's answers, in turn
        bool connects;
        bool reached;
    };
    const std::vector<Case> cases{
        {"vouched for", {true, true}, true, true},
        {"refused before the connect", {false}, false, false},
        {"refused once connected", {true, false}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vell::VLTcpSocket listener;
        ASSERT_EQ(listener.listen(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
        size_t asked = 0;
        Beamlink client;
        client.setPeerCheck([&] { return asked < c.answers.size() && c.answers[asked++]; });
        EXPECT_EQ(client.connect(VLString("127.0.0.1"), listener.localPort()), c.connects);
        EXPECT_EQ(client.isConnected(), c.connects);
        EXPECT_EQ(asked, c.answers.size());
        if (!c.connects) {
            EXPECT_EQ(client.status(), VL_STATUS_NOT_OWNER);
        }
        vell::VLTcpSocket peer;
        ASSERT_EQ(listener.accept(peer, c.reached ? 10000 : 0) == VL_STATUS_SUCCESS, c.reached);
        if (!c.reached || c.connects)
            continue;
        char byte = 0;
        size_t received = 0;
        EXPECT_EQ(peer.receive(&byte, 1, received, 10000), VL_STATUS_CLOSED);
        EXPECT_EQ(received, 0u);
    }
}

TEST_F(BeamlinkTest, RepliesOutOfStepCloseTheConnectionAndTheNextRequestIsAnsweredRightly)
{
    const struct {
        StubProjector::Mode mode;
        vl_status expected;
    } cases[] = {
        {StubProjector::Mode::Silent, VL_STATUS_TIMEOUT},
        {StubProjector::Mode::Garbage, VL_STATUS_PARSE_ERROR},
        {StubProjector::Mode::WrongReplyId, VL_STATUS_BAD_REPLY},
    };
    client.setReplyTimeoutMs(300);
    int connections = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        stub.setMode(c.mode);
        EXPECT_FALSE(client.setText(VLString("lost"), 0));
        EXPECT_EQ(client.status(), c.expected);
        EXPECT_FALSE(client.isConnected());

        // A late reply on the old connection can never answer the next request.
        stub.setMode(StubProjector::Mode::Normal);
        ASSERT_TRUE(client.connect(VLString("127.0.0.1"), stub.port()));
        ++connections;
        ASSERT_TRUE(client.setBackgroundColor(0x010203));
        EXPECT_EQ(client.displayStatus().colorPageBackground(), 0x010203u);
        ASSERT_TRUE(client.setBackgroundColor(0));
    }
    EXPECT_EQ(stub.connectionsAccepted(), connections);
}

TEST_F(BeamlinkTest, ReplyWithoutResultIsBadButKeepsTheConnection)
{
    stub.setMode(StubProjector::Mode::NoResult);
    EXPECT_FALSE(client.setDisplayFreeze(true));
    EXPECT_EQ(client.status(), VL_STATUS_BAD_REPLY);
    EXPECT_TRUE(client.isConnected());
    EXPECT_FALSE(client.updateDisplayStatus());
    EXPECT_FALSE(client.isDisplayStatusValid());
    stub.setMode(StubProjector::Mode::Normal);
    EXPECT_TRUE(client.updateDisplayStatus());
}

TEST_F(BeamlinkTest, TransactionIsOneRequestDrawnOnceWithItsTransition)
{
    ASSERT_TRUE(client.beginTransaction());
    EXPECT_TRUE(client.setText(VLString("Verse 1"), VLString("Title"), VLString("(c)")));
    EXPECT_TRUE(client.setTextColor(REGION_BODY, 0xFFFFFF));
    EXPECT_TRUE(client.setDisplayBlack(false));
    EXPECT_EQ(stub.requestCount(), 0u); // collected, not sent
    const DisplayTransition fade(TRANSITION_FADE, 500);
    ASSERT_TRUE(client.endTransaction(&fade));

    const VLMsg request = requestNumber(1);
    EXPECT_EQ(request.id(), requestId(CMD_TRANSACTION));
    const std::vector<VLMsg> items = parseTransaction(request);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id(), CMD_SET_TEXT);
    EXPECT_EQ(items[3].id(), CMD_SET_TRANSITION);
    EXPECT_EQ(items[3].getInt(FLD_TYPE), TRANSITION_KIND_NEXT);
    EXPECT_EQ(stub.redraws(), 1);
    EXPECT_EQ(stub.lastRedrawTransition(), fade);
    EXPECT_EQ(stub.regionText(REGION_FOOTER).toUtf8(), "(c)");
    EXPECT_EQ(client.displayStatus().colorText(REGION_BODY), 0xFFFFFFu);
    EXPECT_FALSE(client.isInTransaction());
}

// A picture and its background picture, each within one message but over it together, go as
// two requests in their order, each within the cap; only the last carries the transition, and
// the connection stays.
TEST_F(BeamlinkTest, TransactionOverOneMessageGoesAsSeveralInOrder)
{
    const vell::VLBytes nineMiB(9u * 1024u * 1024u, 0x5A);
    ASSERT_TRUE(client.beginTransaction());
    EXPECT_TRUE(client.setBackgroundImage(VLString("/pictures/back.png"), nineMiB, IMAGE_TILE));
    EXPECT_TRUE(client.setForegroundImage(VLString("/pictures/photo.jpg"), nineMiB, IMAGE_FIT));
    EXPECT_TRUE(client.setText(VLString(), VLString(), VLString()));
    const DisplayTransition fade(TRANSITION_FADE, 500);
    ASSERT_TRUE(client.endTransaction(&fade));

    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(stub.connectionsAccepted(), 1);
    ASSERT_EQ(stub.requestCount(), 2u);
    const std::vector<VLMsg> first = parseTransaction(requestNumber(1));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].id(), CMD_SET_BACKGROUND_IMAGE);
    const std::vector<VLMsg> second = parseTransaction(requestNumber(2));
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].id(), CMD_SET_FOREGROUND_IMAGE);
    EXPECT_EQ(second[2].id(), CMD_SET_TRANSITION);
    EXPECT_EQ(stub.lastRedrawTransition(), fade);
    EXPECT_EQ(stub.shown().background.toUtf8(), "/pictures/back.png");
    EXPECT_EQ(stub.shown().foreground.toUtf8(), "/pictures/photo.jpg");
}

// The first of several requests refused while the connection stays (its picture of a type the
// projector does not take, or answered with a failure): the transaction reports it, although
// the last request was applied.
TEST_F(BeamlinkTest, APartRefusedBeforeTheLastAnswersForTheTransaction)
{
    const vell::VLBytes nineMiB(9u * 1024u * 1024u, 0x5A);
    const struct {
        const char* what;
        const char* background;
        size_t refusedRequest;
        bool ends;
        vl_status status;
        int32_t outcome;
    } cases[] = {
        {"a picture not taken", "/pictures/back.exe", 0, true, VL_STATUS_SUCCESS, OUTCOME_REFUSED_UNSAFE},
        {"a failure answered", "/pictures/back.png", 1, false, VL_STATUS_OPERATION_FAILED, OUTCOME_IGNORED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StubProjector projector;
        Beamlink link;
        ASSERT_TRUE(link.connect(VLString("127.0.0.1"), projector.port()));
        projector.refuseRequest(c.refusedRequest);
        ASSERT_TRUE(link.beginTransaction());
        EXPECT_TRUE(link.setBackgroundImage(VLString(c.background), nineMiB, IMAGE_TILE));
        EXPECT_TRUE(link.setForegroundImage(VLString("/pictures/photo.jpg"), nineMiB, IMAGE_FIT));
        EXPECT_TRUE(link.setText(VLString("Amazing grace"), VLString(), VLString()));
        EXPECT_EQ(link.endTransaction(), c.ends);

        EXPECT_EQ(projector.requestCount(), 2u);
        EXPECT_TRUE(projector.shown().background.isEmpty());
        EXPECT_EQ(projector.shown().foreground.toUtf8(), "/pictures/photo.jpg");
        EXPECT_TRUE(link.isConnected());
        EXPECT_EQ(link.status(), c.status);
        EXPECT_EQ(link.lastOutcome(), c.outcome);

        // The next transaction starts afresh.
        ASSERT_TRUE(link.beginTransaction());
        EXPECT_TRUE(link.setText(VLString("Verse 2"), VLString(), VLString()));
        EXPECT_TRUE(link.endTransaction());
        EXPECT_EQ(link.lastOutcome(), OUTCOME_APPLIED);
    }
}

TEST_F(BeamlinkTest, QueuedCommandsReportQueuedAndCancelSendsNothing)
{
    stub.setMode(StubProjector::Mode::NoResult);
    EXPECT_FALSE(client.setDisplayFreeze(true)); // the last status is now not 0
    stub.setMode(StubProjector::Mode::Normal);
    ASSERT_TRUE(client.beginTransaction());
    EXPECT_TRUE(client.setText(VLString("queued"), 0));
    EXPECT_TRUE(client.cancelTransaction());
    EXPECT_TRUE(client.setDisplayFreeze(false));
    const std::vector<VLMsg> requests = stub.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(commandOf(requests[1].id()), CMD_SET_FREEZE);
}

// A 530 built from the cached status while a transaction is collected carries black as the
// commands collected before it leave it: a text or picture ends black, so the settings after
// it bring no black back; what shows nothing new leaves black as it was.
TEST_F(BeamlinkTest, SettingsCollectedAfterATextOrPictureBringNoBlackBack)
{
    const VLString picture = folder.file("dot.png", std::string("\x89PNG\r\n\x1a\n\0\x01", 10));
    struct Case {
        const char* name;
        std::function<bool(Beamlink&)> collect;
        bool endsBlack;
    };
    const Case cases[] = {
        {"a text", [](Beamlink& c) { return c.setText(VLString("Verse 1"), REGION_BODY); }, true},
        {"empty texts", [](Beamlink& c) { return c.setText(VLString(), VLString(), VLString()); }, true},
        {"a picture", [&](Beamlink& c) { return c.setForegroundImage(picture, IMAGE_FIT); }, true},
        {"a background picture", [&](Beamlink& c) { return c.setBackgroundImage(picture, IMAGE_FIT); }, true},
        {"a picture the projector opens", [&](Beamlink& c) { return c.setLocalBackgroundImage(picture); }, true},
        {"the picture cleared", [](Beamlink& c) { return c.setForegroundImage(VLString(), 0); }, false},
        {"a page colour", [](Beamlink& c) { return c.setBackgroundColor(0x102030); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(client.setDisplayBlack(true));
        ASSERT_TRUE(client.beginTransaction());
        ASSERT_TRUE(c.collect(client));
        DisplayStatus settings = client.displayStatus();
        settings.colorPageBackground(0x405060);
        ASSERT_TRUE(client.setDisplaySettings(settings));
        ASSERT_TRUE(client.endTransaction());
        EXPECT_EQ(stub.status().isFlagSet(DS_BLACK), !c.endsBlack);
        EXPECT_EQ(stub.status().colorPageBackground(), 0x405060u);
        EXPECT_EQ(client.displayStatus().isFlagSet(DS_BLACK), !c.endsBlack);
    }

    // Cancelled, nothing reached the projector: the cached status is black again, as it is.
    ASSERT_TRUE(client.setDisplayBlack(true));
    ASSERT_TRUE(client.beginTransaction());
    ASSERT_TRUE(client.setText(VLString("never sent"), REGION_BODY));
    EXPECT_FALSE(client.displayStatus().isFlagSet(DS_BLACK));
    ASSERT_TRUE(client.cancelTransaction());
    EXPECT_TRUE(client.displayStatus().isFlagSet(DS_BLACK));
    EXPECT_TRUE(stub.status().isFlagSet(DS_BLACK));
}

TEST_F(BeamlinkTest, FilteredTransitionsLeaveTheTransactionWithout523)
{
    client.setFilter(FILTER_TRANSITIONS);
    const DisplayTransition fade(TRANSITION_FADE, 500);
    ASSERT_TRUE(client.beginTransaction());
    EXPECT_TRUE(client.setText(VLString("a"), 0, &fade));
    ASSERT_TRUE(client.endTransaction(&fade));
    const std::vector<VLMsg> items = parseTransaction(requestNumber(1));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(fieldNumbers(items[0]), (std::vector<uint32_t>{163, 20}));
}

TEST_F(BeamlinkTest, CopiesTakeParametersStatusCacheAndFilterButNoConnection)
{
    client.setFilter(FILTER_MEDIA);
    ASSERT_TRUE(client.setText(VLString("cached"), 0));
    ASSERT_TRUE(client.beginTransaction());
    const Beamlink copy(client);
    EXPECT_FALSE(copy.isConnected());
    EXPECT_FALSE(copy.isInTransaction());
    EXPECT_EQ(copy.host().toUtf8(), "127.0.0.1");
    EXPECT_EQ(copy.port(), stub.port());
    EXPECT_EQ(copy.getFilter(), FILTER_MEDIA);
    EXPECT_EQ(copy.displayStatus().text().toUtf8(), "cached");
    client.cancelTransaction();
    EXPECT_TRUE(client.setText(VLString("original still works"), 0));

    Beamlink assigned;
    ASSERT_TRUE(assigned.connect(VLString("127.0.0.1"), stub.port()));
    assigned = copy;
    EXPECT_FALSE(assigned.isConnected());
    assigned = assigned; // self-assignment changes nothing
    EXPECT_EQ(assigned.getFilter(), FILTER_MEDIA);
}

TEST_F(BeamlinkTest, DisconnectWakesAnExchangeWaitingForItsReply)
{
    stub.setMode(StubProjector::Mode::Silent);
    client.setReplyTimeoutMs(600000);
    std::atomic<bool> done{false};
    std::thread driver([&] {
        client.adoptDriverThread();
        client.setText(VLString("no answer"), 0);
        done = true;
    });
    ASSERT_TRUE(stub.waitForRequests(1));
    client.disconnect();
    EXPECT_TRUE(waitUntil([&] { return done.load(); }));
    driver.join();
    EXPECT_FALSE(client.isConnected());
}

TEST(BeamlinkThreadTest, ThreadConnectsByItselfAndStopsPromptly)
{
    StubProjector stub;
    auto client = std::make_unique<Beamlink>();
    client->setConnectionParameters(VLString("127.0.0.1"), stub.port());
    ASSERT_EQ(client->start(), VL_STATUS_SUCCESS);
    EXPECT_TRUE(waitUntil([&] { return client->isConnected(); }));
    EXPECT_EQ(client->stop(), VL_STATUS_SUCCESS);
    EXPECT_TRUE(client->stopped());
    EXPECT_FALSE(client->isConnected());
    client.reset(); // destroying a stopped client is fine; so is destroying a running one:
    auto running = std::make_unique<Beamlink>();
    running->setConnectionParameters(VLString("127.0.0.1"), stub.port());
    ASSERT_EQ(running->start(), VL_STATUS_SUCCESS);
    running.reset();
}

TEST(BeamlinkThreadTest, StopWhileConnectingToAPeerThatNeverAnswersReturnsPromptly)
{
    // A listener with a full backlog drops further connection requests: a connect to it
    // waits for its whole time limit.
    vell::VLTcpSocket listener;
    ASSERT_EQ(listener.listen(VLString("127.0.0.1"), 0, 0), VL_STATUS_SUCCESS);
    std::vector<std::unique_ptr<vell::VLTcpSocket>> fill;
    for (int i = 0; i < 16; ++i) {
        auto socket = std::make_unique<vell::VLTcpSocket>();
        const vl_status status = socket->connect(VLString("127.0.0.1"), listener.localPort(), 200);
        if (status != VL_STATUS_SUCCESS)
            break;
        fill.push_back(std::move(socket));
    }

    Beamlink client;
    client.setConnectTimeoutMs(600000);
    client.setConnectionParameters(VLString("127.0.0.1"), listener.localPort());
    ASSERT_EQ(client.start(), VL_STATUS_SUCCESS);
    // The thread's connect is under way once the kernel lists its unanswered request.
    ASSERT_TRUE(suite_testing::waitForKernel([&] {
        for (const suite_testing::TcpSocketState& socket : suite_testing::ipv4TcpSockets())
            if (socket.state == suite_testing::TcpSocketState::SynSent && socket.remotePort == listener.localPort())
                return true;
        return false;
    }));
    const auto begin = std::chrono::steady_clock::now();
    client.stop();
    // Far below the connect's time limit: stop woke the connect instead of waiting it out.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(60));
    EXPECT_TRUE(client.stopped());
}

TEST(BeamlinkSendTest, ALargeSendToAProjectorThatNeverReadsEndsAtItsLimit)
{
    // The kernel completes the connection from the backlog; nobody ever reads it, so a frame
    // larger than the socket buffers can never be sent whole.
    vell::VLTcpSocket neverReads;
    ASSERT_EQ(neverReads.listen(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    beamtest::TempFolder folder;
    const VLString image = folder.file("large.png", "\x89PNG", 12u << 20);

    Beamlink client;
    client.setSendTimeoutMs(300);
    ASSERT_TRUE(client.connect(VLString("127.0.0.1"), neverReads.localPort()));
    EXPECT_FALSE(client.setBackgroundImage(image, IMAGE_STRETCH));
    EXPECT_EQ(client.status(), VL_STATUS_TIMEOUT);
    // Closed, so the rest of the frame can never be taken for a new request; a keep-alive
    // thread would connect again.
    EXPECT_FALSE(client.isConnected());
}

TEST(BeamlinkVersionTest, FailedVersionRequestClosesTheConnection)
{
    // The keep-alive of the thread is this request: its failure leaves the client unconnected.
    StubProjector stub;
    Beamlink client;
    ASSERT_TRUE(client.connect(VLString("127.0.0.1"), stub.port()));
    VLString version;
    stub.setMode(StubProjector::Mode::Garbage);
    EXPECT_FALSE(client.getVersionInfo(version));
    EXPECT_FALSE(client.isConnected());
}

#ifndef NDEBUG
// The thread that connected drives the client until another adopts it; a command from any
// other thread is a programming error that ends the process in debug builds.
TEST(BeamlinkDeathTest, OnlyTheDrivingThreadSendsCommands)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StubProjector stub;
    Beamlink client;
    ASSERT_TRUE(client.connect(VLString("127.0.0.1"), stub.port()));
    EXPECT_DEATH(std::thread([&] { client.setText(VLString("stray"), 0); }).join(),
                 "must be called on the owning thread");
    std::thread([&] {
        client.adoptDriverThread();
        EXPECT_TRUE(client.setText(VLString("handed over"), 0));
    }).join();
    EXPECT_DEATH(client.beginTransaction(), "must be called on the owning thread");
}
#endif

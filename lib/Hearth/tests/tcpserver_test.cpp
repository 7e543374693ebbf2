// The server core on loopback: hang-up detection under connect-and-close floods, idle and
// trickling peers, announced-but-unsent frames, the connection cap, fan-out to subscribers
// with a stalled one among them, the system's backlog, and recovery from accept failures.
#include "msgtestsupport.h"

#include <Hearth/tcpclient.h>
#include <Hearth/tcpserver.h>

#include <vellrt/vlmsgsocket.h>

#include <gtest/gtest.h>

#include <testmain/kernelview.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

using msgtest::CapturedLog;
using msgtest::waitFor;
using util::TcpConnection;
using util::TcpConnectionLimits;
using util::TcpServer;
using util::TcpServerOptions;
using vell::VLMsg;
using vell::VLMsgSocket;
using vell::VLTcpSocket;

namespace {

constexpr uint32_t kEchoReplyId = 0x10000001;

// Answers every message with its own fields under kEchoReplyId; subscribes when told to.
class EchoConnection : public TcpConnection {
public:
    EchoConnection(VLTcpSocket* socket, const TcpConnectionLimits& limits, vell::VLLog* log,
                   bool subscribe)
        : TcpConnection(socket, true, limits, log)
    {
        setSubscribed(subscribe);
    }
    ~EchoConnection() override { stop(true); }

protected:
    void onMessage(VLMsg& message) override
    {
        message.setId(kEchoReplyId);
        send(message);
    }
};

struct TestServer {
    explicit TestServer(TcpServerOptions options, vell::VLLog* log = nullptr, bool subscribe = false)
        : server(std::move(options), log, [this, log, subscribe](VLTcpSocket* socket) {
              return new EchoConnection(socket, server.options().connection, log, subscribe);
          })
    {
        EXPECT_EQ(server.start(), VL_STATUS_SUCCESS);
        port = server.waitForListeningPort(5000);
        EXPECT_NE(port, 0);
    }
    ~TestServer() { server.stop(true); }

    TcpServer server;
    uint16_t port = 0;
};

TcpServerOptions loopbackOptions()
{
    TcpServerOptions options;
    options.host = "127.0.0.1";
    options.acceptTimeoutMs = 100;
    return options;
}

std::unique_ptr<VLMsgSocket> connectTo(uint16_t port)
{
    auto socket = std::make_unique<VLMsgSocket>();
    EXPECT_EQ(util::connectMessageSocket("127.0.0.1", port, util::TcpClientOptions(), *socket),
              VL_STATUS_SUCCESS);
    return socket;
}

// True when the server ends the connection within the time limit.
bool serverCloses(VLTcpSocket& socket, int32_t timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[256];
    while (std::chrono::steady_clock::now() < deadline)
    {
        size_t got = 0;
        const vl_status status = socket.receive(buffer, sizeof buffer, got, 100);
        if (status != VL_STATUS_SUCCESS && status != VL_STATUS_TIMEOUT)
            return true;
    }
    return false;
}

bool echoes(VLMsgSocket& socket, int32_t value)
{
    VLMsg request(0x20000001);
    request.add(1, value);
    VLMsg reply;
    return socket.send(request) == VL_STATUS_SUCCESS && socket.receive(reply, 10000) == VL_STATUS_SUCCESS &&
           reply.id() == kEchoReplyId && reply.getInt(1) == value;
}

// The process's resident memory in bytes.
size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace

TEST(TcpServer, PeersThatConnectAndCloseFreeTheirPlacesAtOnce)
{
    // Listen-only subscribers, as watchers are: without hang-up detection each closed peer
    // would keep its place until a send to it failed, and a quiet server would stay full.
    TcpServerOptions options = loopbackOptions();
    options.maxConnections = 8;
    options.connection.readsMessages = false;
    options.connection.idleTimeoutMs = vell::kWaitForever;
    TestServer test(options, nullptr, true);

    for (int cycle = 0; cycle < 64; ++cycle)
    {
        VLTcpSocket peer;
        ASSERT_EQ(peer.connect("127.0.0.1", test.port), VL_STATUS_SUCCESS);
        ASSERT_TRUE(waitFor([&] { return test.server.connectionCount() >= 1 || test.server.refusedCount() > 0; }));
        peer.close();
        ASSERT_TRUE(waitFor([&] { return test.server.connectionCount() == 0; }, 10000))
            << "cycle " << cycle;
    }
    auto watcher = connectTo(test.port);
    ASSERT_TRUE(waitFor([&] { return test.server.connectionCount() == 1; }));
    EXPECT_EQ(test.server.refusedCount(), 0u);
    EXPECT_EQ(test.server.broadcast(VLMsg(0x30000001)), 1u);
    VLMsg note;
    EXPECT_EQ(watcher->receive(note, 10000), VL_STATUS_SUCCESS);
    EXPECT_EQ(note.id(), 0x30000001u);
}

TEST(TcpServer, IdleAndTricklingPeersLoseTheirConnection)
{
    TcpServerOptions options = loopbackOptions();
    options.connection.idleTimeoutMs = 300;
    options.connection.frameTimeoutMs = 600;
    TestServer test(options);

    struct Case {
        const char* what;
        std::function<void(VLTcpSocket&)> behave;
        bool whileWaiting; // behave runs alongside the wait for the close (it never reads)
    };
    const Case cases[] = {
        {"says nothing at all", [](VLTcpSocket&) {}, false},
        {"answers once, then goes quiet",
         [](VLTcpSocket& s) {
             VLMsgSocket framed(&s, false);
             ASSERT_TRUE(echoes(framed, 7));
         },
         false},
        {"sends a frame a byte every 100 ms, each within the idle limit",
         [](VLTcpSocket& s) {
             const std::vector<uint8_t> frame = vell::VLMsgCodec::encode(VLMsg(0x20000001).add(1, vell::VLBytes(64, 0x78)));
             for (uint8_t byte : frame)
             {
                 if (s.send(&byte, 1) != VL_STATUS_SUCCESS)
                     return;
                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
             }
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VLTcpSocket peer;
        ASSERT_EQ(peer.connect("127.0.0.1", test.port), VL_STATUS_SUCCESS);
        std::thread behaving;
        if (c.whileWaiting)
            behaving = std::thread([&] { c.behave(peer); });
        else
            c.behave(peer);
        EXPECT_TRUE(serverCloses(peer));
        if (behaving.joinable())
            behaving.join();
    }
    EXPECT_TRUE(waitFor([&] { return test.server.connectionCount() == 0; }));
}

// However a peer's bytes are cut up, each frame is answered once and in order: two frames in
// one write, a header alone with its body later, a cut inside the header, and a body larger
// than one read.
TEST(TcpServer, FramesInPiecesOrBackToBackAreEachAnsweredOnce)
{
    TestServer test(loopbackOptions());
    const std::vector<uint8_t> first = vell::VLMsgCodec::encode(VLMsg(0x20000001).add(1, int32_t(1)));
    const std::vector<uint8_t> second =
        vell::VLMsgCodec::encode(VLMsg(0x20000001).add(1, int32_t(2)).add(2, vell::VLBytes(100000, 0x61)));
    std::vector<uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    const size_t header = vell::VLMsgCodec::kHeaderBytes;

    struct Case {
        const char* what;
        std::vector<size_t> cuts; // offsets into both where the server takes what came before
    };
    const Case cases[] = {
        {"all in one write", {}},
        {"each header alone, its body later", {header, first.size(), first.size() + header}},
        {"cut inside a header", {header / 2, first.size() + 3}},
        {"cut inside the large body", {first.size() + header + 40000}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto peer = std::make_unique<VLTcpSocket>();
        ASSERT_EQ(peer->connect("127.0.0.1", test.port), VL_STATUS_SUCCESS);
        VLTcpSocket* raw = peer.get();
        VLMsgSocket framed(peer.release(), true);
        size_t from = 0;
        for (size_t cut : c.cuts)
        {
            ASSERT_EQ(raw->send(both.data() + from, cut - from), VL_STATUS_SUCCESS);
            // The next piece goes once the server has read this one off its socket, so every
            // cut reaches the frame reader as a read of its own.
            ASSERT_TRUE(suite_testing::waitForKernel([&] {
                for (const suite_testing::TcpSocketState& socket : suite_testing::ipv4TcpSockets())
                    if (socket.localPort == test.port && socket.remotePort == raw->localPort())
                        return socket.receiveQueueBytes == 0;
                return false;
            }));
            from = cut;
        }
        ASSERT_EQ(raw->send(both.data() + from, both.size() - from), VL_STATUS_SUCCESS);
        for (int32_t value : {1, 2})
        {
            VLMsg reply;
            ASSERT_EQ(framed.receive(reply, 10000), VL_STATUS_SUCCESS);
            EXPECT_EQ(reply.getInt(1), value);
        }
        VLMsg extra;
        EXPECT_EQ(framed.receive(extra, 100), VL_STATUS_TIMEOUT) << "one answer per frame";
    }
}

TEST(TcpServer, AnnouncedButUnsentFramesPinLittleMemory)
{
    TcpServerOptions options = loopbackOptions();
    TestServer test(options);
    const size_t before = residentBytes();

    // Each peer announces the largest frame allowed and sends 4 KiB of it. Allocating what
    // the headers announce would take 20 x 16 MiB.
    std::vector<uint8_t> start = vell::VLMsgCodec::encode(VLMsg(0x20000001).add(1, vell::VLBytes(4096, 0x41)));
    const uint32_t announced = vell::VLMsgCodec::kMaxFrameBytes;
    std::memcpy(start.data() + 4, &announced, sizeof announced);
    std::vector<std::unique_ptr<VLTcpSocket>> peers;
    for (int i = 0; i < 20; ++i)
    {
        peers.push_back(std::make_unique<VLTcpSocket>());
        ASSERT_EQ(peers.back()->connect("127.0.0.1", test.port), VL_STATUS_SUCCESS);
        ASSERT_EQ(peers.back()->send(start.data(), start.size()), VL_STATUS_SUCCESS);
    }
    ASSERT_TRUE(waitFor([&] { return test.server.connectionCount() == 20; }));
    // Every connection's thread has read what its peer sent once the kernel holds none of it:
    // whatever a header makes the server allocate is allocated by then.
    ASSERT_TRUE(suite_testing::waitForKernel([&] {
        int drained = 0;
        for (const suite_testing::TcpSocketState& socket : suite_testing::ipv4TcpSockets())
            if (socket.localPort == test.port && socket.state == suite_testing::TcpSocketState::Established)
                drained += socket.receiveQueueBytes == 0 ? 1 : 0;
        return drained >= 20;
    }));
    const size_t grown = residentBytes() > before ? residentBytes() - before : 0;
    EXPECT_LT(grown, size_t(64) << 20) << "resident memory grew by " << (grown >> 20) << " MiB";

    auto other = connectTo(test.port);
    EXPECT_TRUE(echoes(*other, 3)) << "the server goes on serving";
}

// A connection that took a large frame has held its size: when it ends, the server hands the
// freed memory back to the system, as after a long queue of sends.
TEST(TcpServer, AFrameReceivedCountsTowardTheConnectionsPeak)
{
    std::mutex made;
    std::vector<TcpConnection*> connections;
    TcpServer server(loopbackOptions(), nullptr, [&](VLTcpSocket* socket) {
        auto* connection = new EchoConnection(socket, server.options().connection, nullptr, false);
        const std::lock_guard lock(made);
        connections.push_back(connection);
        return connection;
    });
    ASSERT_EQ(server.start(), VL_STATUS_SUCCESS);
    const uint16_t port = server.waitForListeningPort(5000);
    ASSERT_NE(port, 0);

    auto peer = connectTo(port);
    constexpr size_t kLarge = size_t(4) << 20;
    VLMsg request(0x20000001);
    request.add(1, vell::VLBytes(kLarge, 0x41));
    VLMsg reply;
    ASSERT_EQ(peer->send(request), VL_STATUS_SUCCESS);
    ASSERT_EQ(peer->receive(reply, 30000), VL_STATUS_SUCCESS);
    {
        const std::lock_guard lock(made);
        ASSERT_EQ(connections.size(), 1u);
        EXPECT_GE(connections.front()->peakBufferedBytes(), kLarge);
    }
    peer.reset();
    server.stop(true);
}

TEST(TcpServer, PeersThatHungUpHoldNoPlaceBeforeTheirThreadsNotice)
{
    // Connections whose threads are busy in their start and never look at their peers.
    class BusyConnection : public TcpConnection {
    public:
        BusyConnection(VLTcpSocket* socket, const TcpConnectionLimits& limits)
            : TcpConnection(socket, true, limits, nullptr)
        {
        }
        ~BusyConnection() override { stop(true); }

    protected:
        bool onOpen() override
        {
            while (sleepUnlessStopped(10))
            {
            }
            return false;
        }
    };
    TcpServerOptions options = loopbackOptions();
    options.maxConnections = 2;
    TcpServer server(options, nullptr, [&server](VLTcpSocket* socket) {
        return new BusyConnection(socket, server.options().connection);
    });
    ASSERT_EQ(server.start(), VL_STATUS_SUCCESS);
    const uint16_t port = server.waitForListeningPort(5000);
    {
        VLTcpSocket first, second;
        ASSERT_EQ(first.connect("127.0.0.1", port), VL_STATUS_SUCCESS);
        ASSERT_EQ(second.connect("127.0.0.1", port), VL_STATUS_SUCCESS);
        ASSERT_TRUE(waitFor([&] { return server.connectionCount() == 2; }, 10000));
    } // both hang up, as a port scan does
    VLTcpSocket third;
    ASSERT_EQ(third.connect("127.0.0.1", port), VL_STATUS_SUCCESS);
    ASSERT_TRUE(waitFor([&] { return server.refusedCount() > 0 || server.connectionCount() == 1; }, 10000));
    EXPECT_EQ(server.refusedCount(), 0u) << "the client after the hung-up peers is served";
    server.stop(true);
}

TEST(TcpServer, ConnectionsPastTheCapAreClosedWithOneLogLine)
{
    CapturedLog captured;
    TcpServerOptions options = loopbackOptions();
    options.name = "CapServer";
    options.maxConnections = 2;
    TestServer test(options, &captured.log);

    auto first = connectTo(test.port);
    auto second = connectTo(test.port);
    ASSERT_TRUE(echoes(*first, 1));
    ASSERT_TRUE(echoes(*second, 2));
    for (int i = 0; i < 3; ++i)
    {
        VLTcpSocket refused;
        ASSERT_EQ(refused.connect("127.0.0.1", test.port), VL_STATUS_SUCCESS);
        EXPECT_TRUE(serverCloses(refused));
    }
    EXPECT_EQ(test.server.refusedCount(), 3u);
    first.reset();
    auto third = connectTo(test.port);
    bool served = false;
    waitFor([&] {
        if (!served && !(served = echoes(*third, 3)))
            third = connectTo(test.port);
        return served;
    }, 10000);
    EXPECT_TRUE(served) << "a place that came free is taken again";

    const std::string text = captured.text();
    size_t lines = 0;
    for (size_t at = text.find("further clients are refused"); at != std::string::npos;
         at = text.find("further clients are refused", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << text;
}

TEST(TcpServer, APeerRefusedForWantOfAPlaceIsToldWhyBeforeItsSocketCloses)
{
    TcpServerOptions options = loopbackOptions();
    options.maxConnections = 1;
    options.refusalFrame = [](util::TcpRefusal refusal) {
        return util::encodeTcpFrame(VLMsg(0x30000012).add(1, int32_t(refusal)));
    };
    TestServer test(options);
    auto first = connectTo(test.port);
    ASSERT_TRUE(echoes(*first, 1));

    auto refused = connectTo(test.port);
    VLMsg why;
    ASSERT_EQ(refused->receive(why, 10000), VL_STATUS_SUCCESS);
    EXPECT_EQ(why.id(), 0x30000012u);
    EXPECT_EQ(why.getInt(1), int32_t(util::TcpRefusal::Full));
    EXPECT_TRUE(serverCloses(*refused->socket()));
    EXPECT_TRUE(echoes(*first, 2)) << "the client that holds the place goes on";
}

// Reaping and counting may run on any thread while the server accepts: a connection that has
// joined the list holds its place from then on, and is never taken for one that has ended.
TEST(TcpServer, ConnectionsHoldTheirPlacesFromTheMomentTheyJoinWhileAnotherThreadReaps)
{
    TestServer test(loopbackOptions());
    std::atomic<bool> done{false};
    std::thread reaper([&] {
        while (!done.load())
            test.server.reapConnections();
    });
    // Clients come and go, so that every join meets the other thread's reaps.
    size_t served = 0;
    constexpr int32_t kClients = 1000;
    for (int32_t i = 0; i < kClients; ++i)
    {
        auto client = connectTo(test.port);
        served += echoes(*client, i) ? 1 : 0;
    }
    done.store(true);
    reaper.join();
    EXPECT_EQ(served, size_t(kClients));
    EXPECT_EQ(test.server.refusedCount(), 0u);
}

TEST(TcpServer, BroadcastReachesEverySubscriberOnceWhileAStalledOneIsDropped)
{
    TcpServerOptions options = loopbackOptions();
    options.connection.readsMessages = false;
    options.connection.idleTimeoutMs = vell::kWaitForever;
    options.connection.sendTimeoutMs = 500;
    options.connection.queueCapacity = 64;
    TestServer test(options, nullptr, true);

    VLTcpSocket stalled;
    ASSERT_EQ(stalled.connect("127.0.0.1", test.port), VL_STATUS_SUCCESS);
    ASSERT_EQ(stalled.setReceiveBufferBytes(4096), VL_STATUS_SUCCESS);
    std::vector<std::unique_ptr<VLMsgSocket>> readers;
    for (int i = 0; i < 3; ++i)
        readers.push_back(connectTo(test.port));
    ASSERT_TRUE(waitFor([&] { return test.server.connectionCount() == 4; }));

    const vell::VLBytes payload(64 * 1024, 0x5A);
    for (int n = 0; n < 100; ++n)
    {
        VLMsg note(0x30000010);
        note.add(1, n).add(2, payload);
        test.server.broadcast(note);
        for (auto& reader : readers)
        {
            VLMsg received;
            ASSERT_EQ(reader->receive(received, 10000), VL_STATUS_SUCCESS) << "notification " << n;
            ASSERT_EQ(received.getInt(1), n);
        }
    }
    EXPECT_TRUE(waitFor([&] { return test.server.connectionCount() == 3; }, 10000))
        << "the subscriber that stopped reading is dropped";
}

TEST(TcpServer, PostersWritingNeverInterleaveWithTheConnectionsOwnSends)
{
    TcpServerOptions options = loopbackOptions();
    options.connection.posterWrites = true;
    options.connection.queueCapacity = 10000;
    TestServer test(options, nullptr, true);
    const auto peer = connectTo(test.port);
    ASSERT_TRUE(waitFor([&] { return test.server.connectionCount() == 1; }));

    // More than the socket takes at once: posts write parts of frames and queue the rest,
    // while the connection's thread answers requests on the same socket.
    constexpr int kNotes = 300, kRequests = 100;
    const vell::VLBytes payload(16 * 1024, 0x5A);
    std::thread broadcaster([&] {
        for (int n = 0; n < kNotes; ++n)
        {
            VLMsg note(0x30000010);
            note.add(1, n).add(2, payload);
            test.server.broadcast(note);
        }
    });
    for (int i = 0; i < kRequests; ++i)
    {
        VLMsg request(0x20000001);
        request.add(1, i);
        ASSERT_EQ(peer->send(request), VL_STATUS_SUCCESS);
    }
    int notes = 0, answers = 0;
    while (notes < kNotes || answers < kRequests)
    {
        VLMsg received;
        ASSERT_EQ(peer->receive(received, 10000), VL_STATUS_SUCCESS) << notes << " notes, " << answers << " answers";
        if (received.id() == kEchoReplyId)
            EXPECT_EQ(received.getInt(1), answers++);
        else
            EXPECT_EQ(received.getInt(1), notes++);
    }
    broadcaster.join();
    EXPECT_EQ(test.server.connectionCount(), 1u);
}

TEST(TcpServer, ListensWithTheSystemBacklog)
{
    // Nobody accepts: every connect completes only when the kernel queues it, which a
    // backlog of 5 would refuse after six.
    VLTcpSocket listening;
    ASSERT_EQ(listening.listen("127.0.0.1", 0), VL_STATUS_SUCCESS);
    std::vector<std::unique_ptr<VLTcpSocket>> waiting;
    for (int i = 0; i < 40; ++i)
    {
        waiting.push_back(std::make_unique<VLTcpSocket>());
        ASSERT_EQ(waiting.back()->connect("127.0.0.1", listening.localPort(), 3000), VL_STATUS_SUCCESS)
            << "connection " << i;
    }
}

TEST(TcpServer, KeepsServingAfterAcceptFailsAndStopsWithItsConnections)
{
    CapturedLog captured;
    TcpServerOptions options = loopbackOptions();
    options.name = "FlakyServer";
    TestServer test(options, &captured.log);
    auto before = connectTo(test.port);
    ASSERT_TRUE(echoes(*before, 1));

    test.server.shutdownListeningSocket();
    std::unique_ptr<VLMsgSocket> after;
    ASSERT_TRUE(waitFor([&] {
        after = std::make_unique<VLMsgSocket>();
        util::TcpClientOptions client;
        client.connectTimeoutMs = 500;
        return util::connectMessageSocket("127.0.0.1", test.port, client, *after) == VL_STATUS_SUCCESS &&
               echoes(*after, 2);
    }, 15000)) << "the server listens on its port again";
    EXPECT_TRUE(echoes(*before, 3)) << "connections made before go on";
    EXPECT_TRUE(test.server.running());
    const std::string text = captured.text();
    EXPECT_NE(text.find("FlakyServer failed to accept connection"), std::string::npos);
    EXPECT_NE(text.find("FlakyServer listening again on port"), std::string::npos);

    ASSERT_EQ(test.server.stop(true), VL_STATUS_SUCCESS);
    EXPECT_EQ(test.server.connectionCount(), 0u);
    EXPECT_TRUE(serverCloses(*before->socket()));
}

namespace {

constexpr uint32_t kIdleNoteId = 0x30000011;

// Sends a note whenever nothing was sent for the connection's sendIdleMs.
class HeartbeatConnection : public TcpConnection {
public:
    using TcpConnection::TcpConnection;
    ~HeartbeatConnection() override { stop(true); }

protected:
    void onSendIdle() override { send(VLMsg(kIdleNoteId)); }
};

} // namespace

TEST(TcpServer, IdleSendHookRunsOnlyAfterTheIdleTime)
{
    TcpServerOptions options = loopbackOptions();
    options.connection.readsMessages = false;
    options.connection.idleTimeoutMs = vell::kWaitForever;
    options.connection.sendIdleMs = 1000;
    TcpServer server(options, nullptr, [&options](VLTcpSocket* socket) {
        auto* connection = new HeartbeatConnection(socket, true, options.connection, nullptr);
        connection->setSubscribed(true);
        return connection;
    });
    ASSERT_EQ(server.start(), VL_STATUS_SUCCESS);
    const uint16_t port = server.waitForListeningPort(5000);
    auto reader = connectTo(port);
    ASSERT_TRUE(waitFor([&] { return server.connectionCount() == 1; }));

    // Frames every 30 ms keep the connection from ever being idle for a second.
    for (int n = 0; n < 30; ++n)
    {
        VLMsg note(0x30000010);
        note.add(1, n);
        server.broadcast(note);
        VLMsg received;
        ASSERT_EQ(reader->receive(received, 10000), VL_STATUS_SUCCESS);
        EXPECT_EQ(received.id(), 0x30000010u) << "no idle note while frames flow";
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // Idle: the note comes again and again.
    for (int n = 0; n < 2; ++n)
    {
        VLMsg received;
        ASSERT_EQ(reader->receive(received, 10000), VL_STATUS_SUCCESS);
        EXPECT_EQ(received.id(), kIdleNoteId);
    }
    server.stop(true);
}

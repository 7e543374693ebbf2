// Whole messages over loopback TCP: split writes, garbage, a peer leaving mid-message, and the
// socket layer's time limits.
#include <vellrt/vlmsgsocket.h>

#include <gtest/gtest.h>

#include <testmain/kernelview.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace vell;

namespace {

// A listener on an ephemeral loopback port with one accepted connection and one client.
struct LoopbackPair {
    VLTcpSocket listener;
    // Owned by whoever uses the pair, as the struct has no destructor to free it. A test either
    // deletes it itself or gives it to a VLMsgSocket with true as the second argument, never both.
    VLTcpSocket* server = new VLTcpSocket;
    VLTcpSocket client;

    // Connecting before accepting works on one thread because the kernel completes the handshake
    // from the listener's queue. The checks are EXPECT because gtest's ASSERT macros return from
    // the function, which a constructor does not allow.
    LoopbackPair()
    {
        EXPECT_EQ(listener.listen("127.0.0.1", 0), VL_STATUS_SUCCESS);
        EXPECT_EQ(client.connect("127.0.0.1", listener.localPort(), 5000), VL_STATUS_SUCCESS);
        EXPECT_EQ(listener.accept(*server, 5000), VL_STATUS_SUCCESS);
    }
};

// Builds an equal message afresh on each call, so tests compare what arrived by content. The
// fields hold an integer, a string and a floating-point value.
VLMsg sampleMessage()
{
    VLMsg message(0x20000103);
    message.add(1, VLValue(int32_t(-5)));
    message.add(2, VLValue("Amazing grace"));
    message.add(9, VLValue(2.5));
    return message;
}

} // namespace

TEST(VLTcpSocket, AcceptAndReceiveTimeOutWhenNothingComes)
{
    VLTcpSocket listener;
    ASSERT_EQ(listener.listen("", 0), VL_STATUS_SUCCESS);
    ASSERT_NE(listener.localPort(), 0);
    VLTcpSocket client;
    EXPECT_EQ(listener.accept(client, 30), VL_STATUS_TIMEOUT);

    LoopbackPair pair;
    char byte = 0;
    size_t got = 0;
    EXPECT_EQ(pair.client.receive(&byte, 1, got, 30), VL_STATUS_TIMEOUT);
    // Running out of time is not a broken connection: the socket has to stay usable after it.
    EXPECT_TRUE(pair.client.isConnected());
    delete pair.server;
}

// A read without a wait never blocks: it takes what is there, or says nothing was, or that
// the peer has gone.
TEST(VLTcpSocket, ReceiveWithoutAWaitTakesWhatIsThere)
{
    LoopbackPair pair;
    char bytes[8] = {};
    size_t got = 0;
    EXPECT_EQ(pair.client.receive(bytes, sizeof bytes, got, 0), VL_STATUS_TIMEOUT);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(pair.client.isConnected());

    ASSERT_EQ(pair.server->send("abc", 3), VL_STATUS_SUCCESS);
    // send returning does not promise that the bytes can already be read at the other end. Without
    // this wait the zero-wait read below could find nothing and fail by chance.
    ASSERT_EQ(pair.client.waitForInput(5000), VL_STATUS_SUCCESS);
    EXPECT_EQ(pair.client.receive(bytes, sizeof bytes, got, 0), VL_STATUS_SUCCESS);
    EXPECT_EQ(std::string(bytes, got), "abc");
    // The three bytes are used up but the peer is still there, so this must be a timeout and not a
    // close.
    EXPECT_EQ(pair.client.receive(bytes, sizeof bytes, got, 0), VL_STATUS_TIMEOUT);

    delete pair.server;
    // The end of the stream counts as input too: the wait succeeds though no byte is left, and the
    // read that follows is what reports the close.
    ASSERT_EQ(pair.client.waitForInput(5000), VL_STATUS_SUCCESS);
    EXPECT_EQ(pair.client.receive(bytes, sizeof bytes, got, 0), VL_STATUS_CLOSED);
    EXPECT_FALSE(pair.client.isConnected());
}

// Out of descriptors, a queued connection keeps the listener readable: accept waits out its
// time instead of returning at once (a loop around it would spin), and the connection is taken
// once descriptors are back.
TEST(VLTcpSocket, AcceptWithoutFreeDescriptorsWaitsItsTimeAndLosesNothing)
{
    VLTcpSocket listener;
    ASSERT_EQ(listener.listen("127.0.0.1", 0), VL_STATUS_SUCCESS);
    VLTcpSocket peer;
    ASSERT_EQ(peer.connect("127.0.0.1", listener.localPort(), 5000), VL_STATUS_SUCCESS);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest unused number, so every number below it is in use. With 0 to 6 open
    // it gives 7, and a soft limit of 7 allows only numbers 0 to 6, so the next descriptor is
    // refused while those already open go on working.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    // Only the soft limit is lowered. The hard limit stays as it was, so the saved value can be
    // put back without privileges.
    rlimit exhausted = saved;
    exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    VLTcpSocket taken;
    const auto start = std::chrono::steady_clock::now();
    const vl_status starved = listener.accept(taken, 200);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Restored before any result is checked, so that a failed check cannot leave the rest of the
    // test program without descriptors.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_EQ(starved, VL_STATUS_TIMEOUT);
    // Less than the 200 ms asked for, to leave room for timer rounding, yet far more than an
    // immediate return would take.
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    // The peer has not connected again: this is the same connection, still queued from before the
    // limit was lowered.
    EXPECT_EQ(listener.accept(taken, 5000), VL_STATUS_SUCCESS);
}

TEST(VLTcpSocket, ShutdownFromAnotherThreadWakesABlockedReader)
{
    LoopbackPair pair;
    // A plain variable is enough, as it is read only after join. The thread id is atomic because
    // this thread polls it while the reader runs.
    vl_status status = VL_STATUS_SUCCESS;
    std::atomic<pid_t> readerId{0};
    std::thread reader([&] {
        readerId = suite_testing::currentThreadId();
        char byte = 0;
        size_t got = 0;
        status = pair.client.receive(&byte, 1, got, kWaitForever);
    });
    // Only a reader already blocked shows that shutdown wakes it.
    EXPECT_TRUE(suite_testing::waitForKernel([&] { return suite_testing::blockedReading(readerId); }))
        << "the reader never blocked in its receive";
    VLTcpSocket* client = &pair.client;
    // Reached even when the wait above failed, since that is an EXPECT. Returning early would
    // destroy a thread not yet joined, which ends the whole program.
    client->shutdown();
    reader.join();
    EXPECT_EQ(status, VL_STATUS_CLOSED);
    delete pair.server;
}

TEST(VLTcpSocket, ConnectToAClosedPortFails)
{
    VLTcpSocket probe;
    ASSERT_EQ(probe.listen("127.0.0.1", 0), VL_STATUS_SUCCESS);
    // Read while the socket still listens; the number is needed after the close.
    uint16_t port = probe.localPort();
    probe.close(); // nobody listens there now
    VLTcpSocket client;
    vl_status status = client.connect("127.0.0.1", port, 2000);
    EXPECT_NE(status, VL_STATUS_SUCCESS);
    EXPECT_FALSE(client.isConnected());
}

TEST(VLTcpSocket, TheSameSocketConnectsAfterATimedOutConnect)
{
    // With a backlog of 0 the kernel queues one connection; a second one's handshake is not
    // answered until the first is accepted, so its connect runs out of time.
    VLTcpSocket listener;
    ASSERT_EQ(listener.listen("127.0.0.1", 0, 0), VL_STATUS_SUCCESS);
    VLTcpSocket first;
    ASSERT_EQ(first.connect("127.0.0.1", listener.localPort(), 2000), VL_STATUS_SUCCESS);
    VLTcpSocket second;
    ASSERT_EQ(second.connect("127.0.0.1", listener.localPort(), 200), VL_STATUS_TIMEOUT);
    EXPECT_FALSE(second.isConnected());

    // Reconnecting threads retry with the one socket object they own.
    VLTcpSocket accepted;
    // Taking the first connection empties the queue, so the second socket's new handshake can be
    // answered.
    ASSERT_EQ(listener.accept(accepted, 2000), VL_STATUS_SUCCESS);
    EXPECT_EQ(second.connect("127.0.0.1", listener.localPort(), 5000), VL_STATUS_SUCCESS);
    EXPECT_TRUE(second.isConnected());
    EXPECT_EQ(second.peerPort(), listener.localPort());
    EXPECT_EQ(second.peerAddress(), VLIPAddress::loopback());
}

TEST(VLUdpSocket, DatagramArrivesWithItsSender)
{
    VLUdpSocket receiver, sender;
    ASSERT_EQ(receiver.open(), VL_STATUS_SUCCESS);
    ASSERT_EQ(receiver.bind("127.0.0.1", 0), VL_STATUS_SUCCESS);
    ASSERT_EQ(sender.open(), VL_STATUS_SUCCESS);
    // The sender is bound as well, so its address and port are known and can be compared with what
    // the receiver reports.
    ASSERT_EQ(sender.bind("127.0.0.1", 0), VL_STATUS_SUCCESS);
    ASSERT_EQ(sender.sendTo("advert", 6, VLIPAddress::loopback(), receiver.localPort()),
              VL_STATUS_SUCCESS);
    char buffer[32] = {};
    size_t got = 0;
    VLIPAddress from;
    uint16_t fromPort = 0;
    ASSERT_EQ(receiver.receiveFrom(buffer, sizeof buffer, got, from, fromPort, 2000),
              VL_STATUS_SUCCESS);
    EXPECT_EQ(std::string(buffer, got), "advert");
    EXPECT_EQ(from, VLIPAddress::loopback());
    EXPECT_EQ(fromPort, sender.localPort());
    // The one datagram was consumed by the read before, so nothing is left to deliver.
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, got, from, fromPort, 20),
              VL_STATUS_TIMEOUT);
}

TEST(VLIPAddress, ParsesOnlyStrictDottedQuads)
{
    struct Case {
        const char* text;
        bool valid;
        uint32_t value;
    } cases[] = {
        {"192.168.1.20", true, 0xC0A80114u}, {"0.0.0.0", true, 0},
        {"255.255.255.255", true, 0xFFFFFFFFu}, {"256.1.1.1", false, 0},
        {"1.2.3", false, 0}, {"1.2.3.4 ", false, 0}, {"", false, 0}, {"a.b.c.d", false, 0},
    };
    for (const auto& c : cases)
    {
        VLIPAddress address(0x01020304u);
        EXPECT_EQ(VLIPAddress::parse(c.text, address), c.valid) << c.text;
        if (c.valid)
        {
            EXPECT_EQ(address.toUInt32(), c.value) << c.text;
            EXPECT_EQ(address.toString(), VLString(c.text));
        }
    }
    EXPECT_EQ(VLIPAddress("192.168.1.20").broadcastFor(VLIPAddress("255.255.255.0")),
              VLIPAddress("192.168.1.255"));
}

TEST(VLMsgSocket, MessageWrittenOneByteAtATimeArrivesWhole)
{
    LoopbackPair pair;
    VLMsgSocket receiver(pair.server, true);
    std::vector<uint8_t> frame = VLMsgCodec::encode(sampleMessage());
    ASSERT_FALSE(frame.empty());
    std::thread writer([&] {
        for (uint8_t byte : frame)
        {
            pair.client.send(&byte, 1);
            // The pause makes it likely that the receiver sees the frame in many small reads and
            // has to put it together.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    VLMsg received;
    EXPECT_EQ(receiver.receive(received, 5000), VL_STATUS_SUCCESS);
    writer.join();
    EXPECT_EQ(received, sampleMessage());
}

TEST(VLMsgSocket, RoundTripBothWaysAndCopiesShareOneSocket)
{
    LoopbackPair pair;
    VLMsgSocket server(pair.server, true);
    VLMsgSocket copy = server; // shares the socket: deleted once, by the last holder
    // Passed as not owned: the client is a member of the pair and is destroyed with it.
    VLMsgSocket client(&pair.client, false);
    ASSERT_EQ(client.send(sampleMessage()), VL_STATUS_SUCCESS);
    VLMsg request;
    // The request is read through the copy and the reply sent through the original, so both must
    // be using the same connection.
    ASSERT_EQ(copy.receive(request, 5000), VL_STATUS_SUCCESS);
    EXPECT_EQ(request, sampleMessage());
    VLMsg reply(0x10000103);
    reply.add(1, VLValue(int32_t(0)));
    ASSERT_EQ(server.send(reply), VL_STATUS_SUCCESS);
    VLMsg answer;
    ASSERT_EQ(client.receive(answer, 5000), VL_STATUS_SUCCESS);
    EXPECT_EQ(answer.id(), 0x10000103u);
    VLMsg none;
    EXPECT_EQ(client.receive(none, 20), VL_STATUS_TIMEOUT);
}

TEST(VLMsgSocket, BadPeersGiveAStatusAndTheReaderGoesOnWithOthers)
{
    std::vector<uint8_t> good = VLMsgCodec::encode(sampleMessage());
    std::vector<uint8_t> oversized = good;
    // The four bytes before the length stay as encoded, so this frame is refused for its size and
    // not as garbage.
    oversized[4] = 0xFF; // total length far past the cap: refused before any allocation
    oversized[5] = 0xFF;
    oversized[6] = 0xFF;
    oversized[7] = 0x7F;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // The two cut-off frames need the close, or the reader would wait for the rest until its
        // time ran out. The other two keep the connection open, so their status must come from the
        // bytes themselves.
        bool closeAfter;
        vl_status expected;
    } cases[] = {
        {"garbage", std::vector<uint8_t>(64, 0xAB), false, VL_STATUS_PARSE_ERROR},
        {"oversized length", oversized, false, VL_STATUS_TOO_LARGE},
        {"gone mid-header", std::vector<uint8_t>(good.begin(), good.begin() + 7), true,
         VL_STATUS_CLOSED},
        {"gone mid-body", std::vector<uint8_t>(good.begin(), good.end() - 3), true,
         VL_STATUS_CLOSED},
    };
    VLTcpSocket listener;
    ASSERT_EQ(listener.listen("127.0.0.1", 0), VL_STATUS_SUCCESS);
    for (auto& c : cases)
    {
        VLTcpSocket bad, goodPeer;
        ASSERT_EQ(bad.connect("127.0.0.1", listener.localPort()), VL_STATUS_SUCCESS);
        auto* badServer = new VLTcpSocket;
        // Accepted before the good peer connects, so it is certain which server socket belongs to
        // which client.
        ASSERT_EQ(listener.accept(*badServer, 5000), VL_STATUS_SUCCESS);
        ASSERT_EQ(goodPeer.connect("127.0.0.1", listener.localPort()), VL_STATUS_SUCCESS);
        auto* goodServer = new VLTcpSocket;
        ASSERT_EQ(listener.accept(*goodServer, 5000), VL_STATUS_SUCCESS);
        VLMsgSocket fromBad(badServer, true), fromGood(goodServer, true);

        ASSERT_EQ(bad.send(c.bytes.data(), c.bytes.size()), VL_STATUS_SUCCESS);
        if (c.closeAfter)
            bad.close();
        // A recognisable id, to show that a failed receive leaves the caller's message alone.
        VLMsg message(0x1234);
        EXPECT_EQ(fromBad.receive(message, 5000), c.expected) << c.name;
        EXPECT_EQ(message.id(), 0x1234u) << c.name << ": the target must stay unchanged";
        // The broken stream is never read again.
        EXPECT_NE(fromBad.receive(message, 100), VL_STATUS_SUCCESS) << c.name;

        ASSERT_EQ(goodPeer.send(good.data(), good.size()), VL_STATUS_SUCCESS);
        VLMsg fine;
        EXPECT_EQ(fromGood.receive(fine, 5000), VL_STATUS_SUCCESS) << c.name;
        EXPECT_EQ(fine, sampleMessage()) << c.name;
    }
}

TEST(VLTcpSocket, SendGivesUpWhenThePeerStopsReading)
{
    LoopbackPair pair;
    pair.client.setSendTimeLimitMs(300);
    EXPECT_EQ(pair.client.sendTimeLimitMs(), 300);
    // Far more than both socket buffers hold; the peer never reads.
    const std::vector<uint8_t> bytes(64 * 1024 * 1024, 0x33);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(pair.client.send(bytes.data(), bytes.size()), VL_STATUS_TIMEOUT);
    // A generous bound for slow machines. It shows only that send came back, not how exactly it
    // kept to 300 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    delete pair.server;
}

TEST(VLMsgSocket, AFrameMustArriveWholeWithinItsTimeLimit)
{
    LoopbackPair pair;
    VLMsgSocket reader(pair.server, true);
    // Much shorter than the 5000 ms given to receive, so the timeout can be told apart from that
    // wait. At 100 ms a byte, the first eight bytes alone, up to the end of the length, take about
    // 700 ms.
    reader.setFrameTimeoutMs(500);
    // Each byte comes well within any per-read limit, the whole frame far too late.
    std::thread trickler([&] {
        const std::vector<uint8_t> frame = VLMsgCodec::encode(sampleMessage());
        for (uint8_t byte : frame) {
            if (pair.client.send(&byte, 1) != VL_STATUS_SUCCESS)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    VLMsg message;
    EXPECT_EQ(reader.receive(message, 5000), VL_STATUS_TIMEOUT);
    EXPECT_EQ(message.id(), 0u);
    // Makes the writer's next send fail, so the thread returns early and join need not wait for
    // the rest of the frame.
    pair.client.shutdown();
    trickler.join();
}


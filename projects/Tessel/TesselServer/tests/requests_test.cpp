// The request service on loopback: information, list, unknown ids, stop, bad frames.
#include "tesseltestsupport.h"

#include <TesselBase/tesselprotocol.h>

using namespace tesseltest;

namespace {

// Each test builds its RunningServer as a local, so the server is stopped before this fixture and
// its clock are destroyed. That order matters because testSettings captures the clock by
// reference.
class RequestTest : public ::testing::Test {
protected:
    ManualClock clock;
};

} // namespace

TEST_F(RequestTest, ServerInfoNamesServiceAndVersion)
{
    RunningServer server(testSettings(clock));
    const vell::VLMsg reply = request(server.requestPort(), 0x20000100);
    // A reply keeps the request's low digits and changes the leading 2 to 1: 0x20000100 is
    // answered by 0x10000100.
    EXPECT_EQ(reply.id(), 0x10000100u);
    ASSERT_EQ(reply.getFieldCount(), 2);
    // getField goes by position from 0, while number is the field's own number in the message, so
    // these checks fix the order as well as the content.
    EXPECT_EQ(reply.getField(0).number, 3u);
    EXPECT_EQ(reply.getField(0).value.toString(), vell::VLString("Orvanta Tessel Server"));
    EXPECT_EQ(reply.getField(1).number, 4u);
    EXPECT_EQ(reply.getField(1).value.toString(), vell::VLString("1.0.5"));
}

TEST_F(RequestTest, ListCarriesEveryAdvertAfterTheStatus)
{
    RunningServer server(testSettings(clock));
    const vell::VLMsg empty = request(server.requestPort(), 0x20000300);
    EXPECT_EQ(empty.id(), 0x10000300u);
    ASSERT_EQ(empty.getFieldCount(), 1);
    EXPECT_EQ(empty.getInt(1, -1), 0);

    for (const char* connection : {"tcp:a:1", "tcp:b:2", "tcp:c:3"})
        sendAdvert(server.advertPort(), makeAdvert(connection, "T"));
    // Adverts travel as datagrams without an answer, so a list requested before the table holds
    // all three could come back short.
    ASSERT_TRUE(waitUntil([&] { return server.adverts().advertCount() == 3; }));
    const vell::VLMsg reply = request(server.requestPort(), 0x20000300);
    EXPECT_EQ(reply.getField(0).number, 1u);
    EXPECT_EQ(reply.getField(1).number, 18u);
    // Reading starts at position 1 to skip the status, and each advert loaded moves the index on
    // to the next one.
    const auto adverts = readAdverts(reply, 1);
    ASSERT_EQ(adverts.size(), 3u);
    EXPECT_EQ(adverts[0].connection(), vell::VLString("tcp:a:1"));
    EXPECT_EQ(adverts[2].connection(), vell::VLString("tcp:c:3"));
    // makeAdvert sets no address, so the one expected here is the loopback address the datagram
    // was sent from.
    EXPECT_EQ(adverts[1].ipaddr(), vell::VLString("127.0.0.1"));
}

TEST_F(RequestTest, UnknownRequestIsAnsweredAndOtherClassesIgnored)
{
    RunningServer server(testSettings(clock));
    auto socket = connectTo(server.requestPort());
    // A reply-class message gets nothing; the first answer on the connection is the error for
    // the unknown request that follows it.
    ASSERT_EQ(socket->send(vell::VLMsg(0x10000100)), VL_STATUS_SUCCESS);
    // This is the id that watchers receive as a notification; sent to the request port, it gets no
    // answer either.
    ASSERT_EQ(socket->send(vell::VLMsg(0x30000301)), VL_STATUS_SUCCESS);
    ASSERT_EQ(socket->send(vell::VLMsg(0x20000999)), VL_STATUS_SUCCESS);
    vell::VLMsg reply;
    ASSERT_EQ(socket->receive(reply, 5000), VL_STATUS_SUCCESS);
    EXPECT_EQ(reply.id(), 0x00000100u);
    EXPECT_EQ(reply.getUInt(1), 0xC1001015u);
    EXPECT_EQ(reply.findValue(2)->toString(), vell::VLString("Invalid message ID"));

    // The connection stays usable.
    ASSERT_EQ(socket->send(vell::VLMsg(0x20000100)), VL_STATUS_SUCCESS);
    ASSERT_EQ(socket->receive(reply, 5000), VL_STATUS_SUCCESS);
    EXPECT_EQ(reply.id(), 0x10000100u);
}

TEST_F(RequestTest, StopFromThisHostEndsTheService)
{
    RunningServer server(testSettings(clock));
    const vell::VLMsg reply = request(server.requestPort(), 0x20000101);
    EXPECT_EQ(reply.id(), 0x10000101u);
    EXPECT_EQ(reply.getInt(1, -1), 0);
    // Checked while the server object still lives, because its destructor clears the running flag
    // and would end run() whatever the request did.
    EXPECT_TRUE(server.runEnded(10s));
    EXPECT_FALSE(server.server().runnable());
}

TEST(StopRequestOrigin, OnlyThisHostMayStop)
{
    struct Case {
        const char* peer;
        const char* local;
        bool allowed;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.1.1", "127.0.0.1", true},       // Debian's host-name address
        {"192.168.1.20", "192.168.1.20", true}, // this host through its LAN address
        {"192.168.1.21", "192.168.1.20", false},
        {"10.0.0.5", "127.0.0.1", false},
        {"0.0.0.0", "0.0.0.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tessel::isLocalPeer(vell::VLIPAddress(vell::VLString(c.peer)),
                                      vell::VLIPAddress(vell::VLString(c.local))),
                  c.allowed)
            << c.peer << " to " << c.local;
}

TEST_F(RequestTest, BadFrameClosesOnlyThatConnection)
{
    RunningServer server(testSettings(clock));
    const std::vector<std::vector<uint8_t>> badStarts = {
        std::vector<uint8_t>(32, 0xff),                          // no frame header
        {0x56, 0x4c, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00,         // a 1 MiB request: past the
         0x00, 0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00},        // request cap
    };
    for (const auto& bytes : badStarts) {
        // A plain TCP socket sends the bytes as they stand, where a message socket would frame
        // them itself.
        vell::VLTcpSocket socket;
        ASSERT_EQ(socket.connect("127.0.0.1", server.requestPort(), 5000), VL_STATUS_SUCCESS);
        ASSERT_EQ(socket.send(bytes.data(), bytes.size()), VL_STATUS_SUCCESS);
        uint8_t byte = 0;
        size_t received = 0;
        // The second start is 16 bytes with no body after them, so the server has to close on the
        // header alone; a server that merely waited would not give this status.
        EXPECT_EQ(socket.receive(&byte, 1, received, 5000), VL_STATUS_CLOSED);
    }
    EXPECT_EQ(request(server.requestPort(), 0x20000100).id(), 0x10000100u);
}

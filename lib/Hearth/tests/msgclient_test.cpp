// The request/reply client against a scripted server on loopback: round trips, login gating,
// reply matching and recovery from failed connects.
#include "msgtestsupport.h"
#include "testmain/kernelview.h"

#include <Hearth/msgclient.h>

#include <desktop/testing/reservedports.h>

#include <gtest/gtest.h>

using msgtest::ScriptedListener;
using msgtest::ServerScript;
using util::VLMsgClient;
using vell::VLMsg;
using vell::VLString;
using namespace util::msgids;

namespace {

// Gives each test its own server and port. The script is declared before the listener because the
// listener is built from it, and members are destroyed in reverse, so the script outlives the
// listener that uses it.
class VLMsgClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 means that listening failed; the fatal check then keeps the test body from
        // running against no server.
        port = listener.startListening();
        ASSERT_NE(port, 0);
    }

    ServerScript script;
    ScriptedListener listener{script};
    uint16_t port = 0;
};

} // namespace

// Makes one call of each kind and then compares what the server received, so both the results and
// the messages on the wire are checked.
TEST_F(VLMsgClientTest, HandshakeAndRequestsRoundTrip)
{
    VLMsgClient client(true);
    ASSERT_TRUE(client.connect("127.0.0.1", port, 7)) << std::hex << client.status();
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(client.getServerName(), VLString("127.0.0.1:" + std::to_string(port)));
    EXPECT_EQ(client.type(), 7);

    // The record starts with other values, so equality with the server's identity proves that the
    // reply replaced them.
    util::VLAppInfo info(1, 1, "stale");
    EXPECT_TRUE(client.getServerInfo(info));
    EXPECT_EQ(info, msgtest::serverIdentity());
    EXPECT_TRUE(client.sysmsg(3));
    EXPECT_TRUE(client.notify(12, "hymn changed"));

    // The caller's message has its own id, but it travels under the notify request id 0x20000109
    // with its fields unchanged. The copy shows that the caller's object is not altered by that.
    VLMsg note(0x30000007);
    note.add(1, int32_t(44)).add(2, "verse 2");
    const VLMsg original = note;
    EXPECT_TRUE(client.notify(note));
    EXPECT_EQ(note, original);

    // Six messages are due: connect sends the handshake and the login query, and the four calls
    // after it send one each.
    const auto received = script.takeReceived();
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[0].id(), 0x20000106u);
    // The third argument of connect, 7, reaches the server as the client type in the handshake.
    EXPECT_EQ(received[0].getInt(kFieldClientType), 7);
    EXPECT_EQ(received[1].id(), 0x20000103u);
    EXPECT_EQ(received[2].id(), 0x2000010Cu);
    EXPECT_EQ(received[3].id(), 0x2000010Au);
    EXPECT_EQ(received[3].getInt(kFieldSysMsgValue), 3);
    EXPECT_EQ(received[4].getInt(kFieldNotifyCode), 12);
    EXPECT_EQ(received[4].getString(kFieldNotifyText), VLString("hymn changed"));
    VLMsg expectedNote = original;
    expectedNote.setId(0x20000109);
    EXPECT_EQ(received[5], expectedNote);

    EXPECT_TRUE(client.disconnect());
    EXPECT_FALSE(client.isSocketConnected());
    EXPECT_EQ(client.getServerName(), VLString());
}

// Built with false, the client skips the handshake message 0x20000106, so the login query
// 0x20000103 is the only thing that connect sends.
TEST_F(VLMsgClientTest, WithoutHandshakeOnlyAsksWhetherLoginIsRequired)
{
    VLMsgClient client(false);
    ASSERT_TRUE(client.connect("127.0.0.1", port, 7));
    const auto received = script.takeReceived();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].id(), 0x20000103u);
}

// Until login succeeds the socket is open but isConnected stays false, so callers must not take
// one for the other. The second round checks that an id of 42 sent by the server is the one
// reported.
TEST_F(VLMsgClientTest, LoginGatesTheConnectionUntilItSucceeds)
{
    script.loginRequired = true;
    struct Case {
        int32_t loginIdSent;
        int32_t loginIdExpected;
    };
    // The id -1 is also what loginId gives after logout, so the first round shows that a login can
    // succeed while the id stays at -1.
    for (const Case& c : {Case{-1, -1}, Case{42, 42}})
    {
        SCOPED_TRACE(c.loginIdSent);
        script.loginId = c.loginIdSent;
        VLMsgClient client(true);
        ASSERT_TRUE(client.connect("127.0.0.1", port, 1));
        EXPECT_TRUE(client.isSocketConnected());
        EXPECT_TRUE(client.isLoginRequired());
        EXPECT_FALSE(client.isConnected());

        // Discards what connect sent, so that the emptiness check below sees only what the refused
        // logout might have sent.
        script.takeReceived();
        EXPECT_FALSE(client.logout());
        EXPECT_EQ(client.status(), VL_STATUS_OPERATION_FAILED);
        EXPECT_TRUE(script.takeReceived().empty()) << "a refused logout sends nothing";

        EXPECT_FALSE(client.login(msgtest::kGoodUser, "wrong"));
        EXPECT_EQ(client.status(), 5u);
        EXPECT_FALSE(client.isLoggedIn());
        EXPECT_TRUE(client.isSocketConnected()) << "a refused login keeps the connection";

        // Runs on the same connection as the refused attempt, so a wrong password can be corrected
        // without connecting again.
        ASSERT_TRUE(client.login(msgtest::kGoodUser, msgtest::kGoodPassword));
        EXPECT_TRUE(client.isConnected());
        EXPECT_EQ(client.loginId(), c.loginIdExpected);

        // Logging out ends the login, not the connection: the id returns to -1 and the client
        // still counts as connected.
        EXPECT_TRUE(client.logout());
        EXPECT_FALSE(client.isLoginRequired());
        EXPECT_FALSE(client.isLoggedIn());
        EXPECT_EQ(client.loginId(), -1);
        EXPECT_TRUE(client.isConnected());
    }
}

// The login request is 0x20000104. The wrong ids are a reply for command 0x105, the right command
// in the notification class, and the request's own id sent back. Each must fail the login and
// close the socket, since the stream can no longer be matched to requests.
TEST_F(VLMsgClientTest, ReplyOfAnotherCommandOrClassIsRefusedAndDropsTheConnection)
{
    VLMsgClient client(true);
    for (uint32_t wrongId : {0x10000105u, 0x30000104u, 0x20000104u})
    {
        SCOPED_TRACE(wrongId);
        // Connect makes exchanges of its own, so the override is cleared before it and set only
        // for the login. Otherwise the second round would fail before reaching the part under
        // test.
        script.replyIdOverride = 0;
        ASSERT_TRUE(client.connect("127.0.0.1", port, 1));
        script.replyIdOverride = wrongId;
        EXPECT_FALSE(client.login(msgtest::kGoodUser, msgtest::kGoodPassword));
        EXPECT_EQ(client.status(), VL_STATUS_BAD_REPLY);
        EXPECT_FALSE(client.isLoggedIn());
        EXPECT_FALSE(client.isSocketConnected());
    }
}

// A timeout closes the connection, so an answer that comes afterwards has no stream on which it
// could be taken for the reply to a later request.
TEST_F(VLMsgClientTest, LateReplyNeverAnswersALaterRequest)
{
    VLMsgClient client(true);
    client.setReplyTimeoutMs(200);
    ASSERT_TRUE(client.connect("127.0.0.1", port, 1));

    VLMsg late;
    // This value makes the scripted server hold its reply beyond the 200 ms limit set above.
    late.add(kFieldSysMsgValue, msgtest::kLateValue);
    EXPECT_FALSE(client.sendAndReceive(late, kCommandSysMsg));
    EXPECT_EQ(client.status(), VL_STATUS_TIMEOUT);
    EXPECT_FALSE(client.isSocketConnected());

    // Once the late reply has been sent, the next exchange must still get its own answer.
    ASSERT_TRUE(suite_testing::waitForKernel([&] { return script.lateRepliesSent == 1; }));
    // The short limit served only to force the timeout; the second exchange gets a generous one so
    // that a slow machine does not fail it.
    client.setReplyTimeoutMs(5000);
    ASSERT_TRUE(client.connect("127.0.0.1", port, 1));
    VLMsg next;
    next.add(kFieldSysMsgValue, 2);
    ASSERT_TRUE(client.sendAndReceive(next, kCommandSysMsg));
    // The reply is written back into the message that carried the request, so the value read here
    // is the server's.
    EXPECT_EQ(next.getInt(kFieldSysMsgValue), 2);
}

// One client goes through every case, and after each failure it must connect normally. State left
// over from a failed attempt would show up in that second connect.
TEST_F(VLMsgClientTest, FailedConnectLeavesTheClientClosedAndReusable)
{
    struct Case {
        const char* what;
        std::function<void()> breakServer;
        uint16_t (*portFor)(uint16_t);
        vl_status expected;
    };
    // For the first case the port is reserved only to find a free one, and it is released when the
    // lambda returns. Expected 0 there means any failure will do, because the exact status comes
    // from the system.
    const Case cases[] = {
        {"nothing listens", [] {}, [](uint16_t) { return desktop::testing::ReservedPorts(1).first(); }, 0},
        {"handshake refused", [this] { script.handshakeStatus = 5; }, [](uint16_t p) { return p; }, 5u},
        {"login query unanswered", [this] { script.omitLoginRequiredField = true; },
         [](uint16_t p) { return p; }, VL_STATUS_BAD_REPLY},
    };
    VLMsgClient client(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.breakServer();
        EXPECT_FALSE(client.connect("127.0.0.1", c.portFor(port), 1));
        if (c.expected != 0)
            EXPECT_EQ(client.status(), c.expected);
        else
            EXPECT_NE(client.status(), VL_STATUS_SUCCESS);
        EXPECT_FALSE(client.isSocketConnected());

        // The faults are undone here, so the connect below tests the client's recovery and not the
        // server's script.
        script.handshakeStatus = 0;
        script.omitLoginRequiredField = false;
        ASSERT_TRUE(client.connect("127.0.0.1", port, 1)) << std::hex << client.status();
        ASSERT_TRUE(client.disconnect());
    }
}

// Calls made in the wrong state must fail with a status that tells a bad argument from a bad
// moment.
TEST_F(VLMsgClientTest, RefusesWhatTheStateDoesNotAllow)
{
    VLMsgClient client(true);
    // Valid ports run from 1 to 65535, so these are the values just outside both ends and a
    // negative one.
    for (int32_t badPort : {0, -1, 65536})
    {
        EXPECT_FALSE(client.connect("127.0.0.1", badPort, 1));
        EXPECT_EQ(client.status(), VL_STATUS_INVALID_ARGUMENT);
    }

    util::VLAppInfo info(9, 9, "kept?");
    const std::function<bool()> requests[] = {
        [&] { return client.login(msgtest::kGoodUser, msgtest::kGoodPassword); },
        [&] { return client.logout(); },
        [&] { return client.sysmsg(1); },
        [&] { return client.notify(1, "x"); },
        [&] { return client.notify(VLMsg(0x30000001)); },
        [&] { return client.getServerInfo(info); },
    };
    // Without a connection every request is refused with the same status, whatever its arguments
    // are.
    for (const auto& request : requests)
    {
        EXPECT_FALSE(request());
        EXPECT_EQ(client.status(), VL_STATUS_OPERATION_FAILED);
    }
    EXPECT_EQ(info, util::VLAppInfo()) << "the record is cleared even when nothing came";

    ASSERT_TRUE(client.connect("127.0.0.1", port, 1));
    // A second connect must be refused before it touches the open socket, which is why the client
    // is still connected afterwards.
    EXPECT_FALSE(client.connect("127.0.0.1", port, 1));
    EXPECT_EQ(client.status(), VL_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(client.isConnected()) << "a second connect leaves the first connection alone";
}

// A copy takes over host, port and type but not the socket. Two clients on one stream would read
// each other's replies, so the copy opens its own connection.
TEST_F(VLMsgClientTest, CopyStartsDisconnectedWithTheSettings)
{
    VLMsgClient client(true);
    ASSERT_TRUE(client.connect("127.0.0.1", port, 4));
    VLMsgClient copy(client);
    EXPECT_FALSE(copy.isSocketConnected());
    EXPECT_EQ(copy.host(), VLString("127.0.0.1"));
    EXPECT_EQ(copy.type(), 4);
    EXPECT_TRUE(client.sysmsg(1)) << "the original keeps its connection";
    // The copied settings are enough to connect, and the two clients then work side by side.
    ASSERT_TRUE(copy.connect(copy.host(), copy.port(), copy.type()));
    EXPECT_TRUE(copy.sysmsg(2));
}

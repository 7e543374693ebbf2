// The message server on loopback: several clients at once, peers that misbehave, the log
// lines of a connection's life, start-up failures, shutdown and recovery from accept failures.
#include "msgtestsupport.h"

#include <Hearth/msgclient.h>

#include <vellrt/vlmsgsocket.h>

#include <gtest/gtest.h>

#include <cstring>

using msgtest::CapturedLog;
using msgtest::ScriptedListener;
using msgtest::ServerScript;
using msgtest::waitFor;
using util::VLMsgClient;
using vell::VLMsg;
using vell::VLTcpSocket;

namespace {

// Reads until the server ends the connection; false when it stays open past the time limit.
bool serverClosed(VLTcpSocket& socket)
{
    // What arrives is thrown away; only the way the reading ends matters.
    char buffer[256];
    for (;;)
    {
        size_t got = 0;
        // The limit of 5 seconds applies to each receive, so data that keeps coming extends the
        // total wait.
        const vl_status status = socket.receive(buffer, sizeof buffer, got, 5000);
        if (status == VL_STATUS_TIMEOUT)
            return false;
        // Any failure other than a timeout counts as closed, so a reset connection is accepted as
        // well as an orderly end.
        if (status != VL_STATUS_SUCCESS)
            return true;
    }
}

} // namespace

// Four clients send 25 requests each from their own threads, and all 100 answers must reach the
// client that asked. A mixed-up or lost reply leaves the total short.
TEST(VLMsgClientListener, ServesSeveralClientsAtOnce)
{
    ServerScript script;
    ScriptedListener listener(script);
    const uint16_t port = listener.startListening();
    ASSERT_NE(port, 0);

    constexpr int kClients = 4;
    constexpr int kRequests = 25;
    // Atomic because the worker threads all increment it.
    std::atomic<int> answered{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < kClients; ++i)
    {
        // The index is captured by copy because the loop changes it while the threads run. The
        // rest is captured by reference and stays valid, as the threads are joined before the test
        // ends.
        workers.emplace_back([&, i] {
            VLMsgClient client(true);
            if (!client.connect("127.0.0.1", port, i))
                return;
            for (int n = 0; n < kRequests; ++n)
            {
                VLMsg request;
                // Each request has a value of its own: client 2 sends 207 as its request 7. With n
                // below 25 the ranges of the clients cannot overlap, so a reply meant for another
                // client is noticed.
                request.add(util::msgids::kFieldSysMsgValue, i * 100 + n);
                if (client.sendAndReceive(request, util::msgids::kCommandSysMsg) &&
                    request.getInt(util::msgids::kFieldSysMsgValue) == i * 100 + n)
                    ++answered;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(answered, kClients * kRequests);
    EXPECT_TRUE(waitFor([&] { return listener.clientCount() == 0; }))
        << "ended connections are deleted";
}

// Each connection has its own thread, and trouble on one must not reach the others or the
// listener. The steady client is asked after every case to show that.
TEST(VLMsgClientListener, MisbehavingPeerEndsOnlyItsOwnConnection)
{
    ServerScript script;
    CapturedLog captured;
    ScriptedListener listener(script, &captured.log);
    const uint16_t port = listener.startListening();
    ASSERT_NE(port, 0);
    VLMsgClient steady(true);
    ASSERT_TRUE(steady.connect("127.0.0.1", port, 1));

    struct Case {
        const char* what;
        std::function<void(VLTcpSocket&)> misbehave;
        bool expectClose;
    };
    // The last two peers close their own socket, so there is nothing left on which to see the
    // server close; for them only the effect on the others is checked.
    const Case cases[] = {
        {"garbage bytes",
         [](VLTcpSocket& s) { s.send("GET / HTTP/1.0\r\n\r\n", 18); }, true},
        {"frame header claiming a huge length",
         [](VLTcpSocket& s) {
             // Only eight of the sixteen bytes are written out; the language sets the rest to
             // zero, and sizeof sends the complete header.
             const uint8_t header[16] = {0x56, 0x4C, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F};
             s.send(header, sizeof header);
         },
         true},
        {"request the handler chokes on",
         [](VLTcpSocket& s) {
             // The false leaves the socket with its owner, so the temporary wrapper does not
             // delete it and the test can still wait for the close.
             vell::VLMsgSocket(&s, false).send(VLMsg(VLMsg::requestId(msgtest::kThrowingCommand)));
         },
         true},
        {"half a frame, then gone", [](VLTcpSocket& s) { s.send("VL\x01", 3); s.close(); }, false},
        {"connects and leaves", [](VLTcpSocket& s) { s.close(); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VLTcpSocket peer;
        ASSERT_EQ(peer.connect("127.0.0.1", port), VL_STATUS_SUCCESS);
        c.misbehave(peer);
        if (c.expectClose)
        {
            EXPECT_TRUE(serverClosed(peer));
        }
        EXPECT_TRUE(steady.sysmsg(5)) << "the other client is still served";
    }
    // Only the steady client may remain. The count is polled because the ended connections are
    // removed a little later.
    EXPECT_TRUE(waitFor([&] { return listener.clientCount() == 1; }));
    EXPECT_TRUE(listener.running());
    EXPECT_NE(captured.text().find("handler failed on msg id 0x200001ff"), std::string::npos) << captured.text();
}

// Checks the log of one full connection: the lines must appear in order, and the password sent in
// the login must appear nowhere.
TEST(VLMsgClientListener, LogsAConnectionsLifeButNeverWhatItCarries)
{
    ServerScript script;
    CapturedLog captured;
    ScriptedListener listener(script, &captured.log);
    const uint16_t port = listener.startListening();
    ASSERT_NE(port, 0);
    {
        // The block ends the client, which makes the server thread write its closing lines.
        VLMsgClient client(true);
        ASSERT_TRUE(client.connect("127.0.0.1", port, 1));
        ASSERT_TRUE(client.login(msgtest::kGoodUser, msgtest::kGoodPassword));
    }
    EXPECT_TRUE(waitFor([&] { return listener.clientCount() == 0; }));
    // The log is read only after the listener has stopped, so no thread is still adding lines to
    // it.
    listener.stop(true);
    EXPECT_EQ(listener.exitCode(), 0);

    const std::string text = captured.text();
    size_t at = 0;
    for (const char* line :
         {"VLMsgClientListener started", "VLMsgClientListener waiting for connection",
          "VLMsgClientListener accepted connection from client", "VLMsgClientThread: started",
          "VLMsgClientThread: running", "VLMsgClientThread: Got msg id 0x20000104",
          "VLMsgClientThread: shutting down", "VLMsgClientThread: stopped"})
    {
        // Each search starts at the previous match, so a line that was logged too early is not
        // found and the check also proves the order. A miss leaves at as npos, and the loop ends
        // there.
        at = text.find(line, at);
        EXPECT_NE(at, std::string::npos) << "missing or out of order: " << line;
        if (at == std::string::npos)
            break;
    }
    EXPECT_EQ(text.find(msgtest::kGoodPassword), std::string::npos);
}

// Covers a port in use, one above 65535 and a negative one. All must end the listener's thread
// with exit code 3 instead of leaving it running without a socket.
TEST(VLMsgClientListener, PortThatCannotBeListenedOnEndsWithThreeAndALogLine)
{
    VLTcpSocket holder;
    ASSERT_EQ(holder.listen("", 0), VL_STATUS_SUCCESS);
    for (int32_t port : {int32_t(holder.localPort()), 70000, -1})
    {
        SCOPED_TRACE(port);
        ServerScript script;
        CapturedLog captured;
        ScriptedListener listener(script, &captured.log, port);
        // Start succeeds even so, because it only launches the thread; the failure shows in the
        // port of 0 and the exit code.
        ASSERT_EQ(listener.start(), VL_STATUS_SUCCESS);
        EXPECT_EQ(listener.waitForListeningPort(5000), 0);
        ASSERT_EQ(listener.waitUntilStopped(5000), VL_STATUS_SUCCESS);
        EXPECT_EQ(listener.exitCode(), 3);
        EXPECT_NE(captured.text().find("VLMsgClientListener failed to listen on TCP socket"),
                  std::string::npos);
    }
}

TEST(VLMsgClientListener, RefusedConnectionIsClosed)
{
    ServerScript script;
    script.refuseConnections = true;
    ScriptedListener listener(script);
    const uint16_t port = listener.startListening();
    ASSERT_NE(port, 0);
    VLTcpSocket peer;
    // The system completes the connection before the listener decides, so the peer sees a refusal
    // as a close and not as a failed connect.
    ASSERT_EQ(peer.connect("127.0.0.1", port), VL_STATUS_SUCCESS);
    EXPECT_TRUE(serverClosed(peer));
    EXPECT_EQ(listener.clientCount(), 0u);
}

// After stop(true) returns, no connection may be left, so the count is read at once, without
// polling. The clients are still open at that point and find out with their next request.
TEST(VLMsgClientListener, StopEndsEveryConnectionBeforeRunReturns)
{
    ServerScript script;
    ScriptedListener listener(script);
    const uint16_t port = listener.startListening();
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<VLMsgClient>> clients;
    for (int i = 0; i < 3; ++i)
    {
        clients.push_back(std::make_unique<VLMsgClient>(true));
        ASSERT_TRUE(clients.back()->connect("127.0.0.1", port, i));
    }
    // All three must be registered first, so that stop really has connections to end.
    ASSERT_TRUE(waitFor([&] { return listener.clientCount() == 3; }));

    ASSERT_EQ(listener.stop(true), VL_STATUS_SUCCESS);
    EXPECT_EQ(listener.exitCode(), 0);
    EXPECT_EQ(listener.clientCount(), 0u);
    for (auto& client : clients)
        EXPECT_FALSE(client->sysmsg(1)) << "the server closed every connection";
}

// Breaks the listening socket under a running listener, which must log the failure, open the same
// port again and serve a new client without being restarted.
TEST(VLMsgClientListener, KeepsServingAfterTheListeningSocketFails)
{
    ServerScript script;
    CapturedLog captured;
    ScriptedListener listener(script, &captured.log);
    const uint16_t port = listener.startListening();
    ASSERT_NE(port, 0);

    listener.shutdownListeningSocket();
    VLMsgClient client(true);
    // Limits one attempt to a second, so that several fit into the 10 seconds allowed below.
    client.setConnectTimeoutMs(1000);
    bool connected = false;
    // Attempts can fail while the port is being reopened, so connect is repeated. The flag is
    // tested first because a client that is already connected refuses another connect, which would
    // look like a failure.
    waitFor([&] { return connected || (connected = client.connect("127.0.0.1", port, 1)); }, 10000);
    ASSERT_TRUE(connected) << "the server listens on its port again";
    EXPECT_TRUE(client.sysmsg(1));
    EXPECT_TRUE(listener.running());
    const std::string text = captured.text();
    EXPECT_NE(text.find("VLMsgClientListener failed to accept connection"), std::string::npos);
    EXPECT_NE(text.find("VLMsgClientListener listening again on port"), std::string::npos);
}

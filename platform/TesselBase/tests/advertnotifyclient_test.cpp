// AdvertNotifyClient against a small stream server on loopback.
#include "streamserver.h"
#include "testmain/kernelview.h"

#include <TesselBase/advertnotifyclient.h>

#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(AdvertNotifyClient, ReadsNotificationsAndSkipsOtherMessages)
{
    StreamServer server;
    AdvertNotifyClient client;
    ASSERT_TRUE(client.connect("localhost", server.port(), 0));
    EXPECT_TRUE(client.isConnected());
    vell::VLMsgSocket& peer = server.accept();

    vell::VLMsg added(AdvertNotifyClient::MSG_SERVICE_ADDED);
    added.add(13, vell::VLString("title")).add(14, vell::VLString("A"));
    ASSERT_EQ(peer.send(vell::VLMsg(0x10000100)), VL_STATUS_SUCCESS); // not a notification
    ASSERT_EQ(peer.send(added), VL_STATUS_SUCCESS);
    ASSERT_EQ(peer.send(vell::VLMsg(AdvertNotifyClient::MSG_SERVICE_REMOVED)), VL_STATUS_SUCCESS);

    vell::VLMsg message;
    ASSERT_TRUE(client.waitForNotification(message, 5000));
    EXPECT_EQ(message, added);
    ASSERT_TRUE(client.waitForNotification(message, 5000));
    EXPECT_EQ(message.id(), AdvertNotifyClient::MSG_SERVICE_REMOVED);

    // Quiet is not lost: a time-out keeps the connection.
    EXPECT_FALSE(client.waitForNotification(message, 50));
    EXPECT_EQ(client.status(), VL_STATUS_TIMEOUT);
    EXPECT_TRUE(client.isConnected());

    // The server going away ends the wait and the connection.
    peer.shutdown();
    EXPECT_FALSE(client.waitForNotification(message, 5000));
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(client.waitForNotification(message, 5000));
    EXPECT_EQ(client.status(), VL_STATUS_NOT_STARTED);
}

TEST(AdvertNotifyClient, DisconnectFromAnotherThreadEndsAWait)
{
    StreamServer server;
    AdvertNotifyClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", server.port(), 0));
    server.accept();

    bool waitResult = true;
    std::atomic<pid_t> waiterId = 0;
    std::thread waiter([&] {
        waiterId = suite_testing::currentThreadId();
        vell::VLMsg message;
        waitResult = client.waitForNotification(message);
    });
    // Disconnected once the waiter reads the socket, so the disconnect is what ends its wait.
    EXPECT_TRUE(suite_testing::waitForKernel([&] { return suite_testing::blockedReading(waiterId); }));
    client.disconnect();
    waiter.join();
    EXPECT_FALSE(waitResult);
    EXPECT_FALSE(client.isConnected());
}

TEST(AdvertNotifyClient, ConnectFailuresReportAStatus)
{
    AdvertNotifyClient client;
    EXPECT_FALSE(client.connect("127.0.0.1", 0, 0));
    EXPECT_EQ(client.status(), VL_STATUS_INVALID_ARGUMENT);
    EXPECT_FALSE(client.connect("127.0.0.1", 70000, 0));

    uint16_t closedPort = 0;
    {
        vell::VLTcpSocket probe;
        ASSERT_EQ(probe.listen("127.0.0.1", 0), VL_STATUS_SUCCESS);
        closedPort = probe.localPort();
    }
    EXPECT_FALSE(client.connect("127.0.0.1", closedPort, 0, 2000));
    EXPECT_NE(client.status(), VL_STATUS_SUCCESS);
    EXPECT_FALSE(client.isConnected());
}

TEST(AdvertNotifyClient, BadFrameDropsTheConnection)
{
    StreamServer server;
    AdvertNotifyClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", server.port(), 0));
    vell::VLMsgSocket& peer = server.accept();
    const uint8_t garbage[32] = {0xff, 0xfe};
    ASSERT_EQ(peer.socket()->send(garbage, sizeof garbage), VL_STATUS_SUCCESS);
    vell::VLMsg message;
    EXPECT_FALSE(client.waitForNotification(message, 5000));
    EXPECT_EQ(client.status(), VL_STATUS_PARSE_ERROR);
    EXPECT_FALSE(client.isConnected());
}

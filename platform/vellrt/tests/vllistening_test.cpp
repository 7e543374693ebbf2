// Who listens on a loopback port, read without connecting: the process whose own socket listens
// there owns the port, another process does not, and nobody once the socket has gone.
#include <vellrt/vllistening.h>
#include <vellrt/vlprocess.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vell;

TEST(VLListening, OnlyTheProcessWhoseSocketListensOwnsTheLoopbackPort)
{
    VLTcpSocket listener;
    ASSERT_EQ(listener.listen(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    const uint16_t port = listener.localPort();
    VLProcess other;
    ASSERT_EQ(other.start("/bin/sleep", {"30"}), VL_STATUS_SUCCESS);

    EXPECT_EQ(listeningSockets(port).size(), 1u);
    EXPECT_EQ(loopbackListeningSockets(port), listeningSockets(port));
    EXPECT_TRUE(processHoldsOneOf(::getpid(), listeningSockets(port)));
    EXPECT_TRUE(ownsLoopbackPort(::getpid(), port));
    EXPECT_FALSE(ownsLoopbackPort(other.pid(), port));
    EXPECT_FALSE(ownsLoopbackPort(0, port));

    // Bound but not listening (as a connection's own port) is no listener.
    VLTcpSocket bound;
    ASSERT_EQ(bound.open(), VL_STATUS_SUCCESS);
    ASSERT_EQ(bound.bind(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    EXPECT_TRUE(listeningSockets(bound.localPort()).empty());
    EXPECT_FALSE(ownsLoopbackPort(::getpid(), bound.localPort()));

    ASSERT_EQ(listener.close(), VL_STATUS_SUCCESS);
    EXPECT_TRUE(listeningSockets(port).empty());
    EXPECT_FALSE(ownsLoopbackPort(::getpid(), port));
    ASSERT_EQ(other.terminate(), VL_STATUS_SUCCESS);
    ASSERT_EQ(other.wait(30000), VL_STATUS_SUCCESS);
}

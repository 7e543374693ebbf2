// A notification stream server on a free loopback port: accepts a watcher and lets the test
// write to it, and can go away and come back on the same port as a restarted service does.
#ifndef TESSELBASE_TESTS_STREAMSERVER_H
#define TESSELBASE_TESTS_STREAMSERVER_H

#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <cstdint>

class StreamServer {
public:
    StreamServer()
    {
        EXPECT_EQ(m_listener.listen("127.0.0.1", 0), VL_STATUS_SUCCESS);
        m_port = m_listener.localPort();
    }
    uint16_t port() const { return m_port; }
    vell::VLMsgSocket& accept()
    {
        auto* client = new vell::VLTcpSocket;
        EXPECT_EQ(m_listener.accept(*client, 5000), VL_STATUS_SUCCESS);
        m_peer.attach(client, true);
        return m_peer;
    }
    // Drops the watcher and the listening socket, then listens on the same port again.
    void restart()
    {
        m_peer.close();
        m_listener.close();
        EXPECT_EQ(m_listener.listen("127.0.0.1", m_port), VL_STATUS_SUCCESS);
    }

private:
    vell::VLTcpSocket m_listener;
    vell::VLMsgSocket m_peer;
    uint16_t m_port = 0;
};

#endif

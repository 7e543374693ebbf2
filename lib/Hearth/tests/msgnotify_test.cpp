// The notification service on loopback: delivery to several subscribers, the subscription
// exchange and its refusals, dropping a subscriber that stops reading, and the subscriber
// thread's reconnecting and stopping.
#include "msgtestsupport.h"

#include <Hearth/msgnotify.h>

#include <desktop/testing/reservedports.h>

#include <vellrt/vlmsgsocket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>

using msgtest::CapturedLog;
using msgtest::waitFor;
using util::VLMsgNotifyClient;
using util::VLMsgNotifyListener;
using vell::VLMsg;
using vell::VLMsgSocket;
using vell::VLTcpSocket;
using namespace util::msgids;

namespace {

// Starts the listener for a test and reports its port. With the default port 0 the system picks a
// free one, so tests do not collide; a fixed port is passed where a subscriber must find the
// listener again.
class TestNotifyListener : public VLMsgNotifyListener {
public:
    explicit TestNotifyListener(vell::VLLog* log = nullptr, int32_t port = 0)
        : VLMsgNotifyListener(port, log)
    {
    }
    // Waits for the thread here, while the whole object still exists, rather than leaving it to
    // the base destructor.
    ~TestNotifyListener() override { stop(true); }

    uint16_t startListening()
    {
        EXPECT_EQ(start(), VL_STATUS_SUCCESS);
        // Waits for the port because the listening socket is opened on the listener's own thread,
        // after start has returned.
        return waitForListeningPort(5000);
    }
};

// A subscriber thread that keeps what it is handed.
class CollectingSubscriber : public VLMsgNotifyClient {
public:
    // The thread calls processNotification, so it must end before the members below are destroyed
    // and the override is gone.
    ~CollectingSubscriber() override { stop(true); }

    // Runs on the subscriber's thread while the test waits on its own, so the list is touched only
    // under the mutex. The inner block releases the mutex before waking the waiter, which can then
    // take it at once.
    void processNotification(VLMsg& message) override
    {
        {
            std::lock_guard guard(m_mutex);
            m_ids.push_back(message.id());
        }
        m_changed.notify_all();
    }
    // Looks through all ids kept so far, so a notification that arrived before this call counts
    // too. Returns false when the time runs out.
    bool waitForId(uint32_t id, int32_t timeoutMs = 5000)
    {
        std::unique_lock guard(m_mutex);
        return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
            return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
        });
    }

private:
    // Guards m_ids, which the subscriber thread fills and the test thread searches.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<uint32_t> m_ids;
};

// The filter must be added as a 32-bit number: the listener closes connections that send it as
// text or as a value wider than that.
VLMsg subscribeMessage(uint32_t filter)
{
    VLMsg message(kSubscribeRequestId);
    message.add(kFieldFilter, filter);
    return message;
}

// A one-connection server that answers a subscription with what the test scripts.
class ScriptedNotifyServer {
public:
    // Listens before the thread starts, so port() is valid as soon as the constructor returns and
    // a client may connect even before accept is reached. The thread is started last because it
    // uses the answers and the socket.
    explicit ScriptedNotifyServer(std::vector<VLMsg> answers) : m_answers(std::move(answers))
    {
        EXPECT_EQ(m_listening.listen("127.0.0.1", 0), VL_STATUS_SUCCESS);
        m_thread = std::thread([this] {
            // The message socket built with true takes ownership of the accepted socket. When
            // accept fails there is no such owner, so the socket is deleted by hand.
            VLTcpSocket* accepted = new VLTcpSocket;
            if (m_listening.accept(*accepted, 5000) != VL_STATUS_SUCCESS)
            {
                delete accepted;
                return;
            }
            VLMsgSocket peer(accepted, true);
            VLMsg request;
            // The answers go out only after a request has arrived, all in one go, so those after
            // the first are already on their way when the client starts waiting for notifications.
            if (peer.receive(request, 5000) == VL_STATUS_SUCCESS)
                for (const VLMsg& answer : m_answers)
                    peer.send(answer);
            peer.receive(request, 5000); // hold the connection until the client leaves
        });
    }
    // Joins before the members are destroyed, since the thread uses them. The time limits on
    // accept and receive keep a test whose client never came from hanging here.
    ~ScriptedNotifyServer() { m_thread.join(); }
    uint16_t port() const { return m_listening.localPort(); }

private:
    std::vector<VLMsg> m_answers;
    VLTcpSocket m_listening;
    std::thread m_thread;
};

// Status 0 accepts the subscription; another value refuses it and becomes the client's status.
VLMsg subscribedAnswer()
{
    VLMsg answer(kSubscribeReplyId);
    answer.add(kFieldStatus, int32_t(0));
    return answer;
}

} // namespace

// The three filters differ widely, yet each subscriber must receive all three ids, so the filter
// is carried but does not select.
TEST(VLMsgNotifyListener, EverySubscriberGetsEveryNotificationInOrder)
{
    TestNotifyListener listener;
    const uint16_t port = listener.startListening();
    ASSERT_NE(port, 0);

    std::vector<std::unique_ptr<VLMsgNotifyClient>> subscribers;
    for (uint32_t filter : {0x5u, 0x0u, 0xFFFFFFFFu})
    {
        subscribers.push_back(std::make_unique<VLMsgNotifyClient>());
        ASSERT_TRUE(subscribers.back()->connect("127.0.0.1", port, filter))
            << std::hex << subscribers.back()->status();
        EXPECT_EQ(subscribers.back()->getServerName(),
                  vell::VLString("127.0.0.1:" + std::to_string(port)));
    }
    // Can be checked without waiting, because connect returns only after the listener has answered
    // the subscription.
    ASSERT_EQ(listener.clientCount(), 3u);

    const uint32_t ids[] = {0x30000001, 0x30000999, 0x30000002};
    // All notifications are sent before any is read, so they have to be queued for each subscriber
    // and keep their order.
    for (uint32_t id : ids)
    {
        VLMsg note(id);
        note.add(2, "slide 4");
        listener.notifyClients(note);
    }
    for (auto& subscriber : subscribers)
    {
        for (uint32_t id : ids)
        {
            VLMsg received;
            ASSERT_TRUE(subscriber->waitForNotification(received, 5000));
            EXPECT_EQ(received.id(), id) << "every notification, in order, whatever the filter";
            EXPECT_EQ(received.getString(2), vell::VLString("slide 4"));
        }
        // A short wait that must time out shows that there are no duplicates. A timeout is no
        // broken connection, so the subscriber stays connected.
        VLMsg extra;
        EXPECT_FALSE(subscriber->waitForNotification(extra, 100)) << "each exactly once";
        EXPECT_EQ(subscriber->status(), VL_STATUS_TIMEOUT);
        EXPECT_TRUE(subscriber->isConnected());
    }
    subscribers[0]->disconnect();
    EXPECT_EQ(subscribers[0]->getServerName(), vell::VLString());
}

// The first message must be a subscription with a 32-bit filter. Each case breaks one part of
// that, and the peer must see the connection close without any reply before it.
TEST(VLMsgNotifyListener, AnythingButASubscriptionIsClosedUnanswered)
{
    TestNotifyListener listener;
    const uint16_t port = listener.startListening();
    ASSERT_NE(port, 0);

    VLMsg wrongId(0x20000107);
    wrongId.add(kFieldFilter, 5u);
    VLMsg textFilter(kSubscribeRequestId);
    textFilter.add(kFieldFilter, "5");
    VLMsg wideFilter(kSubscribeRequestId);
    // The value 1 << 40 needs 41 bits, so it must be refused rather than cut down to 32 bits,
    // which would leave 0.
    wideFilter.add(kFieldFilter, uint64_t(1) << 40);
    struct Case {
        const char* what;
        VLMsg first;
    };
    const Case cases[] = {
        {"another request id", wrongId},
        {"no filter", VLMsg(kSubscribeRequestId)},
        {"filter as text", textFilter},
        {"filter wider than 32 bits", wideFilter},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VLMsgSocket peer(new VLTcpSocket, true);
        ASSERT_EQ(peer.socket()->connect("127.0.0.1", port), VL_STATUS_SUCCESS);
        ASSERT_EQ(peer.send(c.first), VL_STATUS_SUCCESS);
        VLMsg answer;
        EXPECT_EQ(peer.receive(answer, 5000), VL_STATUS_CLOSED);
    }
    // The listener removes ended connections on its own threads, shortly after the peer sees the
    // close, so the count is polled.
    EXPECT_TRUE(waitFor([&] { return listener.clientCount() == 0; }));
}

// The peer connects and stays silent. Its own limit of 10 seconds is far above the listener's 200
// ms, so a closed status can only come from the listener giving up.
TEST(VLMsgNotifyListener, ConnectionThatNeverSubscribesIsClosed)
{
    TestNotifyListener listener;
    listener.setSubscribeTimeoutMs(200);
    const uint16_t port = listener.startListening();
    ASSERT_NE(port, 0);

    VLMsgSocket peer(new VLTcpSocket, true);
    ASSERT_EQ(peer.socket()->connect("127.0.0.1", port), VL_STATUS_SUCCESS);
    VLMsg answer;
    EXPECT_EQ(peer.receive(answer, 10000), VL_STATUS_CLOSED);
    EXPECT_TRUE(waitFor([&] { return listener.clientCount() == 0; }));
}

// The listener must never wait for a slow subscriber: it queues for each one and drops the one
// whose queue is full. The reader beside the stalled peer shows that delivery goes on meanwhile.
TEST(VLMsgNotifyListener, SubscriberThatStopsReadingIsDroppedWithoutHoldingUpOthers)
{
    CapturedLog captured;
    TestNotifyListener listener(&captured.log);
    // A short queue fills early: 8 notifications of 256 KiB are 2 MiB on top of what the socket
    // buffers take.
    listener.setQueueCapacity(8);
    const uint16_t port = listener.startListening();
    ASSERT_NE(port, 0);

    // Subscribes, then never reads again. Its small receive buffer backs the listener's sends
    // up after a few notifications, where the system's own limit would take tens of megabytes.
    VLMsgSocket stalled(new VLTcpSocket, true);
    ASSERT_EQ(stalled.socket()->connect("127.0.0.1", port), VL_STATUS_SUCCESS);
    ASSERT_EQ(stalled.socket()->setReceiveBufferBytes(4096), VL_STATUS_SUCCESS);
    ASSERT_EQ(stalled.send(subscribeMessage(1)), VL_STATUS_SUCCESS);
    VLMsg answer;
    // Reading the answer makes sure that the peer is subscribed before it goes silent; otherwise
    // it could be dropped for another reason.
    ASSERT_EQ(stalled.receive(answer, 5000), VL_STATUS_SUCCESS);

    VLMsgNotifyClient reader;
    ASSERT_TRUE(reader.connect("127.0.0.1", port, 2));
    ASSERT_EQ(listener.clientCount(), 2u);

    // Far more than the socket buffers hold (the sending side's is 4 MiB at most by the
    // system's default), so the stalled subscriber's queue must fill.
    constexpr int kNotifications = 40;
    // Forty of these make 10 MiB, well above the roughly 6 MiB that a 4 MiB send buffer and the
    // queue of 8 can hold together.
    const vell::VLBytes payload(256 * 1024, 0x5A);
    for (int n = 0; n < kNotifications; ++n)
    {
        VLMsg note(0x30000010);
        note.add(1, n).add(3, payload);
        listener.notifyClients(note);
        // The reader takes each notification before the next is sent, so its own short queue
        // cannot fill and only the stalled peer is dropped.
        VLMsg received;
        ASSERT_TRUE(reader.waitForNotification(received, 5000)) << "notification " << n;
        ASSERT_EQ(received.getInt(1), n);
    }
    EXPECT_TRUE(waitFor([&] { return listener.clientCount() == 1; }))
        << "the stalled subscriber is dropped";
    EXPECT_NE(captured.text().find("subscriber is not reading"), std::string::npos) << captured.text();
    EXPECT_TRUE(reader.isConnected());
}

// A failed subscription must close the connection and tell a malformed answer from a refusal,
// where the server's own status 7 is passed on.
TEST(VLMsgNotifyClient, SubscriptionAnswersThatFailLeaveItDisconnected)
{
    // Carries a status of success, so only the check of the id can refuse it.
    VLMsg wrongId(0x1000010C);
    wrongId.add(kFieldStatus, int32_t(0));
    VLMsg refused(kSubscribeReplyId);
    refused.add(kFieldStatus, int32_t(7));
    struct Case {
        const char* what;
        VLMsg answer;
        vl_status expected;
    };
    const Case cases[] = {
        {"answer of another id", wrongId, VL_STATUS_BAD_REPLY},
        {"answer without status", VLMsg(kSubscribeReplyId), VL_STATUS_BAD_REPLY},
        {"refused", refused, 7u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptedNotifyServer server({c.answer});
        VLMsgNotifyClient client;
        EXPECT_FALSE(client.connect("127.0.0.1", server.port(), 3));
        EXPECT_EQ(client.status(), c.expected);
        EXPECT_FALSE(client.isConnected());
    }
}

// After subscribing, a message outside the notification class fails that one wait, but the stream
// is still in step, so the next wait delivers the notification behind it.
TEST(VLMsgNotifyClient, MessageOfAnotherClassIsDroppedAndTheConnectionKept)
{
    ScriptedNotifyServer server({subscribedAnswer(), VLMsg(0x10000001), VLMsg(0x30000005)});
    VLMsgNotifyClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", server.port(), 3));
    // A recognisable id, to show that the failed wait does not write the dropped message into the
    // caller's object.
    VLMsg received(0x1234);
    EXPECT_FALSE(client.waitForNotification(received, 5000));
    EXPECT_EQ(client.status(), VL_STATUS_BAD_REPLY);
    EXPECT_EQ(received.id(), 0x1234u);
    ASSERT_TRUE(client.waitForNotification(received, 5000));
    EXPECT_EQ(received.id(), 0x30000005u);
    EXPECT_FALSE(client.connect("127.0.0.1", server.port(), 3));
    EXPECT_EQ(client.status(), VL_STATUS_OPERATION_FAILED);
}

// The subscriber thread is started before any server exists and must keep trying. In the second
// round a new listener on the same port must get the subscription again without help from the
// test.
TEST(VLMsgNotifyClient, ThreadSubscribesWhenTheServerComesAndAgainAfterItReturns)
{
    // The listener's port is held until the subscriber starts trying it (a held port would
    // take its connection, so it is let go then).
    desktop::testing::ReservedPorts reserved(1);
    const uint16_t port = reserved.first();
    ASSERT_NE(port, 0);
    CollectingSubscriber subscriber;
    // Set before start, because the thread connects with these values.
    subscriber.setConnectionParameters("127.0.0.1", port, 0x5);
    reserved.release();
    ASSERT_EQ(subscriber.start(), VL_STATUS_SUCCESS);

    for (uint32_t id : {0x30000001u, 0x30000002u})
    {
        SCOPED_TRACE(id);
        TestNotifyListener listener(nullptr, port);
        ASSERT_EQ(listener.startListening(), port);
        // Notifying earlier could miss the subscriber, since a notification is sent to those
        // connected at that moment.
        ASSERT_TRUE(waitFor([&] { return subscriber.isConnected(); }));
        listener.notifyClients(VLMsg(id));
        EXPECT_TRUE(subscriber.waitForId(id));
        listener.stop(true);
        // Waits until the loss is noticed; otherwise the next round could take the old connection
        // for the new one and notify too early.
        EXPECT_TRUE(waitFor([&] { return !subscriber.isConnected(); }));
    }
    EXPECT_EQ(subscriber.filter(), 0x5u);

    subscriber.stop();
    EXPECT_TRUE(subscriber.stopped()) << "stop returns once the thread has ended";
}

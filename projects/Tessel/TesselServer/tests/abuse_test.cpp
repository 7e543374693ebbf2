// The discovery service under abuse, on loopback: a full table listed in one reply, adverts
// with fields of the wrong type, log lines forged through a title or flooded by bad
// datagrams, watchers that connect and close, idle request connections, and listening
// sockets that fail.
#include "tesseltestsupport.h"

#include <vellrt/vlmsgcodec.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace tesseltest;

namespace {

class AbuseTest : public ::testing::Test {
protected:
    /* A server that knows one sound advert takes count datagrams of datagramOf(i), in steps so
     * that the receive buffer never overflows on a loaded machine. Whatever of them it keeps
     * must fit the share of a list reply an advert is made for, and the list must still be
     * answered, with the sound advert in it. */
    void expectListAnsweredAfter(size_t count, const std::function<std::vector<uint8_t>(size_t)>& datagramOf)
    {
        tessel::ServerSettings settings = testSettings(clock);
        settings.expiryMs = 3600 * 1000; // none expires while a slow machine sends them all
        RunningServer server(settings);
        sendAdvert(server.advertPort(), makeAdvert("tcp:stage:13000", "Projector"));
        ASSERT_TRUE(waitUntil([&] { return server.adverts().advertCount() == 1; }));

        auto handled = [&] { return server.adverts().advertCount() + server.adverts().droppedCount(); };
        for (size_t i = 0; i < count; ++i) {
            sendBytes(server.advertPort(), datagramOf(i));
            if (i % 64 == 63) {
                ASSERT_TRUE(waitUntil([&] { return handled() == i + 2; }, 30s)) << i;
            }
        }
        ASSERT_TRUE(waitUntil([&] { return handled() == count + 1; }, 30s));
        size_t oversized = 0;
        for (const util::VLAdvert& advert : server.adverts().adverts()) {
            vell::VLMsg form(0);
            advert.saveToMsg(form);
            std::vector<uint8_t> bytes;
            oversized += form.getFieldCount() > static_cast<int>(tessel::kMaxAdvertFields)
                || vell::VLMsgCodec::encode(form, bytes, tessel::kMaxAdvertBytes) != VL_STATUS_SUCCESS;
        }
        EXPECT_EQ(oversized, 0u) << "every kept advert fits its share of the list reply";

        auto socket = connectTo(server.requestPort());
        ASSERT_EQ(socket->send(vell::VLMsg(0x20000300)), VL_STATUS_SUCCESS);
        vell::VLMsg reply;
        ASSERT_EQ(socket->receive(reply, 30000), VL_STATUS_SUCCESS) << "the list is still answered";
        EXPECT_EQ(reply.getInt(1, -1), 0);
        const auto listed = readAdverts(reply, 1);
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const util::VLAdvert& advert) {
            return advert.connection() == vell::VLString("tcp:stage:13000");
        }));
    }

    ManualClock clock;
};

// The datagram of an advert whose title is raw bytes that are no UTF-8 (each reads as a
// three-byte replacement character), as long as a datagram allows.
std::vector<uint8_t> datagramWithRawTitle(const std::string& connection)
{
    util::VLAdvert advert = makeAdvert(connection.c_str(), "");
    std::vector<uint8_t> datagram;
    size_t length = util::VLAdvert::kMaxDatagramBytes;
    do
        advert.set("title", vell::VLBytes(--length, 0xFF));
    while (advert.toDatagram(datagram) != VL_STATUS_SUCCESS);
    // The bytes value (tag 7) becomes a text value (tag 6) of the same layout.
    for (size_t at = 0; at + 5 < datagram.size(); ++at) {
        uint32_t count = 0;
        std::memcpy(&count, &datagram[at + 1], sizeof count);
        if (datagram[at] == 7 && count == length && datagram[at + 5] == 0xFF) {
            datagram[at] = 6;
            return datagram;
        }
    }
    ADD_FAILURE() << "title not found in the datagram";
    return datagram;
}

} // namespace

TEST_F(AbuseTest, ListOfAFullTableOfLargeAdvertsIsAnswered)
{
    tessel::ServerSettings settings = testSettings(clock);
    // The table's first adverts must still be there when a loaded machine has sent the last:
    // with the usual expiry they went after 20 s and the table never became full.
    settings.expiryMs = 24 * 3600 * 1000;
    RunningServer server(settings);
    const size_t full = settings.maxAdverts;
    const std::string text(700, 't');
    for (size_t i = 0; i < full; ++i) {
        util::VLAdvert advert = makeAdvert(("tcp:host-" + std::to_string(i) + ":13000").c_str(), "Projector");
        advert.text(vell::VLString(text.c_str()));
        sendAdvert(server.advertPort(), advert);
        // In steps, so the receive buffer never overflows on a loaded machine.
        if (i % 64 == 63) {
            ASSERT_TRUE(waitUntil([&] { return server.adverts().advertCount() == i + 1; }, 30s)) << i;
        }
    }
    ASSERT_TRUE(waitUntil([&] { return server.adverts().advertCount() == full; }, 30s));

    auto socket = connectTo(server.requestPort());
    ASSERT_EQ(socket->send(vell::VLMsg(0x20000300)), VL_STATUS_SUCCESS);
    vell::VLMsg reply;
    ASSERT_EQ(socket->receive(reply, 30000), VL_STATUS_SUCCESS) << "a reply past 64 KiB is sent";
    EXPECT_EQ(reply.id(), 0x10000300u);
    EXPECT_EQ(reply.getInt(1, -1), 0);
    EXPECT_EQ(readAdverts(reply, 1).size(), full);
}

TEST_F(AbuseTest, AdvertsThatGrowWhenReadCannotSilenceTheList)
{
    // Enough of them that, grown threefold, they would pass the list reply's cap.
    expectListAnsweredAfter(1700, [](size_t i) {
        return datagramWithRawTitle("tcp:h-" + std::to_string(i) + ":1");
    });
}

TEST_F(AbuseTest, AdvertsOfManyTinyValuesCannotSilenceTheList)
{
    // Each a full datagram of one-letter keys without values: about 130 fields, so that a
    // couple of thousand of them would pass the field count of one frame.
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    auto connectionOf = [](size_t i) {
        char text[32];
        std::snprintf(text, sizeof text, "tcp:c-%05zu:1", i);
        return vell::VLString(text);
    };
    util::VLAdvert crowded;
    crowded.uuid(vell::VLUUID::fromString(util::VLAdvert::kProjectorServiceId));
    crowded.connection(connectionOf(0));
    std::vector<uint8_t> datagram;
    for (char letter : letters) {
        const vell::VLString key(std::string(1, letter).c_str());
        crowded.set(key, vell::VLValue());
        if (crowded.toDatagram(datagram) != VL_STATUS_SUCCESS) {
            crowded.remove(key);
            break;
        }
    }
    expectListAnsweredAfter(2100, [&](size_t i) {
        crowded.connection(connectionOf(i));
        EXPECT_EQ(crowded.toDatagram(datagram), VL_STATUS_SUCCESS);
        return datagram;
    });
}

TEST_F(AbuseTest, AdvertsWhoseFieldsAreOfTheWrongTypeAreDropped)
{
    RunningServer server(testSettings(clock));
    AdvertNotifyClient watcher;
    server.connectWatcher(watcher);

    struct Case {
        const char* what;
        std::function<void(util::VLAdvert&)> spoil;
    };
    const Case cases[] = {
        {"connection is a number", [](util::VLAdvert& a) { a.set("connection", int32_t(13000)); }},
        {"connection is bytes", [](util::VLAdvert& a) { a.set("connection", vell::VLBytes(8, 0x41)); }},
        {"connection is empty", [](util::VLAdvert& a) { a.connection(""); }},
        {"no connection", [](util::VLAdvert& a) { a.remove("connection"); }},
        {"nil UUID", [](util::VLAdvert& a) { a.uuid(vell::VLUUID()); }},
        {"title is a number", [](util::VLAdvert& a) { a.set("title", int32_t(7)); }},
        {"status is text", [](util::VLAdvert& a) { a.set("status", vell::VLString("up")); }},
    };
    uint64_t dropped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        util::VLAdvert advert = makeAdvert("tcp:stage:13000", "Projector");
        c.spoil(advert);
        sendAdvert(server.advertPort(), advert);
        EXPECT_TRUE(waitUntil([&] { return server.adverts().droppedCount() == dropped + 1; }));
        dropped = server.adverts().droppedCount();
    }
    EXPECT_EQ(server.adverts().advertCount(), 0u);

    vell::VLMsg message;
    ASSERT_TRUE(announceUntilNotified(server.advertPort(), makeAdvert("tcp:good:13000", "Projector"),
                                      watcher, message));
    util::VLAdvert announced;
    announced.loadFromMsg(message);
    EXPECT_EQ(announced.connection(), vell::VLString("tcp:good:13000")) << "only the sound advert is announced";
}

TEST_F(AbuseTest, LogLinesCannotBeForgedOrFloodedFromOutside)
{
    FileLog captured;
    tessel::ServerSettings settings = testSettings(clock);
    tessel::AdvertListener listener(settings, &captured.log, nullptr);
    ASSERT_EQ(listener.start(), VL_STATUS_SUCCESS);
    ASSERT_TRUE(waitUntil([&] { return listener.boundPort() != 0; }));

    const char* forged = "2026-01-01 00:00:00.000 ERROR [] forged line";
    sendAdvert(listener.boundPort(),
               makeAdvert("tcp:stage:13000", (std::string("Stage\n") + forged + "\x1b[2J").c_str()));
    ASSERT_TRUE(waitUntil([&] { return listener.advertCount() == 1; }));
    constexpr int kGarbage = 2000;
    const auto floodStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kGarbage; ++i) {
        sendBytes(listener.boundPort(), {uint8_t(i)});
        // In steps, so the receive buffer never overflows on a loaded machine.
        if (i % 64 == 63) {
            ASSERT_TRUE(waitUntil([&] { return listener.droppedCount() == uint64_t(i + 1); }, 30s)) << i;
        }
    }
    ASSERT_TRUE(waitUntil([&] { return listener.droppedCount() == kGarbage; }, 30s))
        << listener.droppedCount();
    listener.stop(true);
    // One line per interval of the limiter (10 s) however long a loaded machine took.
    const auto floodSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - floodStart).count();
    const size_t mostLines = 2 + size_t(floodSeconds / 10);

    const std::string text = captured.text();
    EXPECT_NE(text.find("Stage\\n2026-01-01"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("\\x1B[2J"), std::string::npos);
    EXPECT_EQ(text.find(std::string("\n") + forged), std::string::npos) << "no line of its own";
    EXPECT_LE(countOf(text, "dropped datagram"), mostLines) << "a flood is summarised, not logged whole";
    EXPECT_GE(countOf(text, "dropped datagram"), 1u);
}

TEST_F(AbuseTest, ClosedWatchersAndIdleClientsLockNobodyOut)
{
    tessel::ServerSettings settings = testSettings(clock);
    settings.maxWatchers = 4;
    settings.requestIdleTimeoutMs = 300;
    RunningServer server(settings);

    // A port scan: many connect-and-close cycles on the stream, then a quiet network.
    for (int i = 0; i < 32; ++i) {
        vell::VLTcpSocket scan;
        ASSERT_EQ(scan.connect("127.0.0.1", server.notifyPort(), 5000), VL_STATUS_SUCCESS);
    }
    ASSERT_TRUE(waitUntil([&] { return server.server().notifyListener()->peerCount() == 0; }))
        << "every closed watcher is noticed without a notification";
    // The server may still be taking the last of the scan from its backlog, so the list's
    // count tells nothing about this watcher; the notification below does.
    AdvertNotifyClient watcher;
    ASSERT_TRUE(watcher.connect("127.0.0.1", server.notifyPort(), 0));
    vell::VLMsg message;
    EXPECT_TRUE(announceUntilNotified(server.advertPort(), makeAdvert("tcp:stage:13000", "Projector"),
                                      watcher, message));

    // As many idle request connections as the service serves at once.
    std::vector<std::unique_ptr<vell::VLTcpSocket>> idle;
    for (size_t i = 0; i < settings.maxWatchers; ++i) {
        idle.push_back(std::make_unique<vell::VLTcpSocket>());
        ASSERT_EQ(idle.back()->connect("127.0.0.1", server.requestPort(), 5000), VL_STATUS_SUCCESS);
    }
    bool answered = false;
    waitUntil([&] {
        auto socket = connectTo(server.requestPort());
        vell::VLMsg reply;
        answered = socket->send(vell::VLMsg(0x20000100)) == VL_STATUS_SUCCESS
            && socket->receive(reply, 2000) == VL_STATUS_SUCCESS && reply.id() == 0x10000100u;
        return answered;
    }, 20s);
    EXPECT_TRUE(answered) << "idle connections are closed and the port serves again";
}

TEST_F(AbuseTest, ListenersServeAgainAfterTheirListeningSocketsFail)
{
    RunningServer server(testSettings(clock));
    server.server().notifyListener()->shutdownListeningSocket();
    server.server().clientListener()->shutdownListeningSocket();

    bool answered = false;
    waitUntil([&] {
        vell::VLTcpSocket probe;
        if (probe.connect("127.0.0.1", server.requestPort(), 500) != VL_STATUS_SUCCESS)
            return false;
        vell::VLMsgSocket socket(&probe, false);
        vell::VLMsg reply;
        answered = socket.send(vell::VLMsg(0x20000100)) == VL_STATUS_SUCCESS
            && socket.receive(reply, 2000) == VL_STATUS_SUCCESS;
        return answered;
    }, 20s);
    EXPECT_TRUE(answered) << "requests are answered on the same port again";
    AdvertNotifyClient watcher;
    EXPECT_TRUE(waitUntil([&] { return watcher.connect("127.0.0.1", server.notifyPort(), 0, 500); }, 20s));
    EXPECT_TRUE(server.server().notifyListener()->running());
    EXPECT_TRUE(server.server().clientListener()->running());
}

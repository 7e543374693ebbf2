// Adverts: message form, datagram limits, connection parts and equality.
#include <Hearth/advert.h>

#include <vellrt/vlmsgcodec.h>

#include <gtest/gtest.h>

using util::VLAdvert;
using vell::VLMsg;
using vell::VLString;
using vell::VLUUID;

namespace {

// The shared fixture: each call builds a fresh, equal advert, so a test may alter its copy and
// still compare against another call's result.
VLAdvert sampleAdvert()
{
    VLAdvert advert;
    advert.uuid(VLUUID::fromString(VLAdvert::kProjectorServiceId));
    // Set before the other values because the round-trip test expects values()[0] to be an
    // unsigned integer; putting a string value first would break that check.
    advert.status(0);
    advert.connection("tcp:stage-pc:13000");
    advert.title("Projector");
    advert.text("Main hall – left");
    advert.info(util::VLAppInfo(7, 9, "Projector", 1, 0, 7, 133));
    // 1.5 has an exact binary form, so the equality checks after a round trip need no tolerance.
    advert.set("scale", 1.5);
    return advert;
}

} // namespace

TEST(VLAdvert, MessageRoundTripKeepsUuidValuesAndTypes)
{
    const VLAdvert original = sampleAdvert();
    VLMsg message(0x30000301);
    original.saveToMsg(message);
    // The uuid has to lead, since a reader of several adverts in one message stops at the next
    // uuid field.
    EXPECT_EQ(message.getField(0).number, VLAdvert::kFieldUuid);

    // Taken before the copy exists, so lastUpdated() must fall between this moment and the check
    // below, whether construction or loading sets it.
    const auto before = VLAdvert::Clock::now();
    VLAdvert copy;
    copy.loadFromMsg(message);
    EXPECT_EQ(copy.uuid(), original.uuid());
    EXPECT_EQ(copy.values(), original.values()); // names, values and value types
    EXPECT_EQ(copy.values()[0].value.type(), vell::VLValue::Type::UInt);
    EXPECT_EQ(copy.info(), original.info());
    EXPECT_GE(copy.lastUpdated(), before);
    EXPECT_LE(copy.lastUpdated(), VLAdvert::Clock::now());
}

TEST(VLAdvert, DatagramRoundTripAndSizeLimitOnBothEnds)
{
    std::vector<uint8_t> datagram;
    ASSERT_EQ(sampleAdvert().toDatagram(datagram), VL_STATUS_SUCCESS);
    VLAdvert received;
    ASSERT_EQ(VLAdvert::fromDatagram(datagram.data(), datagram.size(), received), VL_STATUS_SUCCESS);
    EXPECT_EQ(received.values(), sampleAdvert().values());

    // Sending end: an advert the server could not read whole is refused.
    VLAdvert large = sampleAdvert();
    large.text(VLString(std::string(1100, 'x')));
    EXPECT_EQ(large.toDatagram(datagram), VL_STATUS_TOO_LARGE);
    // The vector still held the first advert's bytes, so this shows that a refused encode clears
    // its output rather than leaving an old datagram to be sent.
    EXPECT_TRUE(datagram.empty());

    // Receiving end: a well-formed frame past the limit, and bytes that are no frame.
    VLMsg message(0);
    // saveToMsg applies no size limit, so encoding the message directly yields the oversized frame
    // that toDatagram refuses to make.
    large.saveToMsg(message);
    const std::vector<uint8_t> frame = vell::VLMsgCodec::encode(message);
    // An assertion, because with a frame inside the limit the next check would no longer test the
    // size rule.
    ASSERT_GT(frame.size(), VLAdvert::kMaxDatagramBytes);
    // Filled beforehand so that a failed parse which wrote even part of its result would show in
    // the last comparison.
    VLAdvert untouched = sampleAdvert();
    EXPECT_EQ(VLAdvert::fromDatagram(frame.data(), frame.size(), untouched), VL_STATUS_TOO_LARGE);
    const uint8_t garbage[] = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'r', 'a', 'm', 'e'};
    EXPECT_EQ(VLAdvert::fromDatagram(garbage, sizeof garbage, untouched), VL_STATUS_PARSE_ERROR);
    EXPECT_EQ(untouched.values(), sampleAdvert().values());
}

TEST(VLAdvert, ReadsSeveralAdvertsFromOneMessage)
{
    VLAdvert first = sampleAdvert();
    VLAdvert second;
    second.uuid(VLUUID::fromString(VLAdvert::kLeaderServiceId));
    second.connection("tcp:leader:10700");
    VLMsg message(0x10000300);
    // A field ahead of the first advert, so loading from index 0 has to pass over it to reach the
    // uuid.
    message.add(1, 0);
    first.saveToMsg(message);
    second.saveToMsg(message);

    // Read and advanced by each load: from 0 to the second advert's uuid, then to the field count.
    int index = 0;
    VLAdvert a;
    a.loadFromMsg(message, index);
    EXPECT_EQ(message.getField(index).number, VLAdvert::kFieldUuid);
    EXPECT_EQ(a.connection(), "tcp:stage-pc:13000");
    VLAdvert b;
    b.loadFromMsg(message, index);
    EXPECT_EQ(index, message.getFieldCount());
    EXPECT_EQ(b.uuid(), second.uuid());
    EXPECT_EQ(b.connection(), "tcp:leader:10700");
    // The first advert's title must not carry over into the second.
    EXPECT_FALSE(b.has("title"));
}

TEST(VLAdvert, ToleratesOddFieldSequences)
{
    VLMsg message(0);
    message.add(VLAdvert::kFieldValue, "orphan");   // no key before it: ignored
    message.add(VLAdvert::kFieldKey, "first");
    message.add(VLAdvert::kFieldKey, "title");      // two keys in a row: the second counts
    message.add(VLAdvert::kFieldValue, "Stage");
    message.add(VLAdvert::kFieldConnection, "tcp:hostA:9000");
    message.add(VLAdvert::kFieldUuid, "not sixteen bytes");
    message.add(77, "unknown field");

    VLAdvert advert;
    advert.loadFromMsg(message);
    // Only title and connection remain; the orphan value, the replaced key, the malformed uuid and
    // field 77 add nothing.
    EXPECT_EQ(advert.values().size(), 2u);
    EXPECT_EQ(advert.title(), "Stage");
    EXPECT_FALSE(advert.has("first"));
    EXPECT_EQ(advert.hostname(), "hostA");
    EXPECT_EQ(advert.port(), 9000);
    EXPECT_TRUE(advert.uuid().isNil());
    EXPECT_EQ(advert.status(), 0u);
    EXPECT_EQ(advert.info(), util::VLAppInfo());
}

TEST(VLAdvert, SplitsTheConnectionString)
{
    // A bad port reads as 0 while protocol and host survive: 99999 is above 65535, and 12ab is
    // rejected whole, not read as 12.
    const struct {
        const char* connection;
        const char* protocol;
        const char* host;
        int port;
    } cases[] = {
        {"tcp:stage-pc:13000", "tcp", "stage-pc", 13000},
        {"tcp:hostA", "tcp", "hostA", 0},
        {"", "", "", 0},
        {"tcp:hostA:99999", "tcp", "hostA", 0},
        {"tcp:hostA:12ab", "tcp", "hostA", 0},
    };
    for (const auto& c : cases) {
        VLAdvert advert;
        advert.connection(c.connection);
        EXPECT_EQ(advert.protocol(), c.protocol) << c.connection;
        EXPECT_EQ(advert.hostname(), c.host) << c.connection;
        EXPECT_EQ(advert.port(), c.port) << c.connection;
    }

    // Outputs whose part is missing keep their values.
    VLAdvert partial;
    partial.connection("udp:only-host");
    partial.set("ipaddr", "192.168.1.20");
    // Preset to values the advert does not contain, so an untouched output can be told from one
    // that was written.
    VLString protocol = "keep", host = "keep", ipaddr;
    int port = 42;
    partial.getConnectionInfo(protocol, host, ipaddr, port);
    EXPECT_EQ(protocol, "udp");
    EXPECT_EQ(host, "only-host");
    EXPECT_EQ(ipaddr, "192.168.1.20");
    // Unlike port(), which gives 0 for a missing port, getConnectionInfo leaves the caller's 42 in
    // place.
    EXPECT_EQ(port, 42);
}

TEST(VLAdvert, EqualByUuidAndExactConnectionOnly)
{
    const VLAdvert base = sampleAdvert();
    // Title and status differ while uuid and connection stay the same, so the two still count as
    // equal.
    VLAdvert otherTitle = base;
    otherTitle.title("Another");
    otherTitle.status(3);
    EXPECT_TRUE(otherTitle == base);

    VLAdvert otherUuid = base;
    otherUuid.uuid(VLUUID::fromString(VLAdvert::kLeaderServiceId));
    EXPECT_FALSE(otherUuid == base);

    VLAdvert otherCase = base;
    // Differs from the base only in the host's letter case, which is enough to make the adverts
    // unequal.
    otherCase.connection("tcp:STAGE-PC:13000");
    EXPECT_FALSE(otherCase == base);
}

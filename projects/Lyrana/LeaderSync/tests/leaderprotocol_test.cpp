// The protocol header: the shapes the builders give, the checked reader against wrong types,
// missing fields, values past 32 bits and oversized texts, and the follower allow-list.
#include <LeaderSync/followeraccess.h>
#include <LeaderSync/leaderprotocol.h>

#include <vellrt/vlmsgcodec.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace leadersync;
using vell::VLMsg;
using vell::VLString;
using vell::VLValue;

namespace {

// Keeps the message's own field order and any repeated number, so comparing the result with a
// literal list checks order and count as well as which fields are present.
std::vector<uint32_t> fieldNumbers(const VLMsg& message)
{
    std::vector<uint32_t> numbers;
    for (const auto& field : message)
        numbers.push_back(field.number);
    return numbers;
}

// The id and field numbers are written as literals here, not through the header's constants, so a
// changed constant or a reordered field fails this test instead of passing along with the
// builders. For example, a broadcast of 2 and 5 must give action 47, song index 88, value 14, in
// that order.
TEST(LeaderProtocol, BuildersGiveTheShapesInOrder)
{
    const VLString text("<song/>");
    struct Case {
        const char* name;
        VLMsg message;
        std::vector<uint32_t> fields;
    } cases[] = {
        {"broadcast", buildLeaderMessage(ACTION_MOVE_SONG, 2, 5), {47, 88, 14}},
        {"add song", buildAddSong(text), {47, 20}},
        {"update song", buildUpdateSong(3, text), {47, 88, 20}},
        {"action only", buildActionOnly(ACTION_HEARTBEAT), {47}},
        {"action and value", buildActionValue(ACTION_SELECT_SONG, -1), {47, 14}},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure below, which would otherwise show only the shared line
        // number.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message.id(), 2304u);
        EXPECT_EQ(fieldNumbers(c.message), c.fields);
        // Every integer travels as a signed 32-bit value (codec tag 1).
        for (const auto& field : c.message) {
            // Song text is the one field in these rows that is not an integer; the type check
            // would fail on it.
            if (field.number != kFieldSongText) {
                EXPECT_EQ(field.value.type(), VLValue::Type::Int);
            }
        }
    }
    const VLMsg update = buildUpdateSong(3, text);
    EXPECT_EQ(update.getInt(47), 19);
    EXPECT_EQ(update.getInt(88), 3);
    EXPECT_EQ(update.getString(20), text);
    const VLMsg select = buildActionValue(ACTION_SELECT_SONG, -1);
    // The -1 has to come back negative: the value field is signed, and an unsigned reading would
    // give 4294967295.
    EXPECT_EQ(select.getInt(14), -1);
}

TEST(LeaderProtocol, ReaderCountsBadFieldsAsMissing)
{
    // A row with present false expects 0, because action() has no output argument and reports an
    // unusable field as 0. The out-of-range rows sit right at the limits: 0x80000000 is
    // 2147483648, one more than INT32_MAX, and a plain cast would turn it into a negative number.
    // INT32_MIN is widened to 64 bits before 1 is subtracted, since the subtraction would overflow
    // in 32 bits.
    struct Case {
        const char* name;
        VLValue value;
        bool present;
        int32_t expected;
    } cases[] = {
        {"signed in range", VLValue(int32_t(-1)), true, -1},
        {"unsigned in range", VLValue(uint32_t(7)), true, 7},
        {"largest signed", VLValue(int64_t(INT32_MAX)), true, INT32_MAX},
        {"smallest signed", VLValue(int64_t(INT32_MIN)), true, INT32_MIN},
        {"past 32 bits", VLValue(int64_t(1) << 32), false, 0},
        {"below 32 bits", VLValue(int64_t(INT32_MIN) - 1), false, 0},
        {"unsigned past signed range", VLValue(uint32_t(0x80000000u)), false, 0},
        {"text with digits", VLValue("3"), false, 0},
        {"double", VLValue(3.0), false, 0},
        {"bytes", VLValue(vell::VLBytes{1, 2}), false, 0},
        {"empty", VLValue(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLMsg message(kLeaderMessageId);
        // The same value goes into all three integer fields, so each row tests songIndex(),
        // value() and action() against one expectation.
        message.add(kFieldAction, c.value).add(kFieldSongIndex, c.value).add(kFieldValue, c.value);
        const LeaderMessageReader reader(message);
        // 12345 appears in no row, so finding it afterwards shows that the reader did not write to
        // the output.
        int32_t index = 12345, value = 12345;
        EXPECT_EQ(reader.songIndex(index), c.present);
        EXPECT_EQ(reader.value(value), c.present);
        // The id is right in every row, so the result depends on the action field alone.
        EXPECT_EQ(reader.isLeaderMessage(), c.present);
        EXPECT_EQ(index, c.present ? c.expected : 12345) << "a missing field leaves the output alone";
        EXPECT_EQ(reader.action(), c.expected);
    }
}

TEST(LeaderProtocol, ReaderNeedsTheIdAndAnAction)
{
    VLMsg noAction(kLeaderMessageId);
    noAction.add(kFieldValue, 3);
    EXPECT_FALSE(LeaderMessageReader(noAction).isLeaderMessage());
    EXPECT_EQ(LeaderMessageReader(noAction).action(), 0);

    VLMsg otherId = buildActionOnly(ACTION_HEARTBEAT);
    // One past the expected 2304, with a valid action: the id alone must rule the message out.
    otherId.setId(2305);
    EXPECT_FALSE(LeaderMessageReader(otherId).isLeaderMessage());

    // The first field of a number counts, as followers look fields up.
    VLMsg twice(kLeaderMessageId);
    // The readable 3 comes second. The reader must stop at the first action field, which holds
    // text, and not search on for a usable one.
    twice.add(kFieldAction, "one").add(kFieldAction, 3);
    EXPECT_FALSE(LeaderMessageReader(twice).isLeaderMessage());
}

TEST(LeaderProtocol, ReaderRefusesTextAndBytesOverTheirCaps)
{
    // Each 'a' is one byte in UTF-8, so here the character count equals the byte count and the cap
    // can be hit exactly.
    const VLString atCap(std::u16string(kMaxSongTextBytes, u'a'));
    const VLString overCap(std::u16string(kMaxSongTextBytes + 1, u'a'));
    // Two UTF-8 bytes per character: a third of the cap in characters is still under it,
    // two thirds are over it.
    const VLString wideUnder(std::u16string(kMaxSongTextBytes / 3, u'\u00e9'));
    // Has fewer characters than the cap but about four thirds of it in bytes, so a check that
    // counted characters would let it through.
    const VLString wideOver(std::u16string(kMaxSongTextBytes * 2 / 3, u'\u00e9'));
    struct Case {
        const char* name;
        VLValue text;
        bool accepted;
    } textCases[] = {
        {"at the cap", VLValue(atCap), true},
        {"one byte over", VLValue(overCap), false},
        {"wide characters under", VLValue(wideUnder), true},
        {"wide characters over", VLValue(wideOver), false},
        {"bytes in place of text", VLValue(vell::VLBytes{'<', 's'}), false},
        {"integer in place of text", VLValue(5), false},
    };
    for (const Case& c : textCases) {
        SCOPED_TRACE(c.name);
        VLMsg message(kLeaderMessageId);
        message.add(kFieldAction, 1).add(kFieldSongText, c.text);
        EXPECT_EQ(LeaderMessageReader(message).songText() != nullptr, c.accepted);
    }
    VLMsg file(kLeaderMessageId);
    file.add(kFieldAction, 1).add(kFieldSongFileData, vell::VLBytes(kMaxSongFileBytes, 0x20));
    EXPECT_NE(LeaderMessageReader(file).songFileData(), nullptr);
    VLMsg bigFile(kLeaderMessageId);
    bigFile.add(kFieldAction, 1).add(kFieldSongFileData, vell::VLBytes(kMaxSongFileBytes + 1, 0x20));
    EXPECT_EQ(LeaderMessageReader(bigFile).songFileData(), nullptr);
    // A message at the caps still fits a frame.
    EXPECT_FALSE(vell::VLMsgCodec::encode(file).empty());
    std::vector<uint8_t> frame;
    // The encoder gets the frame cap as its limit, so raising the file cap without leaving room in
    // the frame for the header and the other fields fails here.
    EXPECT_EQ(vell::VLMsgCodec::encode(file, frame, kMaxFrameBytes), VL_STATUS_SUCCESS);
}

TEST(LeaderProtocol, ConnectionStringHasThreeParts)
{
    EXPECT_EQ(leaderConnectionString("stage-pc", 10700), VLString("tcp:stage-pc:10700"));
}

TEST(FollowerAccess, AllowListTable)
{
    // Stands for this host's own address in every row; a peer equal to it is admitted even when
    // the list does not name it.
    const vell::VLIPAddress lanLocal("192.168.1.5");
    struct Case {
        const char* setting;
        const char* peer;
        bool allowed;
    } cases[] = {
        {"", "192.168.1.77", true},
        {"", "10.9.9.9", true},
        {"192.168.1.77", "192.168.1.77", true},
        {"192.168.1.77", "192.168.1.78", false},
        {"10.0.4.0/24", "10.0.4.200", true},
        {"10.0.4.0/24", "10.0.5.1", false},
        {"10.0.4.0/24; 192.168.1.77", "192.168.1.77", true},
        {"0.0.0.0/0", "172.16.0.1", true},
        {"192.168.1.77", "127.0.0.1", true},      // loopback always
        {"192.168.1.77", "192.168.1.5", true},    // this host's own address
        {"192.168.1.77, bogus", "192.168.1.77", false}, // a broken list: local host only
        {"10.0.4.0/33", "10.0.4.1", false},
        {"10.0.4.0/", "10.0.4.1", false},
        {"10.0.4.0/24x", "10.0.4.1", false},
        {"10.0.4.0/24, bogus", "127.0.0.1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " / " + c.peer);
        const FollowerAccess access = FollowerAccess::fromSetting(VLString(c.setting));
        EXPECT_EQ(access.isAllowed(vell::VLIPAddress(VLString(c.peer)), lanLocal), c.allowed);
    }
    EXPECT_FALSE(FollowerAccess::fromSetting(VLString("1.2.3.4 nonsense")).valid());
    EXPECT_EQ(FollowerAccess::fromSetting(VLString(" 1.2.3.4,\t5.6.7.0/8 ")).ranges().size(), 2u);
}

} // namespace

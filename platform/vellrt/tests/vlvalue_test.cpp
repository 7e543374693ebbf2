// VLValue conversions and VLMsg field access.
#include <vellrt/vlmsg.h>

#include <vellrt/vlexception.h>

#include <gtest/gtest.h>

#include "tempfolder.h"
#include "vlstring_print.h"

#include <cmath>
#include <limits>

using namespace vell;

TEST(VLValue, KeepsItsType)
{
    EXPECT_EQ(VLValue().type(), VLValue::Type::Empty);
    EXPECT_EQ(VLValue(1).type(), VLValue::Type::Int);
    EXPECT_EQ(VLValue(int64_t{1}).type(), VLValue::Type::Int);
    EXPECT_EQ(VLValue(true).type(), VLValue::Type::Int);
    EXPECT_EQ(VLValue(1u).type(), VLValue::Type::UInt);
    EXPECT_EQ(VLValue(uint64_t{1}).type(), VLValue::Type::UInt);
    EXPECT_EQ(VLValue(1.0).type(), VLValue::Type::Double);
    EXPECT_EQ(VLValue("t").type(), VLValue::Type::String);
    EXPECT_EQ(VLValue(VLBytes{1}).type(), VLValue::Type::Bytes);
    EXPECT_EQ(VLValue(VLMsg(3)).type(), VLValue::Type::Message);
    EXPECT_NE(VLValue(1), VLValue(1u));
    EXPECT_NE(VLValue(1), VLValue("1"));
}

TEST(VLValue, ConvertsIntegers)
{
    struct Case {
        VLValue value;
        int64_t asInt64;
        uint64_t asUInt64;
        int32_t asInt;
        uint32_t asUInt;
    };
    const Case cases[] = {
        {VLValue(-1), -1, UINT64_MAX, -1, 0xFFFFFFFFu},
        // A 32-bit status keeps its bits whichever way it was written.
        {VLValue(static_cast<int32_t>(0xC1001011u)), static_cast<int32_t>(0xC1001011u),
         static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(0xC1001011u))),
         static_cast<int32_t>(0xC1001011u), 0xC1001011u},
        {VLValue(0xC1001011u), 0xC1001011, 0xC1001011u, static_cast<int32_t>(0xC1001011u), 0xC1001011u},
        // Beyond 32 bits the narrow reads saturate.
        {VLValue(int64_t{1} << 40), int64_t{1} << 40, uint64_t{1} << 40, INT32_MAX, UINT32_MAX},
        {VLValue(-(int64_t{1} << 40)), -(int64_t{1} << 40), static_cast<uint64_t>(-(int64_t{1} << 40)), INT32_MIN, 0},
        {VLValue(UINT64_MAX), -1, UINT64_MAX, INT32_MAX, UINT32_MAX},
        {VLValue(2.9), 2, 2, 2, 2},
        {VLValue(-2.9), -2, 0, -2, 0},
        {VLValue(1e300), INT64_MAX, UINT64_MAX, INT32_MAX, UINT32_MAX},
        {VLValue(std::nan("")), 0, 0, 0, 0},
        {VLValue(" 42 "), 42, 42, 42, 42},
        {VLValue("-5"), -5, static_cast<uint64_t>(-5), -5, static_cast<uint32_t>(-5)},
        {VLValue("4294967295"), 4294967295, 4294967295u, -1, 0xFFFFFFFFu},
        {VLValue("many"), 0, 0, 0, 0},
        {VLValue(VLBytes{1, 2}), 0, 0, 0, 0},
        {VLValue(), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toUtf8() + " (" + VLValue::typeName(c.value.type()) + ")");
        EXPECT_EQ(c.value.toInt64(), c.asInt64);
        EXPECT_EQ(c.value.toUInt64(), c.asUInt64);
        EXPECT_EQ(c.value.toInt(), c.asInt);
        EXPECT_EQ(c.value.toUInt(), c.asUInt);
    }
}

TEST(VLValue, ConvertsToTextBytesDoubleAndBool)
{
    EXPECT_EQ(VLValue(-12).toString(), VLString("-12"));
    EXPECT_EQ(VLValue(UINT64_MAX).toString(), VLString("18446744073709551615"));
    EXPECT_EQ(VLValue(0.1).toString(), VLString("0.1"));
    EXPECT_EQ(VLValue(VLBytes{'h', 'i'}).toString(), VLString("hi"));
    EXPECT_EQ(VLValue(VLMsg(1)).toString(), VLString());
    EXPECT_EQ(VLValue(u"\u00E9").toBytes(), (VLBytes{0xC3, 0xA9}));
    EXPECT_TRUE(VLValue(7).toBytes().empty());
    EXPECT_DOUBLE_EQ(VLValue("2.5").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(VLValue(UINT64_MAX).toDouble(), 18446744073709551615.0);

    const std::pair<VLValue, bool> bools[] = {
        {VLValue(0), false}, {VLValue(2), true}, {VLValue(0u), false}, {VLValue(0.5), true},
        {VLValue("TRUE"), true}, {VLValue("yes"), true}, {VLValue("1"), true}, {VLValue("0"), false},
        {VLValue("false"), false}, {VLValue(""), false}, {VLValue(VLBytes{1}), false},
    };
    for (const auto& [value, expected] : bools)
        EXPECT_EQ(value.toBool(), expected) << value.toString().toUtf8();
}

TEST(VLValue, WritesItsDataToAFile)
{
    ScopedTempFolder temp("vlvalue");
    ASSERT_TRUE(temp.made());
    VLString song = temp.path("received.tmp");
    ASSERT_EQ(VLValue(VLBytes{'<', 's', 0, 0xFF}).writeDataToFile(song), VL_STATUS_SUCCESS);
    EXPECT_EQ(readFileBytes(song), std::string("<s\0\xFF", 4));
    ASSERT_EQ(VLValue(u"\u00E9").writeDataToFile(song), VL_STATUS_SUCCESS);
    EXPECT_EQ(readFileBytes(song), "\xC3\xA9");
    EXPECT_NE(VLValue("x").writeDataToFile(temp.path("missing/received.tmp")), VL_STATUS_SUCCESS);
}

TEST(VLValue, CopiesNestedMessagesDeeply)
{
    VLMsg inner(9);
    inner.add(1, "a");
    VLValue original(inner);
    VLValue copy = original;
    copy.message()->add(2, "b");
    EXPECT_EQ(original.message()->getFieldCount(), 1);
    EXPECT_EQ(copy.message()->getFieldCount(), 2);
    copy = original;
    EXPECT_EQ(copy, original);
    copy = copy; // self-assignment keeps the content
    EXPECT_EQ(copy.message()->getString(1), VLString("a"));
    static_assert(std::is_nothrow_move_constructible_v<VLValue>);
}

TEST(VLMsg, FindsAndReadsFields)
{
    VLMsg m(VLMsg::replyId(0x104));
    m.add(1, 0).add(57, 42).add(57, 43).add(9, "user");
    EXPECT_TRUE(m.isReply());
    EXPECT_TRUE(m.isReplyTo(0x104));
    EXPECT_FALSE(m.isReplyTo(0x105));
    EXPECT_EQ(m.command(), 0x104u);
    EXPECT_EQ(VLMsg::requestId(0x10B), 0x2000010Bu);
    EXPECT_EQ(VLMsg::notificationId(0x301), 0x30000301u);
    EXPECT_TRUE(VLMsg(0x30000007).isNotification());
    EXPECT_TRUE(VLMsg(0x20000007).isRequest());

    EXPECT_EQ(m.getFieldCount(), 4);
    EXPECT_EQ(m.findField(57), 1);
    EXPECT_EQ(m.findField(57, 2), 2);
    EXPECT_EQ(m.findField(58), -1);
    EXPECT_EQ(m.findValue(58), nullptr);
    EXPECT_EQ(m.getInt(57), 42);
    EXPECT_EQ(m.getInt(58, -1), -1);
    EXPECT_EQ(m.getString(9), VLString("user"));
    EXPECT_EQ(m.getField(3).number, 9u);
    EXPECT_THROW(m.getField(4), VLIndexOutOfBoundsException);
    EXPECT_THROW(m.getField(-1), VLIndexOutOfBoundsException);

    m.set(57, 7);
    EXPECT_EQ(m.getInt(57), 7);
    m.set(60, 1);
    EXPECT_EQ(m.getFieldCount(), 5);
    EXPECT_EQ(m.removeFields(57), 2);
    m.removeField(0);
    EXPECT_EQ(m.getField(0).number, 9u);
    EXPECT_THROW(m.removeField(5), VLIndexOutOfBoundsException);
}

TEST(VLMsg, CopiesAreIndependent)
{
    VLMsg a(1);
    a.add(1, "x");
    VLMsg b = a;
    b.add(2, "y");
    b.setId(2);
    EXPECT_EQ(a.getFieldCount(), 1);
    EXPECT_EQ(a.id(), 1u);
    VLMsg c = std::move(b);
    EXPECT_EQ(c.getFieldCount(), 2);
    static_assert(std::is_nothrow_move_constructible_v<VLMsg>);
    static_assert(std::is_nothrow_move_assignable_v<VLMsg>);
}

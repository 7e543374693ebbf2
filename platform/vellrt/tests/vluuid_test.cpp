// VLUUID: text and binary forms, generation.
#include <vellrt/vluuid.h>

#include <gtest/gtest.h>

#include "vlstring_print.h"

#include <set>
#include <string_view>

using namespace vell;

TEST(VLUUID, ParsesAndFormats)
{
    VLUUID uuid;
    ASSERT_TRUE(VLUUID::parse("83669e7c-50fd-490d-8226-0a23d7f526f1", uuid));
    EXPECT_EQ(uuid.toString(), VLString("83669e7c-50fd-490d-8226-0a23d7f526f1"));
    EXPECT_EQ(uuid.bytes()[0], 0x83);
    EXPECT_EQ(uuid.bytes()[15], 0xF1);
    EXPECT_EQ(uuid.version(), 4);
    EXPECT_EQ(VLUUID::fromString("{FF2541B7-A8E2-4D28-9BA1-D109449E6D60}").toString(),
              VLString("ff2541b7-a8e2-4d28-9ba1-d109449e6d60"));

    const char* bad[] = {
        "", "83669e7c-50fd-490d-8226-0a23d7f526f",  "83669e7c-50fd-490d-8226-0a23d7f526f10",
        "83669e7c50fd-490d-8226-0a23d7f526f1-", "83669e7g-50fd-490d-8226-0a23d7f526f1",
        "{83669e7c-50fd-490d-8226-0a23d7f526f1", "83669e7c-50fd-490d-8226-0a23d7f526f\xC3\xA9",
    };
    for (const char* text : bad) {
        VLUUID out = uuid;
        EXPECT_FALSE(VLUUID::parse(text, out)) << text;
        EXPECT_EQ(out, uuid) << text;
    }
    EXPECT_TRUE(VLUUID::fromString("nonsense").isNil());
}

TEST(VLUUID, BinaryFormFollowsTheText)
{
    VLUUID uuid = VLUUID::fromString("00112233-4455-6677-8899-aabbccddeeff");
    VLBytes bytes = uuid.toBytes();
    ASSERT_EQ(bytes.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], static_cast<uint8_t>(i * 0x11));
    EXPECT_EQ(VLUUID::fromValue(VLValue(bytes)), uuid);
    EXPECT_TRUE(VLUUID::fromValue(VLValue(VLBytes(15, 1))).isNil());
    EXPECT_TRUE(VLUUID::fromValue(VLValue("00112233-4455-6677-8899-aabbccddeeff")).isNil());
}

TEST(VLUUID, GeneratesDistinctVersion4Ids)
{
    std::set<VLUUID> seen;
    for (int i = 0; i < 100; ++i) {
        VLUUID uuid = VLUUID::generate();
        EXPECT_EQ(uuid.version(), 4);
        EXPECT_EQ(uuid.bytes()[8] & 0xC0, 0x80);
        seen.insert(uuid);
        EXPECT_EQ(VLUUID::fromString(uuid.toString()), uuid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

// A content's UUID is stored with what it names (an imported song keeps it to be known again),
// so its value is frozen: the SHA-256 of scheme and content, cut to 16 bytes, as version 8.
TEST(VLUUID, AContentsUuidIsItsFrozenDigest)
{
    const std::string_view song = "Amazing grace\n";
    const VLUUID uuid = VLUUID::fromContent("Imported song file/", song.data(), song.size());
    EXPECT_EQ(uuid.toString(), VLString("3749c069-80b8-8d26-9c75-c9405e0da6cf"));
    EXPECT_EQ(uuid.version(), 8);
    EXPECT_EQ(VLUUID::fromContent("Imported song file/", song.data(), song.size()), uuid);
    EXPECT_NE(VLUUID::fromContent("Another scheme/", song.data(), song.size()), uuid);
}

// Identity records: version patterns and the message form with several records in one message.
#include <Hearth/appinfo.h>

#include <gtest/gtest.h>

using util::VLAppInfo;
using vell::VLMsg;
using vell::VLString;

TEST(VLAppInfo, SaveAndLoadKeepEveryFieldIncludingTheName)
{
    const VLAppInfo original(7, 99, "Lyrana Presenter", 1, 0, 38, 151);
    VLMsg message(0x20000100);
    original.saveToMsg(message);
    // One field for each constructor argument, numbered from 129 to 135 without a gap.
    ASSERT_EQ(message.getFieldCount(), 7);
    EXPECT_EQ(message.getField(0).number, 129u);
    EXPECT_EQ(message.getField(6).number, 135u);

    VLAppInfo loaded(1, 2, "old", 3, 4, 5, 6);
    // loadFromMsg keeps the value of a field that the message lacks, so a record used again must
    // be cleared first.
    loaded.clear();
    EXPECT_EQ(loaded, VLAppInfo());
    loaded.loadFromMsg(message);
    EXPECT_EQ(loaded, original);
}

TEST(VLAppInfo, ReadsConsecutiveRecordsAndSkipsForeignFields)
{
    VLMsg message(1);
    message.add(1, 0);  // a reply's status before the records
    VLAppInfo(1, 10, "first", 1, 2, 3, 4).saveToMsg(message);
    message.add(200, "in between");
    VLAppInfo(2, 20, "second", 5, 6, 7, 8).saveToMsg(message);

    int index = 0;
    VLAppInfo first;
    // The index is moved on by the load. Field 0 is the status, 1 to 7 the first record and 8 the
    // foreign text, so it stops at 9, where the next record begins. The second load ends at 16,
    // the field count.
    first.loadFromMsg(message, index);
    EXPECT_EQ(first, VLAppInfo(1, 10, "first", 1, 2, 3, 4));
    ASSERT_LT(index, message.getFieldCount());
    EXPECT_EQ(message.getField(index).number, 129u);

    VLAppInfo second;
    second.loadFromMsg(message, index);
    EXPECT_EQ(second, VLAppInfo(2, 20, "second", 5, 6, 7, 8));
    EXPECT_EQ(index, message.getFieldCount());
}

TEST(VLAppInfo, MissingFieldsKeepTheirValuesAndNumbersConvert)
{
    VLMsg message(1);
    message.add(129, "42");          // a number sent as text
    message.add(132, int32_t(-1));   // a signed value keeps its 32 bits
    // The message holds just the id and the major version, so the key 5, the name and the 9s must
    // survive, while major goes from 0 to 0xFFFFFFFF.
    VLAppInfo info(0, 5, "kept", 0, 9, 9, 9);
    info.loadFromMsg(message);
    EXPECT_EQ(info.id(), 42u);
    EXPECT_EQ(info.key(), 5u);
    EXPECT_EQ(info.name(), VLString("kept"));
    EXPECT_EQ(info.majorVersion(), 0xFFFFFFFFu);
    EXPECT_EQ(info.build(), 9u);
}

TEST(VLAppInfo, VersionReplacesEveryPlaceholder)
{
    const VLAppInfo info(0, 0, "Tessel", 1, 0, 7, 133);
    // A placeholder is replaced wherever it occurs, even twice, and other text passes through
    // unchanged.
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"%m.%n.%r.%b", "1.0.7.133"},
        {"%t v%m.%n.%r", "Tessel v1.0.7"},
        {"%t and %t", "Tessel and Tessel"},
        {"no placeholders", "no placeholders"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(info.version(c.pattern), VLString(c.expected)) << c.pattern;
}

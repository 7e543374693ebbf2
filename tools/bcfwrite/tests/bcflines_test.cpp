// name=value lines to configuration entries, and the tool writing a file readers accept.
#include <bcfwrite/bcflines.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace vell;

TEST(BcfLines, TypesValuesByLookOrByForcedType)
{
    VLConfigFile file;
    std::string error;
    ASSERT_TRUE(bcfwrite::parseLines("# product values\n"
                                     "PRODUCT_COMPANY = Orvanta Media\n"
                                     "\n"
                                     "PRODUCT_MAJOR_VERSION=2\n"
                                     "RATIO=1.5\n"
                                     "PRODUCT_TITLE=\"  Padded  \"\n"
                                     "CODE:string=0042\n"
                                     "BIG:uint=18446744073709551615\n",
                                     file, error))
        << error;
    // Eight lines give six entries, since the comment and the blank line add none. The assertion
    // stops the test here on a wrong count, before the find results below are dereferenced.
    ASSERT_EQ(file.count(), 6);
    EXPECT_EQ(file.find("PRODUCT_COMPANY")->toString(), VLString("Orvanta Media"));
    EXPECT_EQ(file.find("PRODUCT_MAJOR_VERSION")->type(), VLValue::Type::Int);
    EXPECT_EQ(file.find("PRODUCT_MAJOR_VERSION")->toInt(), 2);
    EXPECT_DOUBLE_EQ(file.find("RATIO")->toDouble(), 1.5);
    // The quotes keep the two spaces at each end, while the unquoted spaces around the equals sign
    // of PRODUCT_COMPANY are dropped.
    EXPECT_EQ(file.find("PRODUCT_TITLE")->toString(), VLString("  Padded  "));
    EXPECT_EQ(file.find("CODE")->type(), VLValue::Type::String);
    // This is 2^64 - 1, the largest unsigned 64-bit value, which no signed 64-bit integer can
    // hold.
    EXPECT_EQ(file.find("BIG")->toUInt64(), 18446744073709551615ull);
}

TEST(BcfLines, BadLineNamesItsNumberAndChangesNothing)
{
    struct Case {
        const char* text;
        const char* expectedStart;
    } cases[] = {
        {"A=1\nno equals sign\n", "line 2"},
        {"=value\n", "line 1"},
        {"A:int=twelve\n", "line 1"},
        {"A:colour=red\n", "line 1"},
    };
    for (const auto& c : cases)
    {
        VLConfigFile file;
        file.append("KEPT", VLValue(1));
        std::string error;
        EXPECT_FALSE(bcfwrite::parseLines(c.text, file, error)) << c.text;
        // Searching backwards from position 0 can match only at the start, so 0 means that error
        // begins with the expected text.
        EXPECT_EQ(error.rfind(c.expectedStart, 0), 0u) << error;
        EXPECT_EQ(file.count(), 1) << c.text;
    }
}

TEST(BcfWriteTool, WritesAFileTheReaderLoads)
{
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char folder[] = "/tmp/bcfwrite-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    VLString input = VLString(folder) + VLString("/values.txt");
    VLString output = VLString(folder) + VLString("/product.bcf");
    std::string lines = "PRODUCT_COMPANY=Orvanta\nPRODUCT_BUILD=133\n";
    ASSERT_EQ(VLFile::writeAtomically(input, lines.data(), lines.size()), VL_STATUS_SUCCESS);

    // Starts at a value other than 0, so the check below passes only if run stored the tool's
    // success status.
    int exitCode = -1;
    ASSERT_EQ(VLProcess::run(VLString(SUITE_BIN_DIR) + VLString("/bcfwrite"), {output, input},
                             30000, exitCode),
              VL_STATUS_SUCCESS);
    EXPECT_EQ(exitCode, 0);
    VLConfigFile file;
    ASSERT_EQ(file.load(output), VL_STATUS_SUCCESS);
    EXPECT_EQ(file.find("PRODUCT_COMPANY")->toString(), VLString("Orvanta"));
    EXPECT_EQ(file.find("PRODUCT_BUILD")->toInt(), 133);
    VLFolder::remove(folder, true);
}

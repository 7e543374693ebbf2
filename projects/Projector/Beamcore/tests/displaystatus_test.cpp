// The display status: its 69-field message form both ways, region edge cases, fields of
// other types, set, setFontInfo and the dump.
#include <Beamcore/displaystatus.h>

#include <vellrt/vlmsg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

using vell::VLMsg;
using vell::VLString;

namespace {

// A status in which every member differs from a cleared one and from the others.
DisplayStatus sampleStatus()
{
    DisplayStatus status;
    status.type(7);
    status.name(VLString("Main hall"));
    status.text(VLString("Amazing grace\nhow sweet"));
    status.size(1920, 1080);
    status.flags(DS_BLACK | DS_FROZEN | 0x5);
    status.setDisplayTransition(DisplayTransition(TRANSITION_FADE, 750));
    status.colorPageBackground(0x102030);
    status.setMediaState(2, 55, VLString("03:10"), VLString("00:42"));
    for (int r = 0; r < REGION_COUNT; ++r) {
        DisplayFont font;
        font.name(VLString::format("Face %d", r));
        font.size(20.5 + r);
        font.style(0x1010u + uint32_t(r));
        font.outlineWidth(2 + r);
        font.shadowXOffset(3 + r);
        font.shadowYOffset(-4 - r);
        font.colorText(0x010101u * uint32_t(r + 1));
        font.colorBackground(r == 2 ? beamcore::kColorNone : 0x0A0B0Cu + uint32_t(r));
        font.colorShadow(0x111111u + uint32_t(r));
        font.colorOutline(0x222222u + uint32_t(r));
        status.setDisplayFont(r, font);
        status.currentSize(r, 30.0 + r);
        status.minimumSize(r, 8.0 + r);
    }
    return status;
}

void expectSameContent(const DisplayStatus& a, const DisplayStatus& b)
{
    EXPECT_EQ(a.name(), b.name());
    EXPECT_EQ(a.text(), b.text());
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(a.flags(), b.flags());
    EXPECT_EQ(a.colorPageBackground(), b.colorPageBackground());
    DisplayTransition ta, tb;
    a.getDisplayTransition(ta);
    b.getDisplayTransition(tb);
    EXPECT_EQ(ta, tb);
    for (int r = 0; r < REGION_COUNT; ++r) {
        EXPECT_EQ(a.displayFont(r), b.displayFont(r)) << "region " << r;
        EXPECT_EQ(a.currentSize(r), b.currentSize(r));
        EXPECT_EQ(a.minimumSize(r), b.minimumSize(r));
    }
    EXPECT_EQ(a.getMediaPlayState(), b.getMediaPlayState());
    EXPECT_EQ(a.getMediaVolume(), b.getMediaVolume());
    EXPECT_EQ(a.getMediaDuration(), b.getMediaDuration());
    EXPECT_EQ(a.getMediaPosition(), b.getMediaPosition());
}

} // namespace

TEST(DisplayStatusTest, MessageFormHasItsFieldsInOrderAndRoundTrips)
{
    const DisplayStatus status = sampleStatus();
    VLMsg msg;
    msg.add(1, int32_t(0)); // a reply's own field before the form is skipped
    status.writeToMsg(msg);
    ASSERT_EQ(msg.getFieldCount(), 1 + DisplayStatus::kMessageFieldCount);
    const uint32_t head[] = {17, 87, 20, 37, 38, 36, 39, 40, 168, 173, 174, 164, 175};
    const uint32_t block[] = {163, 165, 26, 17, 24, 41, 28, 29, 30, 31, 34, 166, 167, 169};
    int i = 1;
    for (uint32_t number : head)
        EXPECT_EQ(msg.getField(i++).number, number);
    for (int r = 0; r < REGION_COUNT; ++r) {
        for (uint32_t number : block)
            EXPECT_EQ(msg.getField(i++).number, number) << "region " << r;
    }
    EXPECT_EQ(msg.getField(14).value.type(), vell::VLValue::Type::Int);   // 163
    EXPECT_EQ(msg.getField(15).value.type(), vell::VLValue::Type::Double); // 165

    DisplayStatus back;
    back.readFromMsg(msg);
    expectSameContent(back, status);
}

TEST(DisplayStatusTest, RegionNumbersOutsideTheFourSelectRegionZero)
{
    for (int32_t region : {7, -1, 4, INT32_MIN}) {
        DisplayStatus status;
        VLMsg msg;
        msg.add(163, int32_t(2)).add(24, VLString("Footer face"));
        msg.add(163, region).add(24, VLString("Body face")).add(165, 12.0);
        status.updateFromMsg(msg);
        EXPECT_EQ(status.displayFont(REGION_BODY).name().toUtf8(), "Body face") << region;
        EXPECT_EQ(status.currentSize(REGION_BODY), 12.0);
        EXPECT_EQ(status.displayFont(REGION_FOOTER).name().toUtf8(), "Footer face");
    }
}

TEST(DisplayStatusTest, AccessorsIgnoreRegionsOutsideTheFour)
{
    DisplayStatus status = sampleStatus();
    const DisplayStatus before = status;
    for (int region : {-1, 4, 1000}) {
        status.colorText(region, 0x123456);
        status.colorBackground(region, 0x123456);
        status.setDisplayFont(region, DisplayFont());
        status.setFontInfo(region, VLString("X"), 0xFF00, 0, 99.0);
        status.currentSize(region, 1.0);
        status.minimumSize(region, 1.0);
        DisplayFont font;
        EXPECT_FALSE(status.getDisplayFont(region, font));
        EXPECT_EQ(font, DisplayFont());
        EXPECT_EQ(status.colorText(region), 0u);
        EXPECT_EQ(status.currentSize(region), 0.0);
    }
    expectSameContent(status, before);
}

TEST(DisplayStatusTest, NumbersConvertFromAnyTypeAndTheLastFieldWins)
{
    DisplayStatus status;
    VLMsg msg;
    msg.add(37, 640.0)                 // double into an integer
        .add(38, uint32_t(480))        // unsigned into an integer
        .add(36, int32_t(-1))          // signed into unsigned flags
        .add(41, int32_t(36))          // integer into a double
        .add(87, int32_t(5))           // a number as the name
        .add(168, VLString("255"))     // text holding a number
        .add(28, VLString("not a number"))
        .add(173, int32_t(10))
        .add(173, int32_t(80));        // last wins
    status.updateFromMsg(msg);
    EXPECT_EQ(status.size(), (DisplaySize{640, 480}));
    EXPECT_EQ(status.flags(), 0xFFFFFFFFu);
    EXPECT_EQ(status.displayFont(0).size(), 36.0);
    EXPECT_EQ(status.name().toUtf8(), "5");
    EXPECT_EQ(status.colorPageBackground(), 255u);
    EXPECT_EQ(status.colorText(0), 0u);
    EXPECT_EQ(status.getMediaVolume(), 80);
}

TEST(DisplayStatusTest, UpdateTouchesOnlyTheFieldsPresentAndReadKeepsMedia)
{
    DisplayStatus status = sampleStatus();
    DisplayStatus expected = status;
    VLMsg msg;
    msg.add(168, uint32_t(0xABCDEF));
    status.updateFromMsg(msg);
    expected.colorPageBackground(0xABCDEF);
    expectSameContent(status, expected);

    status.readFromMsg(VLMsg());
    EXPECT_TRUE(status.name().isEmpty());
    EXPECT_EQ(status.displayFont(1).size(), 0.0);
    EXPECT_EQ(status.getMediaVolume(), 55);
    EXPECT_EQ(status.getMediaDuration().toUtf8(), "03:10");
}

TEST(DisplayStatusTest, SetKeepsIdentityWhenAskedAndNeverCopiesMedia)
{
    DisplayStatus own;
    own.name(VLString("Own"));
    own.text(VLString("own text"));
    own.size(800, 600);
    const DisplayStatus other = sampleStatus();
    own.set(other, true);
    EXPECT_EQ(own.name().toUtf8(), "Own");
    EXPECT_EQ(own.size(), (DisplaySize{800, 600}));
    EXPECT_TRUE(own.isFlagSet(DS_BLACK));
    EXPECT_EQ(own.displayFont(3), other.displayFont(3));
    EXPECT_EQ(own.getMediaVolume(), 0);
    own.set(other, false);
    EXPECT_EQ(own.name(), other.name());
    EXPECT_EQ(own.type(), 7);
}

TEST(DisplayStatusTest, SetFontInfoReplacesOnlyTheStyleByte)
{
    DisplayStatus status;
    DisplayFont header;
    header.style(0x4012);
    status.setDisplayFont(REGION_HEADER, header);
    status.setFontInfo(REGION_HEADER, VLString("Liberation Serif"), 0x1000, 0.0, 32.0);
    const DisplayFont& font = status.displayFont(REGION_HEADER);
    EXPECT_EQ(font.name().toUtf8(), "Liberation Serif");
    EXPECT_EQ(font.size(), 32.0);
    EXPECT_EQ(font.style(), 0x1012u);
}

TEST(DisplayStatusTest, DumpPrintsTheDocumentedLines)
{
    const DisplayStatus status = sampleStatus();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    status.dump(out);
    std::rewind(out);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out))
        text += buffer;
    std::fclose(out);
    for (const char* line : {"             Name: Main hall\n", "             Type: 7\n", "             Size: 1920 x 1080\n",
                             "            Flags: 00030005\n", "       Transition: 1 (750 ms)\n",
                             " Background Color: #302010\n", "           Region: Footer\n",
                             "               Font: Face 2 in 22.5pt (current 32pt)\n",
                             "   Background Color: none\n", "    Shadow Y Offset: -7\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8 + 4 * 9); // seven head lines plus the text's own line break
}

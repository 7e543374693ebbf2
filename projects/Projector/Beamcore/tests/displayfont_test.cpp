// Display fonts, transitions and regions: golden XML text, round trips, case-insensitive
// reading where the last child wins, colours ("none" included) and the alignment bits.
#include <Beamcore/displayfont.h>
#include <Beamcore/displayregion.h>
#include <Beamcore/displaytransition.h>

#include <Markloom/xmlfile.h>

#include <gtest/gtest.h>

#include <limits>

using vell::VLString;

namespace {

// Parses text and gives its first element named name (the document owns it).
const xml::XmlNode& element(xml::XmlFile& doc, const char* text, const char* name)
{
    EXPECT_EQ(doc.loadFromString(VLString(text), false), VL_STATUS_SUCCESS) << text;
    const xml::XmlNode* node = doc.findNode(VLString(name));
    EXPECT_NE(node, nullptr);
    // Static because a reference to it is returned. EXPECT_NE records a failure but does not stop
    // the function, so a missing node still needs something valid to refer to.
    static const xml::XmlNode empty;
    return node ? *node : empty;
}

DisplayFont roundTrip(const DisplayFont& font)
{
    xml::XmlFile doc;
    DisplayFont back;
    // Reading keeps members the text lacks, so starting from a default font could hide a member
    // that was never written. A cleared font differs from the default, which makes such a gap
    // easier to see.
    back.clear();
    back.loadFromNode(element(doc, font.toXmlString().toUtf8().c_str(), "displayfont"));
    return back;
}

} // namespace

TEST(DisplayFontTest, DefaultFontWritesGoldenText)
{
    EXPECT_EQ(DisplayFont().toXmlString().toUtf8(),
              "<displayfont><name>Arial</name><size>10</size><style>0</style><outlineWidth>1</outlineWidth>"
              "<shadowXOffset>1</shadowXOffset><shadowYOffset>1</shadowYOffset><colorText>#000000</colorText>"
              "<colorBackground>#ffffff</colorBackground><colorShadow>#646464</colorShadow>"
              "<colorOutline>#000000</colorOutline></displayfont>");
}

TEST(DisplayFontTest, EveryMemberSurvivesTheRoundTrip)
{
    DisplayFont font;
    font.name(VLString("Tom & Jerry <Sans>"));
    font.size(24.5);
    // Gives 0x8000D0F2, which also shows that the top bit survives being written as text and read
    // back.
    font.style(0xD0F2u | 0x80000000u); // named bits, unnamed bits and the top bit
    font.outlineWidth(3);
    font.shadowXOffset(-2);
    font.shadowYOffset(5);
    // Colours hold red in the low byte, so this is pure red and would be written as "#ff0000".
    font.colorText(0x0000FF);
    font.colorBackground(beamcore::kColorNone);
    font.colorShadow(0x123456);
    font.colorOutline(beamcore::kColorNone);
    const VLString text = font.toXmlString();
    EXPECT_NE(text.toUtf8().find("<name>Tom &amp; Jerry &lt;Sans&gt;</name>"), std::string::npos) << text.toUtf8();
    EXPECT_NE(text.toUtf8().find("<colorBackground>none</colorBackground>"), std::string::npos);
    EXPECT_EQ(roundTrip(font), font);
}

TEST(DisplayFontTest, ReadingIgnoresCaseKeepsMissingMembersAndTakesTheLastChild)
{
    // The reader is shared by the whole process, so it is taken out again after loading to keep it
    // from reaching other tests. The load has to come before that, as "red" is resolved while
    // reading.
    beamcore::setColorNameReader([](const VLString& name, beamcore::Color fallback) -> beamcore::Color {
        return name.equalsNoCase(VLString("red")) ? 0x0000FF : fallback;
    });
    xml::XmlFile doc;
    DisplayFont font;
    font.loadFromNode(element(doc,
                              "<displayfont><SIZE>24</SIZE><colortext>red</colortext><Style>4</Style>"
                              "<style>16</style><unknown>9</unknown>text</displayfont>",
                              "displayfont"));
    beamcore::setColorNameReader(nullptr);
    // Size and text colour match despite their case. Of the two styles, 4 and then 16, the later
    // wins. The unknown element and the loose text change nothing, and members not named keep
    // their defaults.
    DisplayFont expected;
    expected.size(24.0);
    expected.colorText(0x0000FF);
    expected.style(16);
    EXPECT_EQ(font, expected);
}

// The fallback 7 marks texts that could not be read. "#F80" doubles each digit to ff8800, which is
// 0x0088FF with red lowest. "#1234567" has a digit too many and keeps its last six, 234567, hence
// 0x674523.
TEST(DisplayFontTest, ColourTextsReadAsTheToolkitReadsThem)
{
    const struct {
        const char* text;
        beamcore::Color expected;
    } cases[] = {
        {"#ff8000", 0x0080FF}, {"#F80", 0x0088FF}, {"none", beamcore::kColorNone}, {"NONE", beamcore::kColorNone},
        {"#", 7},              {"", 7},            {"chartreuse", 7},               {"#1234567", 0x674523},
    };
    for (const auto& c : cases)
        EXPECT_EQ(beamcore::colorFromText(VLString(c.text), 7), c.expected) << c.text;
    EXPECT_EQ(beamcore::colorToText(0x0080FF).toUtf8(), "#ff8000");
    EXPECT_EQ(beamcore::colorToText(beamcore::kColorNone).toUtf8(), "none");
}

// Each setter may touch only its own group of bits. From 0x1030, hAlign(3) clears 0x30 and leaves
// 0x1000. hAlign(1) after hAlign(2) gives 0x1010, so the earlier choice is gone. vAlign(1) turns
// 0x06 into 0x02.
TEST(DisplayFontTest, AlignmentSettersClearTheirGroup)
{
    DisplayFont font;
    font.style(0x1030);
    font.hAlign(3);
    EXPECT_EQ(font.style(), 0x1000u);
    font.hAlign(2);
    EXPECT_EQ(font.hAlign(), 2);
    font.hAlign(1);
    EXPECT_EQ(font.style(), 0x1010u);
    font.style(0x06);
    font.vAlign(1);
    EXPECT_EQ(font.style(), 0x02u);
    EXPECT_EQ(font.vAlign(), 1);
    font.style(0x1000);
    // isStyleSet wants all the bits asked for: 0x1000 holds only one of the two in 0x5000, while
    // 0xD000 holds both.
    EXPECT_FALSE(font.isStyleSet(0x5000));
    font.style(0xD000);
    EXPECT_TRUE(font.isStyleSet(0x5000));
    EXPECT_EQ(font.getGFontStyle(), 1); // bold, not italic
}

TEST(DisplayFontTest, ClearedFontIsNotTheDefaultAndNaNNeverEqual)
{
    DisplayFont cleared;
    cleared.clear();
    EXPECT_NE(cleared, DisplayFont());
    EXPECT_TRUE(cleared.name().isEmpty());
    DisplayFont a, b;
    // NaN is unequal to itself, so two fonts alike in every member still compare unequal once
    // their size is NaN.
    a.size(std::numeric_limits<double>::quiet_NaN());
    b.size(a.size());
    EXPECT_NE(a, b);
}

TEST(DisplayTransitionTest, GoldenTextAndPartialReading)
{
    EXPECT_EQ(DisplayTransition(1, 500).toXmlString().toUtf8(),
              "<displaytransition><duration>500</duration><type>1</type></displaytransition>");
    xml::XmlFile doc;
    // Starts with a duration the text does not mention, to show that reading changes the type and
    // leaves the 500 alone.
    DisplayTransition transition(0, 500);
    transition.loadFromNode(element(doc, "<displaytransition><TYPE>1</TYPE></displaytransition>", "displaytransition"));
    EXPECT_EQ(transition, DisplayTransition(1, 500));
}

TEST(DisplayRegionTest, NamesOfTheFourRegionsOnly)
{
    EXPECT_EQ(DisplayRegion::name(REGION_BODY).toUtf8(), "Body");
    EXPECT_EQ(DisplayRegion::name(REGION_HEADER).toUtf8(), "Header");
    EXPECT_EQ(DisplayRegion::name(REGION_FOOTER).toUtf8(), "Footer");
    EXPECT_EQ(DisplayRegion::name(REGION_ALERT).toUtf8(), "Alert");
    // 4 and -1 lie just outside the valid range 0 to 3 and give an empty name.
    EXPECT_TRUE(DisplayRegion::name(4).isEmpty());
    EXPECT_TRUE(DisplayRegion::name(-1).isEmpty());
}

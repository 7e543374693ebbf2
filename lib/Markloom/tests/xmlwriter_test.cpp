// Entity conversions and the shape of written XML.
#include "xmltesthelpers.h"

#include <Markloom/xmlwriter.h>

#include <gtest/gtest.h>

namespace {

TEST(XmlString, EncodesTheFourMarkupCharacters) {
    EXPECT_EQ(xml::XmlString::encode(u"a<b & \"c\" 'd' > \u00E9"),
              vell::VLString(u"a&lt;b &amp; &quot;c&quot; 'd' &gt; \u00E9"));
}

TEST(XmlString, DecodesInOnePass) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"&amp;lt;", u"&lt;"},
        {u"&lt;&gt;&quot;&apos;&amp;", u"<>\"'&"},
        {u"&AMP; a & b &", u"&AMP; a & b &"},
        {u"&#38;&#x26;&#x1f600;", u"&&\U0001F600"},
        {u"&#; &#x; &#12a; &#65", u"&#; &#x; &#12a; &#65"},
        {u"&#99999999999999999999;", u"&#99999999999999999999;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xml::XmlString::decode(c.in), vell::VLString(c.out)) << vell::VLString(c.in).toUtf8();
}

TEST(XmlString, DecodeUndoesEncode) {
    for (const char16_t* text : {u"", u"plain", u"&amp;", u"<&>\"'", u"&#38;", u"a&&b;", u"\U0001F600&"})
        EXPECT_EQ(xml::XmlString::decode(xml::XmlString::encode(text)), vell::VLString(text));
}

TEST(XmlWriter, WritesTheFixedShape) {
    xml::XmlFile file;
    file.addNode(u"song")->addString(u"x");
    EXPECT_EQ(xml::toXmlText(file), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<song>x</song>");

    xml::XmlFile attrs;
    xml::XmlNode* a = attrs.addNode(u"a");
    a->setAttr(u"x", 1);
    EXPECT_EQ(xml::toXmlText(attrs), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<a x=\"1\" />");
    a->addNode(u"b");
    EXPECT_EQ(xml::toXmlText(attrs), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<a x=\"1\"><b /></a>");
}

TEST(XmlWriter, EscapesTextAndAttributesAndWritesUtf8) {
    xml::XmlFile file;
    xml::XmlNode* a = file.addNode(u"a");
    a->setAttr(u"v", u"a&b <\"c\"> 'd'\t\n\r\u00E9");
    a->addString(u"x < y & z > \"q\" \n\u20AC\U0001F600");
    EXPECT_EQ(xml::toXmlText(file),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
              "<a v=\"a&amp;b &lt;&quot;c&quot;&gt; 'd'&#9;&#10;&#13;\xC3\xA9\">"
              "x &lt; y &amp; z &gt; \"q\" \n\xE2\x82\xAC\xF0\x9F\x98\x80</a>");
}

} // namespace

// Entity conversions and the shape of written XML.
#include "xmltesthelpers.h"

#include <Markloom/xmlwriter.h>

#include <gtest/gtest.h>

namespace {

// Checks how plain text becomes XML and back, first with XmlString's encode and decode alone, then
// with whole documents written by toXmlText. Trees are built with addNode, setAttr and addString
// from plain text, so that all escaping is left to the writer. Expected output is compared byte
// for byte, because the exact shape is part of what is promised. The last test sends written bytes
// through the parser to show that both sides agree.
TEST(XmlString, EncodesTheFourMarkupCharacters) {
    EXPECT_EQ(xml::XmlString::encode(u"a<b & \"c\" 'd' > \u00E9"),
              vell::VLString(u"a&lt;b &amp; &quot;c&quot; 'd' &gt; \u00E9"));
}

TEST(XmlString, DecodesInOnePass) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    // An ampersand that starts no valid reference stays as written, together with what follows.
    // The twenty nines exceed 64 bits, so the number must be refused and not wrap round to some
    // valid character.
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
    // "&#38;" shows why the order matters: encode makes "&amp;#38;", and one pass of decode
    // restores "&#38;" without going on to "&".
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
    // An element without children closes itself with a blank before the slash; once b is added
    // below, the same element gets a closing tag, and no line breaks or indentation come in, as
    // they would become text when read back.
    EXPECT_EQ(xml::toXmlText(attrs), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<a x=\"1\" />");
    a->addNode(u"b");
    EXPECT_EQ(xml::toXmlText(attrs), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<a x=\"1\"><b /></a>");
}

TEST(XmlWriter, EscapesTextAndAttributesAndWritesUtf8) {
    xml::XmlFile file;
    xml::XmlNode* a = file.addNode(u"a");
    a->setAttr(u"v", u"a&b <\"c\"> 'd'\t\n\r\u00E9");
    a->addString(u"x < y & z > \"q\" \n\u20AC\U0001F600");
    // The double quote is escaped in the attribute but not in element text, unlike
    // XmlString::encode, which escapes it in both uses.
    EXPECT_EQ(xml::toXmlText(file),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
              "<a v=\"a&amp;b &lt;&quot;c&quot;&gt; 'd'&#9;&#10;&#13;\xC3\xA9\">"
              "x &lt; y &amp; z &gt; \"q\" \n\xE2\x82\xAC\xF0\x9F\x98\x80</a>");
}

// Control characters: those XML 1.0 allows survive as references where a reader would change
// them; those it does not allow (form feed, U+0001, U+FFFE ...) become U+FFFD in every writer,
// so no saved file is refused by another program. U+FFFD keeps the text's length.
TEST(XmlWriter, WritesOnlyCharactersXml10Allows) {
    const std::u16string text = u"a\u0001b\fc\r\n\td\u001F\uFFFE\uFFFF\u007F";
    xml::XmlFile file;
    xml::XmlNode* a = file.addNode(u"a");
    a->setAttr(u"v", vell::VLString(text));
    a->addString(vell::VLString(text));
    // Joined from a separate string because a hex escape in C++ takes as many hex digits as
    // follow: "\xBD" directly before the letter b would be read as one longer number.
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(xml::toXmlText(file),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
              "<a v=\"a" + fffd + "b" + fffd + "c&#13;&#10;&#9;d" + fffd + fffd + fffd + "\x7F\">"
              "a" + fffd + "b" + fffd + "c&#13;\n\td" + fffd + fffd + fffd + "\x7F</a>");

    // Line feed and tab stay plain in text but become references in an attribute, where XML
    // readers would otherwise turn them into blanks. Carriage return is a reference in both, and
    // U+007F is allowed and stays.
    EXPECT_EQ(xml::XmlString::encode(vell::VLString(text)),
              vell::VLString(u"a\uFFFDb\uFFFDc&#13;\n\td\uFFFD\uFFFD\uFFFD\u007F"));
    EXPECT_EQ(xml::XmlString::encodeAttribute(vell::VLString(text)),
              vell::VLString(u"a\uFFFDb\uFFFDc&#13;&#10;&#9;d\uFFFD\uFFFD\uFFFD\u007F"));
    EXPECT_EQ(xml::XmlString::encodeAttribute(u"\"&<>"), vell::VLString(u"&quot;&amp;&lt;&gt;"));
}

// What the writer wrote, the parser reads back: a carriage return in text stays one.
TEST(XmlWriter, SavedControlCharactersLoadBack) {
    xml::XmlFile file;
    xml::XmlNode* a = file.addNode(u"a");
    a->setAttr(u"v", u"x\ty\r\nz\f");
    a->addString(u"line\r\nnext\u0001");
    xml::XmlFile loaded;
    ASSERT_EQ(loaded.loadFromBytes(xml::toXmlText(file), true), VL_STATUS_SUCCESS)
        << loaded.errorText().toUtf8();
    xml::XmlFile expected;
    xml::XmlNode* e = expected.addNode(u"a");
    // The form feed and U+0001 cannot come back, so the expected tree holds U+FFFD in their places
    // and everything else unchanged.
    e->setAttr(u"v", u"x\ty\r\nz\uFFFD");
    e->addString(u"line\r\nnext\uFFFD");
    // The dump writes carriage return, line feed and tab as visible escapes, so a lost carriage
    // return shows as a difference.
    EXPECT_EQ(xmltest::dumpDocument(loaded), xmltest::dumpDocument(expected));
}

} // namespace

// The one-pass XML text writer gives the bytes of the reference encoder converted to UTF-8,
// for text and attribute values alike, whatever characters they hold.
#include <Presenter/models/xmltextout.h>

#include <Markloom/xmlstring.h>

#include <gtest/gtest.h>

using presenter::XmlTextOut;
using vell::VLString;

namespace {

TEST(XmlTextOutTest, EscapesAsTheReferenceEncoder)
{
    const std::u16string cases[] = {
        u"",
        u"plain words",
        u"& < > \" '",
        u"tab\there\nline\rreturn",
        {u'a', 0x0001, u'b', 0x001F, u'c'},
        {0xFFFE, 0xFFFF, 0xFFFD},
        {0xD83D, 0xDE00, u'&', 0xD83D, 0xDE00},                 // a pair beside an escape
        {u'x', 0xD800, u'y', 0xDC00},                           // lone surrogates
        u"caf\u00e9 \u20ac \u4e2d",
    };
    for (const std::u16string& units : cases) {
        const VLString text(units);
        for (xml::XmlEscape where : {xml::XmlEscape::Text, xml::XmlEscape::Attribute}) {
            std::string bytes = "kept";
            XmlTextOut(bytes).escaped(text, where);
            EXPECT_EQ(bytes.substr(0, 4), "kept");
            EXPECT_EQ(bytes.substr(4), xml::XmlString::encode(text, where).toUtf8()) << text.toUtf8();
        }
    }
    std::string element;
    XmlTextOut(element).element("\t", "body", VLString("a & b")).raw("<x").attribute("t", VLString("\"1\"\n"));
    EXPECT_EQ(element, "\t<body>a &amp; b</body>\n<x t=\"&quot;1&quot;&#10;\"");
}

} // namespace

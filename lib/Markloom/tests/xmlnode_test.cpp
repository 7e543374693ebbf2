// The element model: lookups without regard to case, typed getters, building and copying.
#include "xmltesthelpers.h"

#include <gtest/gtest.h>

namespace {

// Parses short documents or builds nodes in code, then checks what the tree answers through
// lookups, typed getters, copies and iterators. Tests that parse go through
// XmlFile::loadFromString with the declaration not required and assert status 0 before they touch
// a node. Pointers from findNode point into the file object, so that object stays in scope for the
// whole test. Where the shape of a tree matters, it is compared as the one-line text that
// xmltest::dump writes.
TEST(XmlNode, FindsElementsAndAttributesWithoutRegardToCase) {
    xml::XmlFile file;
    ASSERT_EQ(file.loadFromString(u"<Song ID=\"7\" id=\"8\">song<title>t</title></Song>", false), 0u);
    xml::XmlNode* song = file.findNode(u"SONG");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->findNode(u"song"), nullptr) << "a text piece is never found as an element";
    EXPECT_EQ(song->findNode(u"TITLE")->toString(), vell::VLString(u"t"));
    EXPECT_EQ(song->findAttr(u"Id")->value(), vell::VLString(u"7")) << "first of two matches";
    EXPECT_TRUE(song->containsAttr(u"iD"));
    EXPECT_FALSE(song->containsAttr(u"key"));

    // The value starts with known text so that a failed getAttr can be seen to leave the caller's
    // variable alone.
    vell::VLValue value(u"untouched");
    EXPECT_FALSE(song->getAttr(u"key", value));
    EXPECT_EQ(value.toString(), vell::VLString(u"untouched"));
    EXPECT_TRUE(song->getAttr(u"id", value));
    EXPECT_EQ(value.toInt(), 7);
}

TEST(XmlNode, TextOfAnElementSkipsItsChildElements) {
    xml::XmlFile file;
    ASSERT_EQ(file.loadFromString(u"<a>x<b>y</b>z</a>", false), 0u);
    const xml::XmlNode* a = file.findNode(u"a");
    EXPECT_EQ(a->toString(), vell::VLString(u"xz"));
    EXPECT_EQ(a->findNode(u"b")->toString(), vell::VLString(u"y"));
    // The three children are the text "x", the element b and the text "z"; a child element splits
    // the text around it into two pieces.
    EXPECT_EQ(a->childCount(), 3);
}

TEST(XmlNode, TypedGettersConvertTheTextOfChildElements) {
    xml::XmlFile file;
    ASSERT_EQ(file.loadFromString(u"<p><on>1</on><off>0</off><yes>true</yes><n> -42</n>"
                                  u"<d>2.5</d><s>a &amp; b</s></p>",
                                  false),
              0u);
    const xml::XmlNode* p = file.findNode(u"p");
    EXPECT_TRUE(p->findNode(u"on")->toBoolean());
    EXPECT_FALSE(p->findNode(u"off")->toBoolean());
    EXPECT_FALSE(p->findNode(u"yes")->toBoolean()) << "toBoolean reads a number";
    EXPECT_TRUE(p->getNodeBoolean(u"yes")) << "getNodeBoolean uses the value's conversion";
    // The blank before -42 is part of the element's text, so the conversion has to accept leading
    // white space.
    EXPECT_EQ(p->findNode(u"n")->toInt32(), -42);
    EXPECT_EQ(p->getNodeInt32(u"N"), -42);
    EXPECT_DOUBLE_EQ(p->getNodeDouble(u"d"), 2.5);
    EXPECT_DOUBLE_EQ(p->findNode(u"d")->toDouble(), 2.5);
    EXPECT_EQ(p->getNodeString(u"s"), vell::VLString(u"a & b"));
    // Missing children give empty values.
    EXPECT_TRUE(p->getNodeValue(u"missing").isEmpty());
    EXPECT_EQ(p->getNodeString(u"missing"), vell::VLString());
    EXPECT_EQ(p->getNodeInt32(u"missing"), 0);
    EXPECT_FALSE(p->getNodeBoolean(u"missing"));
}

TEST(XmlNode, BuildsTreesInCode) {
    xml::XmlNode root(u"root");
    // An empty name or an empty text adds nothing and returns null, so a caller with computed
    // input must check before using the result.
    EXPECT_EQ(root.addNode(u""), nullptr);
    EXPECT_EQ(root.addString(u""), nullptr);
    EXPECT_EQ(root.childCount(), 0);

    xml::XmlNode* item = root.addNode(u"item");
    item->setAttr(u"Id", 5);
    item->setAttr(u"ID", u"6");  // same attribute: value replaced, name kept
    item->setAttr(u"flag", true);
    item->addString(u"text ");
    item->addValue(2.5);
    // Each add call makes its own text piece, so the dump shows "text " and "2.5" apart, while
    // toString below joins them.
    EXPECT_EQ(xmltest::dump(root), "root(item(@Id=\"6\" @flag=\"1\" \"text \" \"2.5\"))");
    EXPECT_EQ(root.findNode(u"item")->toString(), vell::VLString(u"text 2.5"));

    item->clearAttributes();
    EXPECT_EQ(item->attributeCount(), 0);
    item->clearElements();
    EXPECT_EQ(item->childCount(), 0);
    root.clear();
    // clear drops the name as well as the content, which leaves only the brackets of the dump.
    EXPECT_EQ(xmltest::dump(root), "()");
}

TEST(XmlNode, CopiesTakeTheNameOnly) {
    xml::XmlFile file;
    ASSERT_EQ(file.loadFromString(u"<a x=\"1\"><b/></a><c><d/></c>", false), 0u);
    const xml::XmlNode* a = file.findNode(u"a");
    xml::XmlNode copy(*a);
    EXPECT_EQ(xmltest::dump(copy), "a()");

    xml::XmlNode* c = file.findNode(u"c");
    *c = *a;
    // Only the name changes from c to a: child d stays, and neither attribute x nor child b is
    // taken over.
    EXPECT_EQ(xmltest::dump(*c), "a(d())") << "an assigned element keeps its own content";

    xml::XmlFile fileCopy(file);
    EXPECT_EQ(fileCopy.childCount(), 0);
}

TEST(XmlNode, IteratorsWalkInDocumentOrderAndTypesKeepTheirValues) {
    xml::XmlFile file;
    ASSERT_EQ(file.loadFromString(u"<a p=\"1\" q=\"2\">t<b/>u</a>", false), 0u);
    const xml::XmlNode* a = file.findNode(u"a");
    std::string order;
    for (auto it = a->elements(); it.hasNext();)
        order += std::to_string(it.next()->type());
    // Text is type 1 and an element type 2, so t, b, u gives 1, 2, 1.
    EXPECT_EQ(order, "121");
    auto attrs = a->attributes();
    ASSERT_TRUE(attrs.hasNext());
    EXPECT_EQ(attrs.next()->type(), 3);
    EXPECT_EQ(attrs.next()->name(), vell::VLString(u"q"));
    EXPECT_FALSE(attrs.hasNext());
    EXPECT_THROW(attrs.next(), vell::VLNoSuchElementException);
}

} // namespace

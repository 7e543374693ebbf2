// Page objects and words: inherited attributes, the changed flag, word measuring with its
// leading space, line breaks, font switch scope and splitting text into words.
#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QPalette>

#include <Trellis/gparagraph.h>
#include <Trellis/gwords.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"
#include "fakemeasure.h"

namespace {

using vell::VLString;

// Checks the objects a page is made of, on their own and inside lines, lists and paragraphs.
// Objects look upward through their owner for font, colour and alignment, and mark that same chain
// when they change; containers may also own, and then delete, what is added. Sizes come from fit,
// which draw relies on, and the fixture's measure makes them predictable at 10 units a character
// and 20 a line while recording what is measured and drawn. Splitting text is checked through a
// compact string of the resulting objects.
class PageObjects : public desktop::testing::QtAppTest {
protected:
    Canvas canvas;
    FixedAdvanceMeasure measure;
    CDC* dc() { return canvas.dc.get(); }
};

/* Records the font its owner chain gives it while fitting and drawing. */
class FontProbe : public GObject {
public:
    // The font is asked for during the call, because a font switch in the paragraph holds only
    // while the objects are being walked; asking afterwards would not show which font was in force
    // here.
    int fit(CDC*, CRect) override
    {
        fitFont = font();
        return 0;
    }
    int draw(CDC*, CRect) override
    {
        drawFont = font();
        return 0;
    }
    GFont* fitFont = nullptr;
    GFont* drawFont = nullptr;
};

TEST_F(PageObjects, WordMeasuresItsLeadingSpaceOnlyWhenNotFirst)
{
    // The flag says a space precedes the word. It counts in the width, " word" being 5 * 10, until
    // the word is marked as first of its line.
    GString word(VLString("word"), true);
    EXPECT_EQ(word.fit(dc(), CRect(0, 0, 1000, 100)), 0);
    EXPECT_EQ(word.size(), CSize(50, 20));
    word.setFlags(GOBJ_FIRST);
    word.fit(dc(), CRect(0, 0, 1000, 100));
    EXPECT_EQ(word.size(), CSize(40, 20));
    EXPECT_EQ(word.ascent(), 16);

    GString plain(VLString("word"), false);
    plain.fit(dc(), CRect(0, 0, 1000, 100));
    EXPECT_EQ(plain.width(), 40);
    // Wider than the room: still measured, reported as not fitting.
    EXPECT_EQ(plain.fit(dc(), CRect(0, 0, 39, 100)), -1);
    EXPECT_EQ(plain.width(), 40);
    EXPECT_EQ(plain.fit(dc(), CRect(0, 0, 40, 100)), 0);
}

TEST_F(PageObjects, WordDrawsOnItsBaselineClippedToItsRectangle)
{
    GString word(VLString("ab"), true);
    word.fit(dc(), CRect(0, 0, 100, 100));
    // The word is not marked first, so its space is drawn too and the 30 units of the rectangle
    // match " ab".
    word.draw(dc(), CRect(30, 40, 60, 60));
    ASSERT_EQ(measure.drawn.size(), 1u);
    const auto& drawn = measure.drawn[0];
    EXPECT_TRUE(drawn.isLine);
    EXPECT_EQ(drawn.text, VLString(" ab"));
    EXPECT_EQ(drawn.rect.left, 30);
    // Text is placed by its baseline, the top plus the ascent of 16, while the clip stays the full
    // rectangle.
    EXPECT_EQ(drawn.rect.top, 40 + 16);
    EXPECT_EQ(drawn.clip, CRect(30, 40, 60, 60));
}

TEST_F(PageObjects, NewLineHasNoWidthTheHeightOfASpaceAndEndsTheLine)
{
    GNewLine newLine;
    // 1 is neither the 0 of a fit nor the -1 of an overflow; it reports the end of the line, even
    // in an empty rectangle.
    EXPECT_EQ(newLine.fit(dc(), CRect(0, 0, 0, 0)), 1);
    EXPECT_EQ(newLine.size(), CSize(0, 20));
    EXPECT_EQ(newLine.draw(dc(), CRect(0, 0, 10, 10)), 0);
    EXPECT_TRUE(measure.drawn.empty());
}

TEST_F(PageObjects, FontSwitchCoversTheObjectsUpToTheDefaultFontSwitch)
{
    GParagraph paragraph;
    paragraph.setDefaultFont(GFont(VLString("Arial"), 10, 0, 0));
    auto* before = new FontProbe;
    auto* inside = new FontProbe;
    auto* after = new FontProbe;
    // Added with true, the probes belong to the paragraph, which deletes them. The raw pointers
    // are good only while it lives.
    paragraph.add(before, true);
    paragraph.add(new GSelectFont(GFont(VLString("Arial"), 30, 0, 0)), true);
    paragraph.add(inside, true);
    paragraph.add(new GSelectDefaultFont, true);
    paragraph.add(after, true);
    paragraph.fit(dc(), CRect(0, 0, 500, 500));
    paragraph.draw(dc(), CRect(0, 0, 500, 500));
    for (FontProbe* probe : {before, after}) {
        ASSERT_NE(probe->fitFont, nullptr);
        EXPECT_EQ(probe->fitFont->size(), 10.0);
        // The same pointer, not just an equal font: drawing has to walk through the switches again
        // and reach the same objects as fitting did.
        EXPECT_EQ(probe->drawFont, probe->fitFont);
    }
    ASSERT_NE(inside->fitFont, nullptr);
    EXPECT_EQ(inside->fitFont->size(), 30.0);
    EXPECT_EQ(inside->drawFont, inside->fitFont);

    // Words of addString with a font are measured in it: the fake sees the larger font.
    GParagraph words;
    words.setDefaultFont(GFont(VLString("Arial"), 10, 0, 0));
    words.addString(VLString("a"));
    words.addString(VLString("b"), GFont(VLString("Arial"), 30, 0, 0));
    words.addString(VLString("c"));
    // Cleared so that the three entries counted below come from this fit alone.
    measure.measured.clear();
    words.fit(dc(), CRect(0, 0, 500, 500));
    ASSERT_EQ(measure.measured.size(), 3u);
    // Heights are negative character heights: the larger font has the larger magnitude.
    EXPECT_EQ(measure.measured[0].fontHeight, measure.measured[2].fontHeight);
    EXPECT_GT(std::abs(measure.measured[1].fontHeight), std::abs(measure.measured[0].fontHeight));
}

TEST_F(PageObjects, AlignmentOfZeroIsInheritedFromTheOwner)
{
    GParagraph owner;
    owner.setHAlign(3);
    owner.setVAlign(12);
    GString word(VLString("x"));
    // Only links the word upward. It is not added to the paragraph, so both can live on the stack
    // without being deleted twice.
    word.owner(&owner);
    EXPECT_EQ(word.getHAlign(), 3);
    EXPECT_EQ(word.getVAlign(), 12);
    word.setHAlign(2 | 4); // only the horizontal bits are kept
    EXPECT_EQ(word.getHAlign(), 2);
    EXPECT_EQ(word.getVAlign(), 12);
    // 0 means not set, so it brings back the owner's 3; without an owner 0 itself is the answer.
    word.setHAlign(0);
    EXPECT_EQ(word.getHAlign(), 3);
    word.owner(nullptr);
    EXPECT_EQ(word.getHAlign(), 0);
}

TEST_F(PageObjects, ColoursAndFontComeFromTheOwnerChain)
{
    GString orphan(VLString("x"));
    EXPECT_EQ(orphan.font(), nullptr);
    // Background and border fall back to no colour, but text needs one and gets that of the system
    // palette.
    EXPECT_EQ(orphan.bgColor(), CLR_NONE);
    EXPECT_EQ(orphan.borderColor(), CLR_NONE);
    EXPECT_EQ(orphan.fgColor(), gWindowTextColor());
    EXPECT_EQ(gWindowTextColor(), fromQColor(QGuiApplication::palette().color(QPalette::WindowText)));

    GParagraph paragraph;
    paragraph.setDefaultFont(GFont(VLString("Arial"), 12, 0, 0));
    GString word(VLString("x"));
    word.owner(&paragraph);
    EXPECT_EQ(word.font(), paragraph.font());
}

TEST_F(PageObjects, ChangedFlagClimbsTheOwnersUpToOneAlreadyMarked)
{
    GParagraph top;
    GParagraph middle(&top);
    GString leaf(VLString("x"));
    leaf.owner(&middle);
    // The top is already marked, so the climb from the leaf has only the middle left to mark.
    top.setFlags(GOBJ_CHANGED);
    middle.clearChangedFlag();
    leaf.setChangedFlag();
    EXPECT_TRUE(leaf.changed());
    EXPECT_TRUE(middle.changed());

    // A marked object stops the climb: its owner is not reached.
    top.clearChangedFlag();
    leaf.clearChangedFlag();
    leaf.setChangedFlag();
    EXPECT_TRUE(leaf.changed());
    EXPECT_FALSE(top.changed());
}

TEST_F(PageObjects, LineGrowsByItsObjectsAndDrawsThemSideBySide)
{
    GString a(VLString("ab")), b(VLString("cdef"));
    a.fit(dc(), CRect(0, 0, 100, 100));
    b.fit(dc(), CRect(0, 0, 100, 100));
    GNewLine tall;
    // Set by hand instead of through fit, to give the line one object that is higher than its
    // words without being wider.
    tall.size(0, 35);
    GObjectLine line;
    line.add(&a, false);
    line.add(&b, false);
    line.add(&tall, false);
    // Widths add up, 20 + 40 + 0, and the highest object gives the height.
    EXPECT_EQ(line.size(), CSize(60, 35));
    EXPECT_EQ(a.owner(), nullptr);
    line.draw(dc(), CRect(5, 7, 65, 42));
    ASSERT_EQ(measure.drawn.size(), 2u);
    // Each word gets its own width but the full height of the line: 5 to 25, then 25 to 65.
    EXPECT_EQ(measure.drawn[0].clip, CRect(5, 7, 25, 42));
    EXPECT_EQ(measure.drawn[1].clip, CRect(25, 7, 65, 42));
    line.clear();
    EXPECT_EQ(line.size(), CSize(0, 0));
}

TEST_F(PageObjects, ContainersDeleteOnlyWhatTheyOwn)
{
    GString kept(VLString("kept"));
    {
        GObjectList notOwning(nullptr, false);
        notOwning.add(&kept, false);
        GObjectArray array(nullptr, true);
        array.add(new GString(VLString("owned")), true);
        EXPECT_EQ(array.count(), 1);
        EXPECT_EQ(array.at(0)->owner(), &array);
        // An index past the end gives null instead of failing.
        EXPECT_EQ(array.at(1), nullptr);
        GObjectList owning(nullptr, true);
        owning.add(new GNewLine, true);
        owning.clear();
        EXPECT_TRUE(owning.objects().isEmpty());
    }
    // The word was declared outside the block, so it is read here after the list that held it is
    // gone.
    EXPECT_EQ(kept.text(), VLString("kept")); // still alive (ASan would say otherwise)
}

struct TokenCase {
    const char* text;
    const char* expected; // words as "text" or "+text" for space before, "|" a line break
};

// An object that is neither word nor break adds only its comma, so a font switch between two words
// would show as "a,,b".
VLString describe(const GParagraph& paragraph)
{
    VLString out;
    for (GObject* object : paragraph.objects()) {
        if (!out.isEmpty())
            out += VLString(",");
        if (auto* word = dynamic_cast<GString*>(object))
            out += (word->spaceBefore() ? VLString("+") : VLString()) + word->text();
        else if (dynamic_cast<GNewLine*>(object))
            out += VLString("|");
    }
    return out;
}

TEST_F(PageObjects, AddStringSplitsTextIntoWords)
{
    // A run of blanks shrinks to one flag on the next word, and is lost where a break or the end
    // of the text follows. A carriage return does not separate words: it stays inside them.
    const TokenCase cases[] = {
        {"one two", "one,+two"},
        {"one  \t two", "one,+two"},
        {"one\ntwo", "one,|,two"},
        {"one \ntwo", "one,|,two"},
        {" lead", "+lead"},
        {"\tlead", "+lead"},
        {"", ""},
        {"   ", ""},
        {"word", "word"},
        {"a\r\nb", "a\r,|,b"},
        {"a\rb c", "a\rb,+c"},
        {"end\n", "end,|"},
        {"\n\n", "|,|"},
    };
    for (const TokenCase& c : cases) {
        GParagraph paragraph;
        paragraph.addString(VLString(c.text));
        EXPECT_EQ(describe(paragraph), VLString(c.expected)) << "text: " << c.text;
        for (GObject* object : paragraph.objects())
            EXPECT_EQ(object->owner(), &paragraph);
    }
    GParagraph oneWord;
    // With true the text is not split at all: blanks at the ends and in the middle stay part of
    // the single word.
    oneWord.addString(VLString(" two  words "), true);
    EXPECT_EQ(describe(oneWord), VLString(" two  words "));
}

TEST_F(PageObjects, SplitWordsMatchesTheTokeniser)
{
    // Unlike addString this returns bare texts: breaks only separate, and whether a space came
    // before is not kept.
    const std::vector<VLString> expected = {VLString("a"), VLString("b\rc"), VLString("d")};
    EXPECT_EQ(gSplitWords(VLString(" a\t\tb\rc\nd ")), expected);
    EXPECT_TRUE(gSplitWords(VLString(" \t\n")).empty());
}

} // namespace

// Paragraph word wrap to the unit with the fixed-advance measure, line drawing by alignment,
// and clearing a laid-out paragraph.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <Trellis/gparagraph.h>
#include <Trellis/trellisbase.h>
#include <Trellis/gwords.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"
#include "fakemeasure.h"

namespace {

using vell::VLString;

class Paragraphs : public desktop::testing::QtAppTest {
protected:
    Canvas canvas;
    FixedAdvanceMeasure measure;
    CDC* dc() { return canvas.dc.get(); }

    /* Each line as its words joined by "/", lines by " | ". */
    static VLString linesOf(const GParagraph& paragraph)
    {
        VLString out;
        for (int i = 0; i < int(paragraph.linecount()); ++i) {
            if (i)
                out += VLString(" | ");
            VLString line;
            for (GObject* object : paragraph.line(i)->objects()) {
                auto* word = dynamic_cast<GString*>(object);
                line += (line.isEmpty() ? VLString() : VLString("/")) + (word ? word->text() : VLString("\\n"));
            }
            out += line;
        }
        return out;
    }
};

struct WrapCase {
    const char* text;
    int width;
    const char* lines;
    CSize size;
};

TEST_F(Paragraphs, WrapsGreedilyToTheUnit)
{
    const WrapCase cases[] = {
        // Three words in one line: 30 + 40 + 50.
        {"one two three", 200, "one/two/three", CSize(200, 20)},
        // "three" with its space does not fit after "one two" (70 + 60 > 120): it wraps and
        // keeps the width measured with the space.
        {"one two three", 120, "one/two | three", CSize(120, 40)},
        // Exactly filling the width fits.
        {"one two", 70, "one/two", CSize(70, 20)},
        // An over-wide first word stands alone and widens the paragraph.
        {"enormousword next", 50, "enormousword | next", CSize(120, 40)},
        // Filling the width exactly leaves no room for the next word.
        {"abcde fg", 50, "abcde | fg", CSize(50, 40)},
        // A wrapped word that fills the width with its space ends its own line too.
        {"ab abcde x", 50, "ab | abcde | x", CSize(60, 60)},
        // A line feed ends the line: the break object belongs to the line it ends.
        {"one\ntwo", 200, "one/\\n | two", CSize(200, 40)},
        {"\n", 100, "\\n", CSize(100, 20)},
        {"", 80, "", CSize(80, 0)},
    };
    for (const WrapCase& c : cases) {
        GParagraph paragraph;
        paragraph.addString(VLString(c.text));
        EXPECT_EQ(paragraph.fit(dc(), CRect(10, 10, 10 + c.width, 1000)), 0);
        EXPECT_EQ(linesOf(paragraph), VLString(c.lines)) << c.text << " in " << c.width;
        EXPECT_EQ(paragraph.size(), c.size) << c.text << " in " << c.width;
    }
}

TEST_F(Paragraphs, MarksTheFirstAndLastObjectOfEachLine)
{
    GParagraph paragraph;
    paragraph.addString(VLString("one two three"));
    paragraph.fit(dc(), CRect(0, 0, 200, 100));
    const auto& objects = paragraph.objects();
    EXPECT_TRUE(objects[0]->isFirst());
    EXPECT_FALSE(objects[1]->isFirst());
    // Only a break, a wrap or an over-wide object marks the end of a line.
    EXPECT_FALSE(objects[2]->isLast());

    paragraph.fit(dc(), CRect(0, 0, 120, 100));
    EXPECT_TRUE(objects[1]->isLast());
    EXPECT_TRUE(objects[2]->isFirst());
    EXPECT_EQ(objects[2]->width(), 60); // measured with its space before it wrapped
}

TEST_F(Paragraphs, DrawsLinesOffsetByTheAlignment)
{
    struct AlignCase {
        int hAlign;
        int firstLeft;  // line "one two" is 70 wide in 125
        int secondLeft; // line "three" is 60 wide (measured with its space)
    };
    const AlignCase cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 27, 32}, {3, 55, 65}};
    for (const AlignCase& c : cases) {
        GParagraph paragraph;
        paragraph.setHAlign(c.hAlign);
        paragraph.addString(VLString("one two three"));
        paragraph.fit(dc(), CRect(0, 0, 125, 1000));
        measure.drawn.clear();
        paragraph.draw(dc(), CRect(100, 50, 225, 1000));
        ASSERT_EQ(measure.drawn.size(), 3u);
        EXPECT_EQ(measure.drawn[0].clip.left, 100 + c.firstLeft) << "alignment " << c.hAlign;
        EXPECT_EQ(measure.drawn[0].clip.top, 50);
        EXPECT_EQ(measure.drawn[2].clip.left, 100 + c.secondLeft) << "alignment " << c.hAlign;
        EXPECT_EQ(measure.drawn[2].clip.top, 70);
        EXPECT_EQ(measure.drawn[2].clip.bottom, 90);
        EXPECT_EQ(measure.drawn[2].text, VLString("three")); // first of its line: no space drawn
    }
}

TEST_F(Paragraphs, DrawsARangeOfLinesFromTheTop)
{
    GParagraph paragraph;
    paragraph.addString(VLString("aa bb cc dd"));
    paragraph.fit(dc(), CRect(0, 0, 30, 1000)); // one word per line
    ASSERT_EQ(paragraph.linecount(), 4u);
    paragraph.draw(dc(), CRect(0, 0, 30, 1000), -3, 1);
    paragraph.draw(dc(), CRect(0, 0, 30, 1000), 3, 9);
    ASSERT_EQ(measure.drawn.size(), 3u);
    EXPECT_EQ(measure.drawn[0].text, VLString("aa"));
    EXPECT_EQ(measure.drawn[1].clip.top, 20);
    EXPECT_EQ(measure.drawn[2].text, VLString("dd"));
    EXPECT_EQ(measure.drawn[2].clip.top, 0); // a range starts at the rectangle's top
    EXPECT_EQ(paragraph.line(4), nullptr);
}

TEST_F(Paragraphs, ClearDropsTheLinesAndMarksThePageChanged)
{
    GParagraph page;
    auto* paragraph = new GParagraph(&page);
    page.add(paragraph, true);
    paragraph->addString(VLString("some words to lay out"));
    paragraph->fit(dc(), CRect(0, 0, 100, 1000));
    ASSERT_GT(paragraph->linecount(), 0u);
    page.clearChangedFlag();
    paragraph->clearChangedFlag();

    paragraph->clear();
    EXPECT_EQ(paragraph->linecount(), 0u);
    EXPECT_TRUE(paragraph->changed());
    EXPECT_TRUE(page.changed());
    // A repaint before the next fit draws nothing (and touches no deleted word).
    paragraph->draw(dc(), CRect(0, 0, 100, 1000));
    EXPECT_TRUE(measure.drawn.empty());
    EXPECT_EQ(paragraph->font(), nullptr);
}

TEST_F(Paragraphs, ClearForgetsAFontSwitchItDeleted)
{
    GParagraph paragraph;
    paragraph.add(new GSelectFont(GFont(VLString("Arial"), 20, 0, 0)), true);
    paragraph.fit(dc(), CRect(0, 0, 100, 100));
    ASSERT_NE(paragraph.font(), nullptr);
    paragraph.clear();
    EXPECT_EQ(paragraph.font(), nullptr);
}

TEST_F(Paragraphs, LoadsTextOfAStringResource)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("string"));
    QFile file(dir.filePath(QStringLiteral("string/31001.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Grüße aus\tden Bergen\n");
    file.close();
    ResourceChain::instance().addModule(QStringLiteral("pages-test"), dir.path(),
                                        ResourceChain::Position::ProgramFirst);
    GParagraph paragraph;
    paragraph.addString(31001u);
    paragraph.addString(31002u); // absent: nothing added
    ResourceChain::instance().removeModule(QStringLiteral("pages-test"));
    ASSERT_EQ(paragraph.objects().size(), 4);
    EXPECT_EQ(static_cast<GString*>(paragraph.objects()[0])->text(), VLString("Grüße"));
    EXPECT_EQ(static_cast<GString*>(paragraph.objects()[3])->text(), VLString("Bergen"));
}

} // namespace

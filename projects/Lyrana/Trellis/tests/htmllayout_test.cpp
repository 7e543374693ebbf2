// The HTML subset's layout engine with a fixed-width measurer: runs and their places, entities,
// nesting, breaks, wrapping, fonts, colours, links and their rectangles, measuring, fitting
// and escaping.
#include <gtest/gtest.h>

#include <QStringList>

#include <Trellis/htmlescape.h>
#include <Trellis/htmllayout.h>

#include "fakemeasurer.h"

namespace {

using trellis::HtmlLayout;
using trellis::HtmlMeasureMode;
using vell::VLString;

// Checks the engine that turns simple HTML markup into placed text runs, fonts and link areas,
// without any window or painting. Markup goes through layoutHtml with a fake measurer, and the
// tests read the returned layout: runs refer to entries of its font and link lists by index, and
// totals such as widest and bottom describe the whole text. Plain text counts 10 pixels a
// character and a line steps by 17, one more than its height. Smaller groups check the word
// fitting used for wrapping and the escaping of outside text.
constexpr COLORREF kTextColor = RGB(1, 2, 3);
constexpr int kLine = 16; // a 10-point line of the fake measurer

GFont baseFont()
{
    return GFont(VLString("Arial"), 10, 0, kTextColor);
}

// Lays out in Paint mode, the one used here to get runs and links recorded. The measurer ends with
// this call, so callers can only read what the layout has stored.
HtmlLayout paint(const QString& markup, int width, int startY = 0)
{
    FixedWidthMeasurer measurer;
    return trellis::layoutHtml(markup, baseFont(), CRect(0, 0, width, 1000), HtmlMeasureMode::Paint, measurer, startY);
}

/* The runs as "text@x,y" joined by "|". */
QString describe(const HtmlLayout& layout)
{
    // Fonts and link numbers are left out, so cases that differ only in these need a test of their
    // own.
    QStringList runs;
    for (const trellis::HtmlRun& run : layout.runs)
        runs << QStringLiteral("%1@%2,%3").arg(run.text).arg(run.origin.x).arg(run.origin.y);
    return runs.join(u'|');
}

struct RunCase {
    const char* name;
    const char16_t* markup;
    int width;
    const char16_t* runs;
    int lines;
};

TEST(HtmlLayout, PlacesRuns)
{
    // Lines count breaks, not wraps: a line break adds 1 and a paragraph 2, while "one two three"
    // on three rows still counts as 1. A word is measured with the blank after it, so at 75 "two "
    // no longer fits beside "one " (80), although "one two" alone is 70. The bold run of five
    // characters takes 60, so bold is wider than plain text.
    const RunCase cases[] = {
        {"plain text", u"Hello world", 200, u"Hello world@0,0", 1},
        {"blanks at the ends are dropped", u"  Hello  ", 200, u"Hello@0,0", 1},
        {"white space collapses", u"a \t\r\n  b", 200, u"a b@0,0", 1},
        {"a bold run ends with its blank", u"<b>Bold </b>plain", 200, u"Bold @0,0|plain@60,0", 1},
        {"line break", u"a<br>b", 200, u"a@0,0|b@0,17", 2},
        {"paragraph", u"a<p>b", 200, u"a@0,0|b@0,34", 3},
        {"tags in capitals", u"a<BR>b", 200, u"a@0,0|b@0,17", 2},
        {"a tag with a slash is unknown", u"a<br/>b", 200, u"a@0,0|b@10,0", 1},
        {"entities", u"&lt;a&gt; &AMP; &quot;x&quot;", 200, u"<a> & \"x\"@0,0", 1},
        {"an unknown entity vanishes", u"x&foo;y", 200, u"xy@0,0", 1},
        {"a replacement is not decoded again", u"&amp;lt;", 200, u"&lt;@0,0", 1},
        {"an unknown entity before a known one", u"&foo;&amp;", 200, u"&@0,0", 1},
        {"a lone ampersand stays", u"Rock & Roll; live", 300, u"Rock & Roll; live@0,0", 1},
        {"no semicolon", u"a & b", 200, u"a & b@0,0", 1},
        {"a < without > is text", u"5 < 6", 200, u"5 @0,0|< 6@20,0", 1},
        {"wraps at blanks", u"one two three", 75, u"one@0,0|two@0,17|three@0,34", 1},
        {"a non-breaking space holds words together", u"x aa&nbsp;bb", 55, u"x@0,0|aa bb@0,17", 1},
        {"a long word breaks between characters", u"abcdefgh", 45, u"abc@0,0|def@0,17|gh@0,34", 1},
        {"too narrow for two characters", u"abc", 15, u"", 1},
        {"a run continues after a wrapped one", u"aaaa bbbb<b>c</b>", 65, u"aaaa@0,0|bbbb@0,17|c@40,17", 1},
    };
    for (const RunCase& c : cases) {
        const HtmlLayout layout = paint(QString::fromUtf16(c.markup), c.width);
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(describe(layout).toStdString(), QString::fromUtf16(c.runs).toStdString()) << c.name;
        EXPECT_EQ(layout.lines, c.lines) << c.name;
    }
}

TEST(HtmlLayout, NestsFontLevels)
{
    struct StyleCase {
        const char* name;
        const char16_t* markup;
        std::vector<int> styles; // GFont style bits of each run
    };
    // Style bits are 1 for bold, 2 for italic and 4 for underlined, so 3 is bold italic. Closing
    // tags are not matched by name: in the first case the bold close removes the italic level and
    // leaves y bold.
    const StyleCase cases[] = {
        {"a closing tag closes the most recent level", u"<b><i>x</b>y</i>z", {3, 1, 0}},
        {"a font tag without a blank is ignored but its close still closes", u"<b><font>x</font>y</b>z", {1, 0, 0}},
        {"closing at depth 0 does nothing", u"</b></font>x<u>y", {0, 4}},
        {"link text is underlined", u"<a href=x>l</a>m", {4, 0}},
    };
    for (const StyleCase& c : cases) {
        const HtmlLayout layout = paint(QString::fromUtf16(c.markup), 500);
        // Must stop here on a mismatch, since the loop below indexes the runs by the number of
        // expected styles.
        ASSERT_EQ(layout.runs.size(), c.styles.size()) << c.name;
        for (size_t i = 0; i < c.styles.size(); ++i)
            EXPECT_EQ(layout.fonts[size_t(layout.runs[i].font)].style(), c.styles[i]) << c.name << " run " << i;
    }
}

TEST(HtmlLayout, ReadsFontAttributes)
{
    struct FontCase {
        const char16_t* tag;
        COLORREF color;
        double points;
        const char* face;
    };
    // Three colour digits are doubled, so f80 reads as ff8800 and green is 136. A malformed number
    // or an unknown name gives black, whereas "none" keeps the colour in force. A bare size picks
    // from a scale, 7 giving 24 points and 0 giving 8, while "pt" gives the points directly,
    // capped at 1000. Attributes not named keep the base font's values.
    const FontCase cases[] = {
        {u"<font color=#ff8000>", RGB(255, 128, 0), 10, "Arial"},
        {u"<font color=\"#f80\">", RGB(255, 136, 0), 10, "Arial"},
        {u"<font color=#FF8000>", RGB(255, 128, 0), 10, "Arial"},
        {u"<font color=Red>", RGB(255, 0, 0), 10, "Arial"},
        {u"<font color=#12345>", RGB(0, 0, 0), 10, "Arial"},
        {u"<font color=nosuchcolour>", RGB(0, 0, 0), 10, "Arial"},
        {u"<font color=none>", kTextColor, 10, "Arial"},
        {u"<font size=7>", kTextColor, 24, "Arial"},
        {u"<font size=0>", kTextColor, 8, "Arial"},
        {u"<font size=12pt>", kTextColor, 12, "Arial"},
        {u"<font size=9.5pt>", kTextColor, 9.5, "Arial"},
        {u"<font size=10>", kTextColor, 10, "Arial"},
        {u"<font size=-1>", kTextColor, 10, "Arial"},
        {u"<font size=100000pt>", kTextColor, 1000, "Arial"},
        {u"<font face=\"DejaVu Sans\" size=4>", kTextColor, 12, "DejaVu Sans"},
        {u"<FONT FACE=Courier\tcolor=blue>", RGB(0, 0, 255), 10, "Courier"},
    };
    for (const FontCase& c : cases) {
        // One letter is needed after the tag, because a run exists only where there is text.
        const QString markup = QString::fromUtf16(c.tag) + QStringLiteral("x");
        const HtmlLayout layout = paint(markup, 500);
        ASSERT_EQ(layout.runs.size(), 1u) << markup.toStdString();
        const GFont& font = layout.fonts[size_t(layout.runs[0].font)];
        EXPECT_EQ(font.color(), c.color) << markup.toStdString();
        EXPECT_DOUBLE_EQ(font.size(), c.points) << markup.toStdString();
        EXPECT_EQ(font.name(), VLString(c.face)) << markup.toStdString();
    }
    // A size also works on a font made from a pixel record: it becomes a point font.
    LOGFONT record = baseFont();
    // A negative height is a character height in pixels, so this font carries no point size of its
    // own.
    record.lfHeight = -13;
    FixedWidthMeasurer measurer;
    // The rectangle has no height, and the run is still recorded: only the width limits the layout
    // here.
    const HtmlLayout layout = trellis::layoutHtml(QStringLiteral("<font size=3>x"), GFont(record), CRect(0, 0, 500, 0),
                                                  HtmlMeasureMode::Paint, measurer);
    ASSERT_EQ(layout.runs.size(), 1u);
    EXPECT_TRUE(layout.fonts[size_t(layout.runs[0].font)].isPointFont());
    EXPECT_DOUBLE_EQ(layout.fonts[size_t(layout.runs[0].font)].size(), 11);
}

TEST(HtmlLayout, RecordsLinksWithTheirTargetsAndRectangles)
{
    const HtmlLayout layout =
        paint(QStringLiteral("Go <A HREF=\"Docs/Read Me.TXT\">one two</a> x <a href=https://Example.org/A b>t</a>"
                             "<a name=n>u</a>"),
              95);
    // The third anchor has a name but no target; it still counts as a link, with an empty target.
    ASSERT_EQ(layout.links.size(), 3u);
    // Targets keep their case; a quoted one keeps its blanks, an unquoted one ends at a blank.
    EXPECT_EQ(layout.links[0].target, QStringLiteral("Docs/Read Me.TXT"));
    EXPECT_EQ(layout.links[1].target, QStringLiteral("https://Example.org/A"));
    EXPECT_EQ(layout.links[2].target, QString());

    // "Go " takes 30 pixels; "one two" wraps after "one ": one region of two rectangles.
    const auto& rects = layout.links[0].rects;
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], CRect(30, 0, 70, kLine));
    EXPECT_EQ(rects[1], CRect(0, 17, 30, 17 + kLine));
    // The result points into the layout's own list, so the layout has to outlive it.
    EXPECT_EQ(layout.findLink(CPoint(5, 20)), &layout.links[0]);
    EXPECT_EQ(layout.findLink(CPoint(45, 5)), &layout.links[0]);
    // In the first line but before the link, and then just to the right of its first rectangle.
    EXPECT_EQ(layout.findLink(CPoint(5, 5)), nullptr);
    EXPECT_EQ(layout.findLink(CPoint(75, 5)), nullptr);
    for (const trellis::HtmlRun& run : layout.runs) {
        // A run outside links has a negative index.
        if (run.link >= 0) {
            EXPECT_EQ(layout.fonts[size_t(run.font)].color(), RGB(0, 0, 255)) << run.text.toStdString();
        }
    }
}

TEST(HtmlLayout, MeasuresWithoutRecording)
{
    FixedWidthMeasurer measurer;
    const QString markup = QStringLiteral("ab<br>abcd<p>a <a href=x>link</a>");
    // The empty rectangle shows that this mode does not use a width: lines end only at breaks.
    const HtmlLayout oneLine =
        trellis::layoutHtml(markup, baseFont(), CRect(), HtmlMeasureMode::OneLine, measurer);
    // The last line is the widest: "a " takes 20 and "link" 40.
    EXPECT_EQ(oneLine.widest, 60); // "a " and "link" never wrap
    EXPECT_EQ(oneLine.lines, 1 + 1 + 2);
    // The line break moves down 17 and the paragraph 34, then the last line adds its height and
    // one more: 68.
    EXPECT_EQ(oneLine.bottom, 17 + 34 + kLine + 1);
    EXPECT_TRUE(oneLine.runs.empty());
    EXPECT_TRUE(oneLine.links.empty());

    const HtmlLayout wrapped =
        trellis::layoutHtml(QStringLiteral("aaaa bb cc"), baseFont(), CRect(0, 0, 65, 0), HtmlMeasureMode::Wrapped, measurer);
    // "aaaa " is 50 and "bb " would make 80, over 65, so the line ends there; "bb cc" below is
    // also 50.
    EXPECT_EQ(wrapped.widest, 50);
    EXPECT_EQ(wrapped.bottom, 17 + kLine + 1);
    EXPECT_EQ(wrapped.lines, 1);

    // A start above the top (text taller than its control, centred) moves everything up.
    EXPECT_EQ(describe(paint(QStringLiteral("a<br>b"), 100, -5)).toStdString(), "a@0,-5|b@0,12");
}

TEST(HtmlLayout, FitsByWordsOrCharacters)
{
    struct FitCase {
        const char16_t* text;
        int available;
        bool words;
        int count;
        int width;
    };
    // By words, the blank after a word counts in the width but not in the count: "one" gives 3 and
    // 40. By characters, the count stops one short of what fits: 45 holds four characters, the
    // width is their 40, the count is 3. So at least two must fit to place one, and 15 gives 0.
    // U+0001 does not separate words.
    const FitCase cases[] = {
        {u"one two", 70, true, 7, 70},
        {u"one two", 69, true, 3, 40},
        {u"one two", 39, true, 0, 0},
        {u"one\x0001two", 69, true, 0, 0},
        {u"abcdef", 45, false, 3, 40},
        {u"abcdef", 20, false, 1, 20},
        {u"abcdef", 15, false, 0, 0},
        {u"", 0, true, 0, 0},
    };
    for (const FitCase& c : cases) {
        FixedWidthMeasurer measurer;
        // The fitting takes its character widths from the font set here, so it must come first.
        measurer.setFont(baseFont());
        int width = 0;
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(trellis::htmlFitText(text, c.available, c.words, measurer, &width), c.count) << text.toStdString();
        // The width is checked only when something fits; with a count of 0 no value is expected of
        // it.
        if (c.count > 0) {
            EXPECT_EQ(width, c.width) << text.toStdString();
        }
    }
}

TEST(HtmlEscape, OutsideTextIsShownAsWritten)
{
    // The samples have only single blanks and none at the ends, because the layout collapses
    // others and the text would no longer match.
    const QString samples[] = {
        QStringLiteral("<a href=\"file:///etc/passwd\">Amazing Grace</a>"),
        QStringLiteral("Rock & Roll; live"),
        QStringLiteral("&amp; &lt;b&gt;"),
        QStringLiteral("say \"hi\" <b>now</b> & <br>"),
    };
    for (const QString& sample : samples) {
        // Wide enough that no sample wraps, which would split it into several runs.
        const HtmlLayout layout = paint(htmlEscape(sample), 2000);
        ASSERT_EQ(layout.runs.size(), 1u) << sample.toStdString();
        // The whole sample as one run shows that no tag was read from it and that each entity was
        // decoded just once.
        EXPECT_EQ(layout.runs[0].text, sample);
        EXPECT_TRUE(layout.links.empty());
        EXPECT_EQ(layout.fonts[size_t(layout.runs[0].font)].style(), 0);
        EXPECT_EQ(layout.lines, 1);
    }
    // The ampersands that the replacements bring in are not escaped again.
    EXPECT_EQ(htmlEscape(VLString("a<b>&\"c\"")), VLString("a&lt;b&gt;&amp;&quot;c&quot;"));
}

} // namespace

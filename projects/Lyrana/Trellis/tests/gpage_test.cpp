// Page sections and pagination with the fixed-advance measure on a real printer (writing a
// PDF into a temporary folder): page breaks, orphan lines, keep-together, shared widths, the
// printed pages after clear, and where printed lines and footers are drawn.
#include <memory>
#include <string>

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <Trellis/gpage.h>
#include <Trellis/gparagraph.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"
#include "fakemeasure.h"

namespace {

using vell::VLString;

/* A PDF printer with a painter and device context on it: a printing device context. */
struct PrinterCanvas {
    // Members are destroyed in reverse order, so the folder outlives the printer that writes
    // page.pdf into it.
    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<CDC> dc;
    PrinterCanvas()
    {
        // Format and file name are set before the painter exists: constructing a QPainter on the
        // printer starts the job, and QPrinter does not accept these changes while a job is
        // active.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
        painter = std::make_unique<QPainter>(&printer);
        dc = std::make_unique<CDC>(painter.get());
    }
    ~PrinterCanvas()
    {
        // The device context was built on the painter's raw pointer, so it goes first. Ending the
        // painter then finishes the PDF while the printer is still alive.
        dc.reset();
        painter.reset();
    }
};

/* A paragraph of lines lines, one word a line. */
GParagraph* linesParagraph(GObject* owner, int lines)
{
    // The newline goes in front of each word but the first, so 3 gives "w\nw\nw" with no break
    // after the last word. The paragraph gets its owner here, but callers still have to pass it to
    // addParagraph to place it in a section.
    auto* paragraph = new GParagraph(owner);
    VLString text;
    for (int i = 0; i < lines; ++i)
        text += VLString(i ? "\nw" : "w");
    paragraph->addString(text);
    return paragraph;
}

/* Each printed page's body as "p" (whole paragraph p) or "p.l" (line l of it), pages by " | ". */
std::string bodiesOf(const GPage& page)
{
    std::string out;
    for (int i = 0; i < int(page.getPageCount()); ++i) {
        if (i)
            out += " | ";
        std::string body;
        for (const GPage::Item& item : page.printedPage(i)->sections[GPage::Body].items) {
            int index = 0;
            // Paragraphs are numbered by pointer identity in body order. An object that is not in
            // the body would show up as the paragraph count.
            for (GObject* object : page.paragraphs(GPage::Body)) {
                if (object == item.object)
                    break;
                ++index;
            }
            body += (body.empty() ? "" : ",") + std::to_string(index);
            // A negative line marks an item that stands for the whole paragraph, so a paragraph
            // kept in one piece prints as "1" and the third line of a split one as "1.2".
            if (item.line >= 0)
                body += "." + std::to_string(item.line);
        }
        out += body;
    }
    return out;
}

class Pages : public desktop::testing::QtAppTest {
protected:
    FixedAdvanceMeasure measure;
};

// The defaults let a row name just what it varies: {40} is 40 lines with two orphan lines and no
// keep-together.
struct Body {
    int lines;
    int orphans = 2;
    bool keepTogether = false;
};

struct PaginationCase {
    const char* what;
    std::vector<Body> body;
    const char* pages;
};

TEST_F(Pages, PaginatesTheBodyKeepingOrphanLinesTogether)
{
    // A 1000-unit page with a 100-unit header (5 lines) and a 40-unit footer (2 lines) offers
    // 860 to the body: 43 lines of 20.
    const PaginationCase cases[] = {
        {"five lines split, two orphans", {{40}, {5}}, "0,1.0,1.1,1.2 | 1.3,1.4"},
        {"four lines move whole", {{40}, {4}}, "0 | 1"},
        {"only one line fits: the paragraph starts a page", {{42}, {5}}, "0 | 1.0,1.1,1.2,1.3,1.4"},
        {"last two lines move together", {{38}, {6}}, "0,1.0,1.1,1.2,1.3 | 1.4,1.5"},
        {"keep-together taller than a page", {{10}, {50, 2, true}, {1}}, "0 | 1 | 2"},
        {"keep-together taller than a page on an empty body", {{50, 2, true}}, "0"},
        {"negative orphan count splits anywhere", {{40}, {5, -1}}, "0,1.0,1.1,1.2 | 1.3,1.4"},
        {"no orphan control", {{40}, {5, 0}}, "0,1.0,1.1,1.2 | 1.3,1.4"},
        {"exactly full", {{43}, {1}}, "0 | 1"},
        {"a long paragraph runs on", {{45, 0}}, "0.0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,0.10,0.11,0.12,0.13,0.14,0.15,0.16,0.17,0.18,0.19,0.20,0.21,0.22,0.23,0.24,0.25,0.26,0.27,0.28,0.29,0.30,0.31,0.32,0.33,0.34,0.35,0.36,0.37,0.38,0.39,0.40,0.41,0.42 | 0.43,0.44"},
        {"empty body", {}, ""},
    };
    for (const PaginationCase& c : cases) {
        PrinterCanvas canvas;
        GPage page;
        page.addParagraph(linesParagraph(&page, 5), GPage::Header);
        page.addParagraph(linesParagraph(&page, 2), GPage::Footer);
        for (const Body& b : c.body) {
            GParagraph* paragraph = linesParagraph(&page, b.lines);
            paragraph->setMinOrphanLines(b.orphans);
            paragraph->setKeepTogether(b.keepTogether);
            page.addParagraph(paragraph, GPage::Body);
        }
        EXPECT_EQ(page.fit(canvas.dc.get(), CRect(0, 0, 500, 1000)), 0);
        EXPECT_EQ(bodiesOf(page), c.pages) << c.what;
        for (int i = 0; i < int(page.getPageCount()); ++i) {
            // The used height is header plus footer, 100 + 40, however full the body is.
            EXPECT_EQ(page.printedPage(i)->usedHeight, 140) << c.what;
            EXPECT_EQ(page.printedPage(i)->sections[GPage::Header].height, 100) << c.what;
        }
    }
}

TEST_F(Pages, ScreenLayoutIsOnePageOfEverything)
{
    Canvas canvas;
    GPage page;
    // With both arguments false a missing header is not created. The plain call creates one and
    // then keeps returning it, while header(true) adds another, hence the two header items below.
    EXPECT_EQ(page.header(false, false), nullptr);
    GParagraph* header = page.header();
    EXPECT_EQ(page.header(), header);
    EXPECT_NE(page.header(true), header);
    page.body()->addString(VLString("one two"));
    EXPECT_EQ(page.fit(canvas.dc.get(), CRect(0, 0, 500, 100)), 0);
    ASSERT_EQ(page.getPageCount(), 1u);
    EXPECT_EQ(page.printedPage(0)->sections[GPage::Header].items.size(), 2u);
    // The two header paragraphs are empty and add no height: 20 is the single body line.
    EXPECT_EQ(page.size(), CSize(500, 20));
    EXPECT_FALSE(page.changed());
    page.recalculate(GPage::Resized);
    EXPECT_TRUE(page.changed());
}

TEST_F(Pages, AnOverWideWordWidensEveryParagraph)
{
    Canvas canvas;
    GPage page;
    page.header()->addString(VLString("head"));
    page.body()->addString(VLString("enormousword"));
    page.fit(canvas.dc.get(), CRect(10, 0, 60, 100));
    // Twelve characters at 10 make 120, wider than the 50 units offered. The header needs just 40
    // but takes the same width.
    EXPECT_EQ(page.width(), 120);
    EXPECT_EQ(page.header()->width(), 120);
}

TEST_F(Pages, ClearDropsThePrintedPages)
{
    PrinterCanvas canvas;
    GPage page;
    page.body()->addString(VLString("words to print"));
    page.fit(canvas.dc.get(), CRect(0, 0, 500, 1000));
    ASSERT_EQ(page.getPageCount(), 1u);
    // A rebuild while a job runs: the job's next page must not reach the deleted paragraphs.
    page.clear();
    EXPECT_EQ(page.getPageCount(), 0u);
    measure.drawn.clear();
    page.draw(canvas.dc.get(), CRect(0, 0, 500, 1000), 0);
    EXPECT_TRUE(measure.drawn.empty());
}

TEST_F(Pages, PrintedLinesKeepTheirAlignmentAndFootersSitOnTheBottomEdge)
{
    PrinterCanvas canvas;
    GPage page;
    page.header()->addString(VLString("head"));
    page.footer()->addString(VLString("foot"));
    // Header and footer take 40 of the 1000 units, leaving 960, or 48 lines: the second page gets
    // the other 12.
    GParagraph* centred = linesParagraph(&page, 60);
    centred->setHAlign(2);
    page.addParagraph(centred, GPage::Body);
    const CRect rect(100, 50, 600, 1050);
    page.fit(canvas.dc.get(), rect);
    ASSERT_EQ(page.getPageCount(), 2u);
    measure.drawn.clear();
    // Page numbers start at 0, so this is the second page. It has to repeat the header first and
    // the footer last.
    page.draw(canvas.dc.get(), rect, 1);
    ASSERT_FALSE(measure.drawn.empty());
    EXPECT_EQ(measure.drawn.front().text, VLString("head"));
    EXPECT_EQ(measure.drawn.back().text, VLString("foot"));
    // The footer line's baseline: 20 above the bottom plus the ascent.
    EXPECT_EQ(measure.drawn.back().rect.top, 1050 - 20 + FixedAdvanceMeasure::kAscent);
    for (const FixedAdvanceMeasure::Drawn& drawn : measure.drawn) {
        if (drawn.text == VLString("w")) {
            EXPECT_EQ(drawn.rect.left, 100 + (500 - 10) / 2) << "a line of the split centred paragraph";
        }
    }
    measure.drawn.clear();
    // Two pages make 0 and 1 the valid numbers; one past the end and a negative number both draw
    // nothing.
    page.draw(canvas.dc.get(), rect, 2);
    page.draw(canvas.dc.get(), rect, -1);
    EXPECT_TRUE(measure.drawn.empty());
}

} // namespace

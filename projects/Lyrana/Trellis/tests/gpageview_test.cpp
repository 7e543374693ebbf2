// The page view: scroll arithmetic, wheel accumulation, the printable rectangle, and a whole
// print job into a PDF read back for its page count.
#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QPdfDocument>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <Trellis/gfont.h>
#include <Trellis/gpage.h>
#include <Trellis/gpageview.h>
#include <Trellis/gparagraph.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"
#include "fakemeasure.h"

namespace {

using vell::VLString;

class PageViews : public desktop::testing::QtAppTest {};

TEST_F(PageViews, ScrollArithmetic)
{
    struct Case {
        int position, delta, total, visible, expected;
    };
    const Case cases[] = {
        {0, 10, 100, 50, 10}, {45, 10, 100, 50, 50}, {5, -10, 100, 50, 0}, {0, 10, 40, 50, 0},
        // A page 100,000 pixels high scrolls to its end by pixels.
        {0, 200000, 100000, 600, 99400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gScrollClamp(c.position, c.delta, c.total, c.visible), c.expected) << c.position << "+" << c.delta;
    EXPECT_EQ(gScrollPageStep(400, 16), 384);
    EXPECT_EQ(gScrollPageStep(10, 16), 16);
}

TEST_F(PageViews, SmallWheelDeltasAddUpToALine)
{
    GWheelAccumulator wheel;
    EXPECT_EQ(wheel.add(60), 0);
    EXPECT_EQ(wheel.add(60), 1);
    EXPECT_EQ(wheel.add(240), 2);
    EXPECT_EQ(wheel.add(-60), 0);
    EXPECT_EQ(wheel.add(-180), -2);
}

TEST_F(PageViews, PrintRectTakesEachUnprintableStripFromTheLayout)
{
    const GMargin margins(10, 10, 15, 15);
    // A4 at 600 dpi: 4960 x 7016. 15 mm = 354 units, 10 mm = 236.
    const QRect paper(0, 0, 4960, 7016);
    EXPECT_EQ(gPrintRect(margins, 600, 600, paper, paper), CRect(354, 236, 4960 - 354, 7016 - 236));
    // Printable area offset by 100 on the left and top, 300 and 200 narrower on the right and
    // bottom: left 254, right edge from the paper's own right strip.
    const QRect printable(100, 100, 4960 - 400, 7016 - 300);
    const CRect rect = gPrintRect(margins, 600, 600, paper, printable);
    EXPECT_EQ(rect, CRect(254, 136, 4960 - 100 - 354, 7016 - 100 - 236));
    // Margins inside the unprintable strips stop at the printable area.
    EXPECT_EQ(gPrintRect(GMargin(0, 0, 0, 0), 600, 600, paper, printable), CRect(0, 0, 4960 - 400, 7016 - 300));
}

class SongView : public GPageView {
protected:
    void BuildPage() override
    {
        ++builds;
        page().clear();
        page().setDefaultFont(GFont(VLString("Liberation Sans"), 11, 0, RGB(0, 0, 0)));
        page().header()->addString(VLString("Heading"));
        for (int i = 0; i < 200; ++i)
            page().body(true)->addString(VLString("Line of the song"));
        for (GObject* object : page().paragraphs(GPage::Body))
            object->setHAlign(2);
        // One long centred paragraph that the pages split between lines.
        GParagraph* verse = page().body(true);
        verse->setHAlign(2);
        for (int i = 0; i < 150; ++i)
            verse->addString(VLString("Verse\n"));
        setPageBuilt(true);
    }

public:
    int builds = 0;
};

TEST_F(PageViews, WheelAndKeysScrollTheWindow)
{
    SongView view;
    view.resize(300, 200);
    view.show();
    view.Rebuild();
    EXPECT_EQ(view.builds, 1);
    ASSERT_GT(view.page().height(), 1000);
    const QPointF at(10, 10);
    auto wheel = [&](int delta) {
        QWheelEvent event(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &event);
    };
    wheel(-60);
    EXPECT_EQ(view.GetScrollPosition().y, 0);
    wheel(-60);
    EXPECT_EQ(view.GetScrollPosition().y, view.lineStep().cy);
    view.OnScrollPageEnd();
    EXPECT_EQ(view.GetScrollPosition().y, view.page().height() + 12 - view.viewport()->height());
    view.OnScrollPageHome();
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, 0));
}

/* One word a paragraph: "w0" .. "w99", each line 20 high with the fixed-advance measure. */
class NumberedLinesView : public GPageView {
protected:
    void BuildPage() override
    {
        page().clear();
        for (int i = 0; i < 100; ++i)
            page().body(true)->addString(VLString("w") + VLString::number(i));
        setPageBuilt(true);
    }
};

TEST_F(PageViews, ScrolledWindowDrawsThePartOfThePageInView)
{
    FixedAdvanceMeasure measure;
    NumberedLinesView view;
    view.resize(300, 200);
    view.show();
    view.Rebuild();
    ASSERT_EQ(view.page().height(), 2000);
    const int visible = view.viewport()->height();
    view.OnScrollPageEnd();
    const int scrolled = view.GetScrollPosition().y;
    ASSERT_GT(scrolled, 1000);
    measure.drawn.clear();
    view.viewport()->grab();
    // Every line whose box meets the window is drawn, the last one included.
    std::vector<int> expected;
    for (int i = 0; i < 100; ++i) {
        const int top = GPageView::kMarginY - scrolled + 20 * i;
        if (top + 20 > 0 && top < visible)
            expected.push_back(i);
    }
    ASSERT_FALSE(expected.empty());
    for (const int i : expected) {
        const VLString word = VLString("w") + VLString::number(i);
        const bool found = std::any_of(measure.drawn.begin(), measure.drawn.end(),
                                       [&](const FixedAdvanceMeasure::Drawn& d) { return d.text == word; });
        EXPECT_TRUE(found) << "line " << i << " in view is not drawn";
    }
}

TEST_F(PageViews, PrintsEveryPageIntoAPdf)
{
    QTemporaryDir dir;
    SongView view;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("song.pdf")));
    int asked = 0;
    view.setPrintDialogRunner([&](QPrinter&) { return ++asked, false; });
    EXPECT_FALSE(view.print(printer));
    EXPECT_EQ(asked, 1);
    view.setPrintDialogRunner([](QPrinter&) { return true; });
    EXPECT_TRUE(view.print(printer));
    EXPECT_FALSE(view.printing());
    EXPECT_GT(view.page().getPageCount(), 1u);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(printer.outputFileName()), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), int(view.page().getPageCount()));
    for (int i = 0; i < pdf.pageCount(); ++i) {
        EXPECT_TRUE(pdf.getAllText(i).text().contains(QStringLiteral("Heading"))) << "page " << i;
        // The split centred body lines stay centred: the ink below the header is symmetric
        // about the middle of the printable width within a few pixels.
        QImage image(595, 842, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).drawImage(0, 0, pdf.render(i, QSize(595, 842)));
        const QRect ink = inkBox(image.copy(0, 120, image.width(), 600));
        ASSERT_FALSE(ink.isNull()) << "page " << i;
        EXPECT_NEAR(ink.left() + ink.width() / 2.0, 595 / 2.0, 6) << "page " << i;
    }
}

} // namespace

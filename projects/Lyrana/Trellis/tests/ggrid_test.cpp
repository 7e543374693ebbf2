// Grids: the settings chains of a cell, column sizing (shrink to the widest word, expand to the
// minimum width, spans), borders, and device resolutions other than the screen's.
#include <memory>

#include <QImage>
#include <QPainter>

#include <Trellis/ggrid.h>
#include <Trellis/qtext.h>
#include <Trellis/gwords.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"
#include "fakemeasure.h"

namespace {

using vell::VLString;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

/* A white image at a resolution, with a painter and a device context on it. */
struct DeviceImage {
    QImage image;
    QPainter painter;
    CDC dc;
    DeviceImage(int width, int height, int dpi)
        : image(desktop::newImage(QSize(width, height), dpi)), painter((image.fill(Qt::white), &image)),
          dc(&painter) {}
    const QImage& finish()
    {
        painter.end();
        return image;
    }
};

class Grids : public desktop::testing::QtAppTest {
protected:
    Canvas canvas{600, 400};
    FixedAdvanceMeasure measure;
    CDC* dc() { return canvas.dc.get(); }

    static std::unique_ptr<GGrid> grid(int rows, int columns)
    {
        auto result = std::make_unique<GGrid>();
        result->setColumnCount(columns);
        for (int r = 0; r < rows; ++r)
            result->addRow();
        return result;
    }
};

TEST_F(Grids, BuildsOneCellPerRowAndColumn)
{
    GGrid g;
    g.addRow();
    g.setColumnCount(2);
    g.addRow();
    g.setColumnCount(1); // never removes
    EXPECT_EQ(g.columnCount(), 2);
    EXPECT_EQ(g.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(g.row(r)->index(), r);
        for (int c = 0; c < 2; ++c) {
            ASSERT_NE(g.cell(r, c), nullptr);
            EXPECT_EQ(g.cell(r, c)->row(), g.row(r));
            EXPECT_EQ(g.cell(r, c)->column(), g.column(c));
            EXPECT_EQ(g.cell(r, c)->owner(), &g);
        }
    }
    EXPECT_EQ(g.cell(2, 0), nullptr);
    EXPECT_EQ(g.cell(0, 2), nullptr);
    EXPECT_EQ(g.cell(-1, 0), nullptr);
    EXPECT_EQ(g.column(2), nullptr);
}

TEST_F(Grids, RowsTakeTheirParityColoursUnlessAnotherLevelSetsOne)
{
    auto g = grid(3, 2);
    g->setEvenRowBackgroundColor(kRed);
    g->setOddRowBackgroundColor(kGreen);
    g->setEvenColumnBackgroundColor(kGrey);
    g->setEvenRowForegroundColor(kBlue);
    EXPECT_EQ(g->cell(0, 0)->bgColor(), kRed);
    EXPECT_EQ(g->cell(1, 1)->bgColor(), kGreen);
    EXPECT_EQ(g->cell(2, 1)->bgColor(), kRed);
    EXPECT_EQ(g->cell(0, 0)->fgColor(), kBlue);
    // No row colour for odd rows: the column parity colour, then the system colour.
    EXPECT_EQ(g->cell(1, 0)->fgColor(), gWindowTextColor());

    g->column(1)->bgColor(kBlue);
    EXPECT_EQ(g->cell(1, 1)->bgColor(), kBlue); // a column colour beats row parity
    g->bgColor(kGrey);
    EXPECT_EQ(g->cell(1, 0)->bgColor(), kGrey); // so does the grid's own
}

TEST_F(Grids, CellBeatsRowBeatsColumnForColoursAndColumnBeatsRowForAlignment)
{
    auto g = grid(2, 2);
    GGridCell* cell = g->cell(1, 1);
    g->fgColor(kGrey);
    g->column(1)->fgColor(kGreen);
    EXPECT_EQ(cell->fgColor(), kGreen);
    g->row(1)->fgColor(kBlue);
    EXPECT_EQ(cell->fgColor(), kBlue);
    cell->fgColor(kRed);
    EXPECT_EQ(cell->fgColor(), kRed);
    EXPECT_EQ(g->cell(0, 0)->fgColor(), kGrey);

    g->row(1)->setBorder(GOBJ_BORDER_LEFT, kBlue);
    g->column(1)->setBorder(GOBJ_BORDER_TOP, kGreen);
    EXPECT_EQ(cell->borderColor(), kBlue);
    EXPECT_EQ(g->cell(0, 1)->borderColor(), kGreen);
    EXPECT_EQ(g->cell(0, 0)->borderColor(), CLR_NONE);

    g->setHAlign(3); // the grid's alignment is not consulted
    EXPECT_EQ(cell->getHAlign(false), 0);
    g->row(1)->setHAlign(2);
    EXPECT_EQ(cell->getHAlign(false), 2);
    g->column(1)->setHAlign(1);
    EXPECT_EQ(cell->getHAlign(false), 1);
    g->row(1)->setVAlign(12);
    EXPECT_EQ(cell->getVAlign(false), 12);
    EXPECT_EQ(cell->getVAlign(true), 0);
    cell->setHAlign(3);
    EXPECT_EQ(cell->getHAlign(true), 3);
}

TEST_F(Grids, CellFontComesFromCellColumnRowThenGrid)
{
    auto g = grid(1, 1);
    GGridCell* cell = g->cell(0, 0);
    EXPECT_EQ(cell->font(), nullptr);
    g->setFont(GFont(VLString("Arial"), 8, 0, 0));
    EXPECT_EQ(cell->font()->size(), 8.0);
    g->row(0)->setFont(GFont(VLString("Arial"), 9, 0, 0));
    EXPECT_EQ(cell->font()->size(), 9.0);
    g->column(0)->setFont(GFont(VLString("Arial"), 10, 0, 0));
    EXPECT_EQ(cell->font()->size(), 10.0);
    cell->setFont(GFont(VLString("Arial"), 11, 0, 0));
    EXPECT_EQ(cell->font()->size(), 11.0);
    cell->useDefaultFont();
    g->column(0)->useDefaultFont();
    EXPECT_EQ(cell->font()->size(), 9.0);
}

TEST_F(Grids, CellSizeIsTheTextPlusPadding)
{
    auto g = grid(1, 2);
    g->cell(0, 0)->setText(VLString("abc"));
    g->cell(0, 1)->setText(VLString("line one\nline two"));
    EXPECT_EQ(g->fit(dc(), CRect(0, 0, 500, 500)), 1); // a grid always ends the line
    EXPECT_EQ(g->cell(0, 0)->size(), CSize(38, 22));
    EXPECT_EQ(g->cell(0, 1)->size(), CSize(88, 42));
    EXPECT_EQ(g->column(0)->width(), 38);
    EXPECT_EQ(g->row(0)->size(), CSize(126, 42));
    EXPECT_EQ(g->size(), CSize(126, 42));
    // An empty cell is one line high.
    g->cell(0, 0)->setText(VLString());
    g->fit(dc(), CRect(0, 0, 500, 500));
    EXPECT_EQ(g->cell(0, 0)->size(), CSize(8, 22));
}

TEST_F(Grids, ShrinkableColumnNarrowsToItsWidestWordAndWraps)
{
    auto g = grid(1, 2);
    g->column(0)->setShrink(true);
    g->cell(0, 0)->setText(VLString("aaaa bbbbbbbb cc dddd")); // 210 on one line
    g->cell(0, 1)->setText(VLString("xyz"));
    struct ShrinkCase {
        int maxPercent;
        int column0;
        CSize gridSize;
    };
    const ShrinkCase cases[] = {
        {100, 218, CSize(256, 22)}, // fits in 300: nothing shrinks
        {50, 112, CSize(150, 62)},  // 106 over the 150 maximum: the column gives it up and wraps
        {20, 88, CSize(126, 62)},   // never below the widest word (80) plus padding
    };
    for (const ShrinkCase& c : cases) {
        g->setMaxWidthPercent(c.maxPercent);
        g->fit(dc(), CRect(0, 0, 300, 1000));
        EXPECT_EQ(g->column(0)->width(), c.column0) << c.maxPercent;
        EXPECT_EQ(g->column(0)->minWidth(), 88) << c.maxPercent;
        EXPECT_EQ(g->column(1)->width(), 38) << c.maxPercent;
        EXPECT_EQ(g->size(), c.gridSize) << c.maxPercent;
        EXPECT_EQ(g->row(0)->width(), c.gridSize.cx);
    }
}

TEST_F(Grids, ExpandableColumnsTakeTheShortfallToTheMinimumWidth)
{
    auto g = grid(2, 3);
    for (int c = 0; c < 3; ++c)
        g->cell(0, c)->setText(VLString("ab")); // 28 each
    g->setMinWidthPercent(100);
    g->column(1)->setExpand(true);
    g->fit(dc(), CRect(0, 0, 200, 1000));
    EXPECT_EQ(g->column(0)->width(), 28);
    EXPECT_EQ(g->column(1)->width(), 144);
    EXPECT_EQ(g->column(2)->width(), 28);
    EXPECT_EQ(g->size(), CSize(200, 44));
    EXPECT_EQ(g->row(1)->width(), 200);

    // Two expandable columns share it; the later one takes the odd unit.
    g->column(2)->setExpand(true);
    g->fit(dc(), CRect(0, 0, 201, 1000));
    EXPECT_EQ(g->column(1)->width(), 28 + 58); // 117 short
    EXPECT_EQ(g->column(2)->width(), 28 + 59);
    EXPECT_EQ(g->width(), 201);
}

TEST_F(Grids, SpanningCellWidensTheColumnsItCovers)
{
    auto g = grid(2, 3);
    GGridCell* wide = g->cell(0, 0);
    wide->spanCols(2);
    wide->setText(VLString("abcdefghijklmnop")); // 168 with padding
    g->cell(0, 2)->setText(VLString("z"));
    for (int c = 0; c < 3; ++c)
        g->cell(1, c)->setText(VLString("a"));
    g->fit(dc(), CRect(0, 0, 500, 1000));
    // No expandable column: the first column of the span takes it all.
    EXPECT_EQ(g->column(0)->width(), 168);
    EXPECT_EQ(g->column(1)->width(), 18);
    EXPECT_EQ(g->column(2)->width(), 18);
    g->draw(dc(), CRect(0, 0, 500, 1000));
    ASSERT_EQ(measure.drawn.size(), 5u);
    EXPECT_EQ(measure.drawn[0].rect, CRect(4, 1, 186 - 4, 22 - 1));
    // The next cell starts after both columns.
    EXPECT_EQ(measure.drawn[1].text, VLString("z"));
    EXPECT_EQ(measure.drawn[1].rect.left, 186 + 4);

    // Expandable columns of the span share the missing width instead.
    g->column(0)->setExpand(true);
    g->column(1)->setExpand(true);
    g->fit(dc(), CRect(0, 0, 500, 1000));
    EXPECT_EQ(g->column(0)->width(), 84);
    EXPECT_EQ(g->column(1)->width(), 84);

    // A span past the last column covers the columns that exist.
    g->cell(1, 2)->spanCols(5);
    g->cell(1, 2)->setText(VLString("abcdefgh"));
    g->fit(dc(), CRect(0, 0, 500, 1000));
    EXPECT_EQ(g->column(2)->width(), 88);
}

TEST_F(Grids, DrawsRowsByAlignmentAndStopsBelowTheRectangle)
{
    auto g = grid(4, 1);
    for (int r = 0; r < 4; ++r)
        g->cell(r, 0)->setText(VLString("r") + VLString::number(r)); // 28 × 22
    g->setHAlign(2);
    g->fit(dc(), CRect(0, 0, 100, 1000));
    g->draw(dc(), CRect(0, 0, 100, 40)); // the second row reaches below: drawing stops there
    ASSERT_EQ(measure.drawn.size(), 2u);
    EXPECT_EQ(measure.drawn[0].rect.left, 36 + 4);
    EXPECT_EQ(measure.drawn[1].rect.top, 22 + 1);
    measure.drawn.clear();
    g->draw(dc(), CRect(0, -30, 100, 1000), 0, 3); // rows above 0 are passed over
    ASSERT_EQ(measure.drawn.size(), 3u);
    EXPECT_EQ(measure.drawn[0].text, VLString("r1"));
}

TEST_F(Grids, CellDrawsUnclippedInItsColourAndCentresItsTextBlock)
{
    auto g = grid(1, 2);
    g->cell(0, 0)->setText(VLString("two\nlines")); // 42 high
    GGridCell* cell = g->cell(0, 1);
    cell->setText(VLString("one"));
    cell->setVAlign(8);
    cell->setHAlign(3);
    cell->fgColor(kRed);
    g->column(1)->setShrink(true);
    g->fit(dc(), CRect(0, 0, 500, 500));
    g->draw(dc(), CRect(0, 0, 500, 500));
    ASSERT_EQ(measure.drawn.size(), 2u);
    const auto& drawn = measure.drawn[1];
    EXPECT_EQ(drawn.format, DT_NOPREFIX | DT_NOCLIP | DT_WORDBREAK | DT_RIGHT);
    EXPECT_EQ(drawn.color, kRed);
    // The 22-high cell in a 42-high row: its text block moves down by half the difference.
    EXPECT_EQ(drawn.rect.top, 1 + 10);
    EXPECT_EQ(drawn.rect.left, 58 + 4);
}

TEST_F(Grids, BordersNeedBitsAndAColour)
{
    auto g = grid(2, 2);
    g->cell(0, 0)->setBorder(GOBJ_BORDER, CLR_NONE);
    g->row(1)->setBorder(GOBJ_BORDER, CLR_NONE);
    g->column(1)->setBorder(GOBJ_BORDER, CLR_NONE);
    g->cell(1, 1)->setBorder(GOBJ_BORDER, CLR_NONE);
    g->fit(dc(), CRect(10, 10, 300, 300));
    g->drawBorders(dc(), CRect(10, 10, 300, 300));
    EXPECT_TRUE(inkBox(canvas.finish()).isNull());

    Canvas second(600, 400);
    auto h = grid(1, 1);
    h->cell(0, 0)->setText(VLString("abc"));
    h->cell(0, 0)->setBorder(GOBJ_BORDER_BOTTOM, kRed);
    h->fit(second.dc.get(), CRect(10, 10, 300, 300));
    h->drawBorders(second.dc.get(), CRect(10, 10, 300, 300));
    const QImage& image = second.finish();
    const QRect ink = inkBox(image); // the bottom edge at 10 + 22, 38 long
    EXPECT_EQ(ink.top(), 32);
    EXPECT_EQ(ink.height(), 1);
    EXPECT_NEAR(ink.left(), 10, 1);
    EXPECT_NEAR(ink.width(), 38, 2);
    EXPECT_EQ(image.pixelColor(20, 32), QColor(255, 0, 0));
}

TEST_F(Grids, PaddingPensAndTheShrinkLimitFollowTheDeviceResolution)
{
    DeviceImage printer(1200, 800, 600); // 600 / 96 = 6.25
    auto g = grid(1, 2);
    g->cell(0, 0)->setText(VLString("abc"));
    g->column(1)->setShrink(true);
    g->cell(0, 1)->setText(VLString("aaaa bbbbbbbb"));
    g->setMaxWidthPercent(1);
    g->fit(&printer.dc, CRect(0, 0, 1000, 1000));
    // Padding 4, 4, 1, 1 screen pixels: 25, 25, 6, 6 device units.
    EXPECT_EQ(g->cell(0, 0)->size(), CSize(30 + 50, 20 + 12));
    // The shrink limit is the widest word plus the converted padding, so the word still fits
    // between the paddings and cannot run into the next cell.
    EXPECT_EQ(g->column(1)->width(), 80 + 50);
    g->draw(&printer.dc, CRect(0, 0, 1000, 1000));
    ASSERT_EQ(measure.drawn.size(), 2u);
    EXPECT_EQ(measure.drawn[1].rect.Width(), 80);

    // Pens are as wide as the ratio of resolutions, whole: 6 units.
    g->row(0)->setBorder(GOBJ_BORDER_LEFT | GOBJ_BORDER_TOP, kBlue);
    g->drawBorders(&printer.dc, CRect(100, 100, 1000, 1000));
    const QImage& image = printer.finish();
    int verticalWidth = 0;
    int horizontalWidth = 0;
    for (int i = 80; i < 120; ++i) {
        verticalWidth += image.pixelColor(i, 130) == QColor(0, 0, 255) ? 1 : 0;
        horizontalWidth += image.pixelColor(150, i) == QColor(0, 0, 255) ? 1 : 0;
    }
    EXPECT_EQ(verticalWidth, 6);
    EXPECT_EQ(horizontalWidth, 6);
}

TEST_F(Grids, ClearKeepsRowsAndColumnsAndMarksTheGridChanged)
{
    auto g = grid(2, 2);
    g->add(new GString(VLString("stray")), true);
    g->clear();
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_TRUE(g->objects().isEmpty());
    EXPECT_TRUE(g->changed());
}

TEST_F(Grids, CellTakesItsContentsSize)
{
    auto g = grid(1, 1);
    auto* word = new GString(VLString("contents"));
    g->cell(0, 0)->setContents(word);
    EXPECT_EQ(word->owner(), g->cell(0, 0));
    g->fit(dc(), CRect(0, 0, 500, 500));
    EXPECT_EQ(g->cell(0, 0)->size(), CSize(80, 20));
    EXPECT_EQ(g->column(0)->width(), 80);
    g->cell(0, 0)->setContents(new GNewLine); // the word is deleted (ASan checks)
}

/* Without the fake: the widest-word rule against the drawing layer's own line breaking. */
class GridsOnTheDevice : public desktop::testing::QtAppTest {};

TEST_F(GridsOnTheDevice, NarrowestColumnHoldsEveryWordTheDrawingLayerKeepsWhole)
{
    const char* texts[] = {"up-to-date", "A/B", "see up-to-date A/B", "tab\tseparated words"};
    for (const char* text : texts) {
        Canvas canvas(800, 300);
        GGrid g;
        g.setColumnCount(2);
        g.addRow();
        g.setFont(GFont(VLString("Arial"), 14, 0, 0));
        g.column(0)->setShrink(true);
        g.cell(0, 0)->setText(VLString(text));
        g.cell(0, 1)->setText(VLString("next"));
        g.setMaxWidthPercent(1);
        g.fit(canvas.dc.get(), CRect(0, 0, 700, 300));
        const int inner = g.column(0)->width() - 8;
        // Laid out by the drawing layer in the room left between the paddings, no line may
        // be wider than that room.
        GFont(VLString("Arial"), 14, 0, 0).select(canvas.dc.get());
        CRect box(0, 0, inner, 10000);
        canvas.dc->DrawText(trellis::toQString(VLString(text)), &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        EXPECT_LE(box.Width(), inner) << text;
        // A word measured alone is never split by the drawing layer at that width.
        for (const VLString& word : gSplitWords(VLString(text))) {
            const CSize alone = canvas.dc->GetTextExtent(trellis::toQString(word));
            CRect wordBox(0, 0, alone.cx, 10000);
            canvas.dc->DrawText(trellis::toQString(word), &wordBox, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            EXPECT_EQ(wordBox.Height(), alone.cy) << text;
        }
    }
}

} // namespace

// Page layout rendered offscreen with the real fonts, checked by sampled pixels: a bordered
// grid with row parity colours, and words standing on their baseline.
#include <Trellis/ggrid.h>
#include <Trellis/gparagraph.h>
#include <Trellis/gwords.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"

namespace {

using vell::VLString;

class LayoutRender : public desktop::testing::QtAppTest {};

TEST_F(LayoutRender, BorderedGridPaintsParityRowsAndCellBorders)
{
    Canvas canvas(400, 300);
    GGrid grid;
    grid.setFont(GFont(VLString("Arial"), 12, 0, RGB(0, 0, 0)));
    grid.setColumnCount(2);
    for (int r = 0; r < 3; ++r) {
        GGridRow* row = grid.addRow();
        for (int c = 0; c < 2; ++c) {
            row->cell(c)->setText(VLString("Cell ") + VLString::number(r * 2 + c));
            row->cell(c)->setBorder(GOBJ_BORDER, RGB(0, 0, 0));
        }
    }
    grid.setEvenRowBackgroundColor(RGB(255, 200, 200));
    grid.setOddRowBackgroundColor(RGB(200, 255, 200));
    const CRect area(20, 20, 380, 280);
    grid.fit(canvas.dc.get(), area);
    grid.draw(canvas.dc.get(), area);
    grid.drawBorders(canvas.dc.get(), area);
    const int rowHeight = grid.row(0)->height();
    const int column0 = grid.column(0)->width();
    const QImage& image = canvas.finish();

    // Inside the left padding of each row (no text there): the parity colour.
    EXPECT_EQ(image.pixelColor(22, 20 + rowHeight / 2), QColor(255, 200, 200));
    EXPECT_EQ(image.pixelColor(22, 20 + rowHeight + rowHeight / 2), QColor(200, 255, 200));
    EXPECT_EQ(image.pixelColor(22, 20 + 2 * rowHeight + rowHeight / 2), QColor(255, 200, 200));
    // Borders: the grid's left edge, the line between the columns, a line between rows.
    EXPECT_EQ(image.pixelColor(20, 20 + rowHeight / 2), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(20 + column0, 20 + rowHeight / 2), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(22, 20 + rowHeight), QColor(0, 0, 0));
    // Outside the grid nothing is painted.
    EXPECT_EQ(image.pixelColor(20 + grid.width() + 3, 30), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(30, 20 + 3 * rowHeight + 3), QColor(255, 255, 255));
    // Text is drawn in each cell (dark pixels inside the first cell, right of its padding).
    const QRect firstCellInk = inkBox(image.copy(24, 21, column0 - 8, rowHeight - 2), qRgb(255, 200, 200));
    EXPECT_FALSE(firstCellInk.isNull());
}

TEST_F(LayoutRender, WordStandsOnItsBaseline)
{
    Canvas canvas(400, 200);
    GParagraph paragraph;
    paragraph.setDefaultFont(GFont(VLString("Arial"), 20, 0, RGB(0, 0, 0)));
    paragraph.addString(VLString("H"));
    const CRect area(10, 40, 390, 190);
    paragraph.fit(canvas.dc.get(), area);
    auto* word = static_cast<GString*>(paragraph.objects()[0]);
    paragraph.draw(canvas.dc.get(), area);
    const QRect ink = inkBox(canvas.finish());
    ASSERT_FALSE(ink.isNull());
    // A capital H sits on the baseline: its lowest ink row is just above it.
    EXPECT_NEAR(ink.bottom() + 1, 40 + word->ascent(), 1);
    EXPECT_GE(ink.left(), 10);
    EXPECT_LT(ink.left(), 16);
    EXPECT_LE(ink.right(), 10 + word->width());
}

TEST_F(LayoutRender, WordIsClippedToItsRectangle)
{
    Canvas canvas(300, 100);
    GString word(VLString("WWWWWWWW"));
    GFont font(VLString("Arial"), 20, 0, RGB(0, 0, 0));
    GParagraph owner;
    owner.setDefaultFont(font);
    word.owner(&owner);
    word.fit(canvas.dc.get(), CRect(0, 0, 300, 100));
    ASSERT_GT(word.width(), 60);
    word.draw(canvas.dc.get(), CRect(10, 10, 60, 60));
    const QRect ink = inkBox(canvas.finish());
    ASSERT_FALSE(ink.isNull());
    EXPECT_LT(ink.right(), 60);
    EXPECT_GE(ink.left(), 10);
}

} // namespace

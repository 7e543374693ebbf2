// Tables and boxed objects: the box model, cell and column sizing, expandable columns, the
// settings chains, the add helpers and the fills below the rows.
#include <Trellis/gblockobject.h>
#include <Trellis/gtable.h>
#include <desktop/testing/qtapptest.h>

#include "canvas.h"
#include "fakemeasure.h"

namespace {

using vell::VLString;

// Checks how boxes and tables turn their contents into sizes, and sizes into filled areas. The
// layout tests build a box or table, run fit and read the widths and heights back; the drawing
// tests then look at canvas pixels and at the text calls the fake measure recorded. Expected sizes
// rest on that measure: 10 units a character and 20 a text line, to which a cell adds 8 across and
// 2 down as padding. A table's sizes are read only after fit, and a changed text needs another fit
// before they follow.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);

class Tables : public desktop::testing::QtAppTest {
protected:
    Canvas canvas{400, 300};
    // No test hands this to a table, yet its drawn list fills while a table draws. It has to live
    // as long as the test, since the expected numbers rest on its fixed advances.
    FixedAdvanceMeasure measure;
    CDC* dc() { return canvas.dc.get(); }
};

/* Contents of a fixed size. */
class FixedBox : public GBlockObject {
public:
    // Border 1 and padding 2 take 3 units off each side, so contents of 40 by 10 make a box of 46
    // by 16.
    FixedBox() : GBlockObject(nullptr, CLR_NONE, CLR_NONE, 1, GPadding(2, 2, 2, 2)) {}
    int fitContents(CDC*, CRect rect) override
    {
        // Kept so that a test can see how much the box took off for border and padding.
        contentsRect = rect;
        // Ignores the room offered, which lets a test make the contents wider than the box's
        // percentage of it.
        size(40, 10);
        return 0;
    }
    int drawContents(CDC*, CRect rect) override
    {
        contentsRect = rect;
        return 0;
    }
    CRect contentsRect;
};

TEST_F(Tables, BoxAddsBorderAndPaddingAndFitsOnlyWhenNarrowerThanTheRoom)
{
    struct BoxCase {
        int room;
        int width;
        int result;
    };
    // Half of 200 is 100, more than the 46 the contents need, so the percentage decides. Half of
    // 60 is 30 and half of 46 is 23, so 46 wins both times; only in the last case is the box no
    // narrower than the room, hence -1.
    const BoxCase cases[] = {{200, 100, 0}, {60, 46, 0}, {46, 46, -1}};
    for (const BoxCase& c : cases) {
        FixedBox box;
        box.setWidthPercent(50);
        EXPECT_EQ(box.fit(dc(), CRect(10, 20, 10 + c.room, 500)), c.result) << c.room;
        EXPECT_EQ(box.size(), CSize(c.width, 10 + 6)) << c.room;
        // The contents are offered the whole room less 3 a side, not the 50 percent: a room of 200
        // gives 13 to 207.
        EXPECT_EQ(box.contentsRect, CRect(13, 23, 10 + c.room - 3, 497));
    }
    FixedBox box;
    // Nothing was set and there is no owner, yet neither alignment is 0: a box starts with values
    // of its own.
    EXPECT_EQ(box.getHAlign(), 2);
    EXPECT_EQ(box.getVAlign(), 8);
}

TEST_F(Tables, BoxDrawsBackgroundAndNestedFrames)
{
    FixedBox box;
    box.setBackgroundColor(kYellow);
    box.setBorder(kBlue, 2);
    box.draw(dc(), CRect(10, 10, 60, 40));
    // The border of 2 replaces the 1 from the constructor; with the padding of 2 the contents
    // start 4 in from each edge. No fit ran, so draw works this out from its own rectangle.
    EXPECT_EQ(box.contentsRect, CRect(14, 14, 56, 36));
    const QImage& image = canvas.finish();
    EXPECT_EQ(image.pixelColor(10, 20), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(11, 20), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(12, 20), QColor(255, 255, 0));
    // Right and bottom edges are exclusive: (59, 39) is the last frame pixel, (60, 40) still the
    // bare canvas.
    EXPECT_EQ(image.pixelColor(59, 39), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(60, 40), QColor(255, 255, 255));
}

TEST_F(Tables, TableWithoutRowsIsEmptyUnlessAColumnExpands)
{
    GTable table;
    EXPECT_EQ(table.fit(dc(), CRect(0, 0, 200, 100)), 0);
    EXPECT_EQ(table.size(), CSize(0, 0));
    table.addColumn();
    table.getColumn(0)->setExpand(true);
    table.setWidthPercent(50);
    table.fit(dc(), CRect(0, 0, 200, 100));
    // The expandable column takes up the whole of the wanted 50 percent of 200, while without rows
    // the height stays 0.
    EXPECT_EQ(table.size(), CSize(100, 0));
}

TEST_F(Tables, CellIsItsLinesPlusPadding)
{
    struct CellCase {
        const char* text;
        CSize size;
    };
    // The longest line sets the width: "cdef" gives 40 + 8. An empty line between two breaks
    // counts (3 * 20 + 2 = 62), but a break at the very end opens no further line, so "one\n" is
    // 22 high.
    const CellCase cases[] = {
        {"ab\ncdef", CSize(48, 42)}, {"", CSize(8, 2)}, {"one\n", CSize(38, 22)}, {"a\n\nb", CSize(18, 62)},
    };
    for (const CellCase& c : cases) {
        GTable table;
        table.add(VLString(c.text), true);
        table.fit(dc(), CRect(0, 0, 300, 300));
        EXPECT_EQ(table.getCell(0, 0)->getSize(), c.size) << c.text;
        EXPECT_EQ(table.getColumn(0)->getWidth(), c.size.cx) << c.text;
        EXPECT_EQ(table.getRow(0)->getHeight(), c.size.cy) << c.text;
        EXPECT_EQ(table.size(), c.size) << c.text;
    }
}

TEST_F(Tables, ColumnMinimumWidthHolds)
{
    GTable table;
    table.add(VLString("ab"), true);
    table.add(VLString("abcdefgh"), false);
    // The wider text needs only 88, so the minimum of 100 decides until a longer text outgrows it.
    table.getColumn(0)->setMinWidth(100);
    table.fit(dc(), CRect(0, 0, 300, 300));
    EXPECT_EQ(table.getColumn(0)->getWidth(), 100);
    EXPECT_EQ(table.size(), CSize(100, 44));
    table.getCell(1, 0)->setText(VLString("abcdefghijklmnopqrstuvwxyz"));
    table.fit(dc(), CRect(0, 0, 300, 300));
    // 26 letters make 260, plus 8 of padding.
    EXPECT_EQ(table.getColumn(0)->getWidth(), 268);
}

TEST_F(Tables, ExpandableColumnsShareTheShortfallTheSecondTakingTheOddUnit)
{
    GTable table;
    VLString texts[] = {VLString("a"), VLString("b")};
    table.add(vell::VLStringArray({texts[0], texts[1]}), true);
    table.getColumn(0)->setExpand(true);
    table.getColumn(1)->setExpand(true);
    table.setWidthPercent(100);
    // 36 wide, 101 wanted: 65 short.
    EXPECT_EQ(table.fit(dc(), CRect(0, 0, 101, 300)), -1); // as wide as the room: not narrower
    // Half of 65 rounds down to 32; the second column gets the remaining 33, so the widths add up
    // to exactly 101.
    EXPECT_EQ(table.getColumn(0)->getWidth(), 18 + 32);
    EXPECT_EQ(table.getColumn(1)->getWidth(), 18 + 33);
    EXPECT_EQ(table.size(), CSize(101, 22));
}

TEST_F(Tables, AddHelpersFillCellsThatExist)
{
    GTable table;
    table.setColumnCount(2);
    const vell::VLStringArray four({VLString("1"), VLString("2"), VLString("3"), VLString("4")});
    // The result is the index of the new row. With false the column count stays as it is, so "3"
    // and "4" have no cell and are dropped.
    EXPECT_EQ(table.add(four, false), 0);
    EXPECT_EQ(table.getColumnCount(), 2);
    EXPECT_EQ(table.getCell(0, 0)->getText(), VLString("1"));
    EXPECT_EQ(table.getCell(0, 1)->getText(), VLString("2"));
    EXPECT_EQ(table.add(four, true), 1);
    EXPECT_EQ(table.getColumnCount(), 4);
    EXPECT_EQ(table.getCell(1, 3)->getText(), VLString("4"));
    EXPECT_EQ(table.getCell(0, 3)->getText(), VLString()); // earlier rows got cells too

    GTable empty;
    // Without columns the row is still added but the text has no cell to go into. That is why the
    // next add returns 1, and why cell (0, 0), created along with the first column, is empty.
    EXPECT_EQ(empty.add(VLString("x"), false), 0);
    EXPECT_EQ(empty.getCell(0, 0), nullptr);
    empty.setCellBackgroundColor(0, 0, kRed); // nothing to set: nothing happens
    empty.setRowHAlign(5, GTABLE_RIGHT);
    EXPECT_EQ(empty.add(VLString("y"), true), 1);
    EXPECT_EQ(empty.getCell(1, 0)->getText(), VLString("y"));
    EXPECT_EQ(empty.getCell(0, 0)->getText(), VLString());
}

TEST_F(Tables, CellSettingsComeFromCellRowColumnThenTable)
{
    GTable table;
    table.setColumnCount(2);
    for (int r = 0; r < 3; ++r)
        table.addRow();
    // Rows count from 0, so rows 0 and 2 are even and row 1 is odd.
    table.setEvenRowBackgroundColor(kRed);
    table.setOddRowBackgroundColor(kGreen);
    EXPECT_EQ(table.getCell(0, 0)->getBackgroundColor(false, false), kRed);
    EXPECT_EQ(table.getCell(1, 1)->getBackgroundColor(false, false), kGreen);
    EXPECT_EQ(table.getCell(2, 0)->getBackgroundColor(false, false), kRed);
    // Nothing set anywhere: the system colours, never none.
    EXPECT_EQ(table.getCell(0, 0)->getForegroundColor(false, false), gWindowTextColor());
    table.setColumnForegroundColor(1, kBlue);
    table.setRowForegroundColor(1, kGreen);
    EXPECT_EQ(table.getCell(1, 1)->getForegroundColor(false, false), kGreen); // row beats column
    EXPECT_EQ(table.getCell(0, 1)->getForegroundColor(false, false), kBlue);
    table.setCellTextColor(1, 1, kRed);
    EXPECT_EQ(table.getCell(1, 1)->getForegroundColor(false, false), kRed);
    // With true as the first argument only the cell's own setting counts, without the fallback to
    // row, column, table or system colour.
    EXPECT_EQ(table.getCell(0, 0)->getForegroundColor(true, false), CLR_NONE);

    table.settings().setHAlign(GTABLE_RIGHT);
    EXPECT_EQ(table.getCell(0, 0)->getHAlign(false), GTABLE_RIGHT);
    // Alignment ranks the other way round from colour: both are set for cell (0, 0), and here the
    // column wins.
    table.setRowHAlign(0, GTABLE_HCENTER);
    table.setColumnHAlign(0, 0x1000);
    EXPECT_EQ(table.getCell(0, 0)->getHAlign(false), 0x1000); // the column before the row
    EXPECT_EQ(table.getCell(0, 1)->getHAlign(false), GTABLE_HCENTER);
    EXPECT_EQ(table.getCell(0, 1)->getHAlign(true), 0);
    // The extra low bits must not survive: only the vertical part is kept.
    table.setCellVAlign(0, 1, GTABLE_BOTTOM | 0x7);
    EXPECT_EQ(table.getCell(0, 1)->getVAlign(false), GTABLE_BOTTOM);

    EXPECT_EQ(table.getCell(0, 0)->getFont(false), nullptr);
    table.setFont(GFont(VLString("Arial"), 9, 0, 0));
    EXPECT_EQ(table.getCell(0, 0)->getFont(false)->size(), 9.0);
    table.getColumn(0)->setFont(GFont(VLString("Arial"), 12, 0, 0));
    EXPECT_EQ(table.getCell(0, 0)->getFont(false)->size(), 12.0);
}

TEST_F(Tables, DrawsCellsInTheirColoursAndFillsOnlyWhatHasAColour)
{
    // A background that no cell uses, so an untouched pixel can be told from one filled with the
    // window colour.
    Canvas blue(400, 300, QColor(0, 0, 255));
    GTable table;
    table.add(vell::VLStringArray({VLString("ab"), VLString("cd")}), true);
    table.setColumnBackgroundColor(1, kGreen);
    table.setCellForegroundColor(0, 0, kRed);
    table.setCellHAlign(0, 0, GTABLE_HCENTER);
    table.setCellVAlign(0, 1, GTABLE_VCENTER);
    // Both columns come out 28 wide and the row 22 high. Drawn at (10, 10), the cells span 10 to
    // 38 and 38 to 66 and the row ends at 32, which is what the sampled points rely on.
    table.fit(blue.dc.get(), CRect(0, 0, 300, 300));
    table.draw(blue.dc.get(), CRect(10, 10, 110, 60));
    ASSERT_EQ(measure.drawn.size(), 2u);
    EXPECT_EQ(measure.drawn[0].rect, CRect(14, 11, 34, 31)); // (10, 10, 38, 32) inside the padding
    EXPECT_EQ(measure.drawn[0].color, kRed);
    EXPECT_EQ(measure.drawn[0].format, DT_NOPREFIX | DT_CENTER);
    EXPECT_EQ(measure.drawn[1].format, DT_NOPREFIX | DT_VCENTER);
    const QImage& image = blue.finish();
    // Cell 0: the window colour; cell 1: its column colour.
    EXPECT_EQ(fromQColor(image.pixelColor(12, 12)), gWindowColor());
    EXPECT_EQ(image.pixelColor(50, 12), QColor(0, 255, 0));
    // Below the rows: column 0 has no colour and stays as it was, column 1 its colour, the rest
    // of the width the table's colour.
    EXPECT_EQ(image.pixelColor(12, 50), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(0, 255, 0));
    EXPECT_EQ(fromQColor(image.pixelColor(100, 50)), gWindowColor());
    // Right of the row: the row has no colour, so nothing is filled.
    EXPECT_EQ(image.pixelColor(100, 12), QColor(0, 0, 255));
}

} // namespace

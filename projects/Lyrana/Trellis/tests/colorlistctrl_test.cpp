// The colour list: columns, the row/cell mirror, colours, selection, sort order and painting.
#include <QImage>
#include <QPainter>

#include <Trellis/colorlistctrl.h>
#include <desktop/testing/qtapptest.h>

#include "texts.h"

namespace {

using vell::VLString;
using vell::VLStringArray;

// The fixture adds nothing of its own. Each test builds its own list on the stack, so no rows,
// colours or selection carry over from one test to the next.
class ColorListCtrlTest : public desktop::testing::QtAppTest {};

TEST_F(ColorListCtrlTest, SetColumnsReadsTitlesAndAlignmentWords)
{
    CColorListCtrl list;
    // A bar splits the entry only when a title stands before it and an alignment word follows.
    // "State|CENTRE" shows that upper case and this spelling are accepted, while "x|y" must give
    // the title "x" and "|right" must stay whole as a left-aligned title.
    list.SetColumns(texts({"Name", "Size|right", "State|CENTRE", "x|y", "|right"}));
    ASSERT_EQ(list.GetColumnCount(), 5);
    ASSERT_EQ(list.GetHeaderColumnCount(), 5);
    const struct {
        const char* title;
        int align;
        int format;
    } expected[] = {{"Name", 0, LVCFMT_LEFT},
                    {"Size", LCC_ALIGN_RIGHT, LVCFMT_RIGHT},
                    {"State", LCC_ALIGN_CENTER, LVCFMT_CENTER},
                    {"x", 0, LVCFMT_LEFT},
                    {"|right", 0, LVCFMT_LEFT}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.GetColumnTitle(i), VLString(expected[i].title));
        EXPECT_EQ(list.GetColumn(i)->GetTextAlign(), expected[i].align);
        // Starting at -1 sets every bit, so a call that returned true without writing the format
        // would leave the whole mask here and could not pass as left-aligned, which is zero.
        int format = -1;
        ASSERT_TRUE(list.GetColumn(i, nullptr, &format));
        EXPECT_EQ(format & LVCFMT_JUSTIFYMASK, expected[i].format);
    }
    // Index 5 is one past the last column and must give an empty title.
    EXPECT_EQ(list.GetColumnTitle(5), VLString());
    // A second set replaces the first entirely.
    list.SetColumns(texts({"One"}));
    EXPECT_EQ(list.GetColumnCount(), 1);
    EXPECT_EQ(list.GetHeaderColumnCount(), 1);
}

TEST_F(ColorListCtrlTest, MirrorFollowsInsertionsDeletionsAndNewColumns)
{
    CColorListCtrl list;
    list.SetColumns(texts({"A", "B"}));
    list.Add(texts({"r0", "x0"}));
    list.Add(texts({"r1", "x1"}));
    list.Add(texts({"r2", "x2"}));
    // The pointer is kept across the deletion below: the same row object must move from index 1 to
    // 0, not be rebuilt, so that pointers held by callers and colours set on its cells survive.
    CListCtrlRow* second = list.GetRow(1);
    list.GetCell(1, 1)->SetTextColor(0x123456);
    ASSERT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetRow(0), second);
    EXPECT_EQ(second->GetIndex(), 0);
    EXPECT_EQ(list.GetCell(0, 1)->GetText(), VLString("x1"));
    EXPECT_EQ(list.GetCell(0, 1)->GetTextColor(true), 0x123456u);
    // Two rows and two columns are left, so index 2 is just past the end in either direction and
    // gives null.
    EXPECT_EQ(list.GetRow(2), nullptr);
    EXPECT_EQ(list.GetCell(0, 2), nullptr);

    // A row inserted in the middle renumbers the rows behind it.
    EXPECT_EQ(list.Insert(1, VLString("mid")), 1);
    // The rows are now r1, mid, r2: the insertion pushed r2 from index 1 to 2, and both its stored
    // index and its text lookup must agree.
    EXPECT_EQ(list.GetRow(2)->GetIndex(), 2);
    EXPECT_EQ(list.GetCell(2, 0)->GetText(), VLString("r2"));

    // A column inserted later gives every row a cell, and cells keep their column numbers.
    list.InsertColumn(1, QStringLiteral("New"));
    // The new column goes in at 1, so "x1" moves from column 1 to column 2 and cell (0, 1) is a
    // new one.
    ASSERT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetRow(0)->GetCellCount(), 3);
    EXPECT_EQ(list.GetCell(0, 2)->GetColumnIndex(), 2);
    EXPECT_EQ(list.GetCell(0, 2)->GetText(), VLString("x1"));
    // Text written through the cell is read back through the list's item text, so the two must not
    // hold separate copies that can differ.
    list.GetCell(0, 1)->SetText(VLString("filled"));
    EXPECT_EQ(list.GetItemText(0, 1), QStringLiteral("filled"));

    ASSERT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetRow(0), nullptr);
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ColorListCtrlTest, InsertSetsImageStateImageDataAndSelection)
{
    CColorListCtrl list;
    list.SetColumns(texts({"A"}));
    int payload = 0;
    // The address of payload serves only as a unique item value; FindData must find the row by
    // that same address taken as an integer.
    const int row = list.Add(VLString("a"), -1, 3, &payload, true);
    EXPECT_EQ(list.GetItemImage(row), -1);
    EXPECT_EQ(list.GetItemStateImage(row), 3);
    EXPECT_TRUE(list.IsItemSelected(row));
    EXPECT_EQ(list.FindData(reinterpret_cast<std::uintptr_t>(&payload)), row);
    EXPECT_EQ(list.FindData(12345), -1);
    list.SetItemStateImage(row, -1);
    // State images -1 and 0 are distinct values and must each read back as set.
    EXPECT_EQ(list.GetItemStateImage(row), -1);
    list.SetItemStateImage(row, 0);
    EXPECT_EQ(list.GetItemStateImage(row), 0);
    // Row 7 does not exist; both getters answer -1, the same value as for a row without an image.
    EXPECT_EQ(list.GetItemImage(7), -1);
    EXPECT_EQ(list.GetItemStateImage(7), -1);
    // An empty array inserts nothing and acts on the item at the index.
    EXPECT_EQ(list.Insert(0, VLStringArray(), 2, -1), 0);
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemImage(0), 2);
}

TEST_F(ColorListCtrlTest, SelectionQueries)
{
    CColorListCtrl list;
    list.SetColumns(texts({"A"}));
    for (const char* t : {"a", "b", "c", "d"})
        list.Add(VLString(t));
    EXPECT_EQ(list.GetSelectedRow(), -1);
    EXPECT_EQ(list.GetFirstSelectedRow(), -1);
    list.SelectItem(1, true);
    EXPECT_EQ(list.GetSelectedRow(), 1);
    list.SelectItem(3, true);
    // GetSelectedRow gives an index only for a single selection. With rows 1 and 3 selected it
    // returns -1, as it does for none, while the first and last queries still give 1 and 3.
    EXPECT_EQ(list.GetSelectedRow(), -1);
    EXPECT_EQ(list.GetFirstSelectedRow(), 1);
    EXPECT_EQ(list.GetLastSelectedRow(), 3);
    vell::VLIntegerArray rows;
    EXPECT_EQ(list.GetSelectedRows(rows), 2);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[1], 3);
    list.SelectAllItems();
    EXPECT_EQ(list.GetSelectedRows(rows), 4);
    list.UnselectAllItems();
    EXPECT_EQ(list.GetSelectedRows(rows), 0);
}

TEST_F(ColorListCtrlTest, SortMovesRowsWithTheirMirrorAndSelection)
{
    CColorListCtrl list;
    list.SetColumns(texts({"Name", "Count"}));
    list.Add(texts({"beta", "10"}));
    list.Add(texts({"Alpha", "9"}));
    list.Add(texts({"gamma", "100"}));
    list.SetRowTextColor(0, 0x0000FF); // beta
    list.SelectItem(2, true);          // gamma

    // Compared as text the order would be 10, 100, 9, so Alpha with 9 coming first shows that the
    // column is compared as numbers.
    list.SortItemsByColumn(1, true); // numbers by value: 9, 10, 100
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("Alpha"));
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("beta"));
    EXPECT_EQ(list.GetItemText(2, 0), QStringLiteral("gamma"));
    EXPECT_EQ(list.GetRow(1)->GetTextColor(true), 0x0000FFu);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetRow(i)->GetIndex(), i);
    // Gamma is last both before and after this sort. The descending sort below moves it to row 0,
    // and the selection must go with it.
    EXPECT_EQ(list.GetSelectedRow(), 2);

    list.SortItemsByColumn(0, false); // text ignoring case, descending
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("gamma"));
    EXPECT_EQ(list.GetItemText(2, 0), QStringLiteral("Alpha"));
    EXPECT_EQ(list.GetSelectedRow(), 0);
    EXPECT_EQ(list.GetCell(1, 0)->GetText(), VLString("beta"));
}

TEST_F(ColorListCtrlTest, CellColoursInheritFromColumnThenRow)
{
    CColorListCtrl list;
    list.SetColumns(texts({"A", "B"}));
    list.Add(texts({"a", "b"}));
    list.SetRowTextColor(0, 0xFF0000);    // blue
    list.SetColumnTextColor(1, 0x0000FF); // red
    EXPECT_EQ(list.GetCell(0, 1)->GetTextColor(false), 0x0000FFu);
    // 0xFFFFFFFF means no colour set: the column stops supplying its red and the lookup falls
    // through to the row's blue.
    list.SetColumnTextColor(1, 0xFFFFFFFF);
    EXPECT_EQ(list.GetCell(0, 1)->GetTextColor(false), 0xFF0000u);
    list.SetCellTextColor(0, 1, 0x00FF00);
    EXPECT_EQ(list.GetCell(0, 1)->GetTextColor(false), 0x00FF00u);
    EXPECT_EQ(list.GetCell(0, 0)->GetBackgroundColor(false, true), list.GetBackgroundColor());

    // A disabled list draws grey text on the button face.
    list.setEnabled(false);
    // The disabled colour wins even over the green that the cell set for itself.
    EXPECT_EQ(list.GetCell(0, 1)->GetTextColor(false), list.sysColor(QPalette::Text, true));
    EXPECT_EQ(list.GetCell(0, 1)->GetBackgroundColor(false, true), list.sysColor(QPalette::Button));
}

TEST_F(ColorListCtrlTest, SelectionColoursOfAnUnfocusedListFollowTheFlags)
{
    CColorListCtrl list;
    list.SetColumns(texts({"A", "B"}));
    list.Add(texts({"a", "b"}));
    list.SetCellTextColor(0, 1, 0x112233);
    // The state is set on the row directly, and the list must be without focus for the flags below
    // to matter.
    list.GetRow(0)->SetState(LCR_SELECTED);
    list.SetFlags(LCF_FULLROWSELECT | LCF_NOSELECTION_UNFOCUSED);
    ASSERT_FALSE(list.hasFocus());
    EXPECT_EQ(list.GetSelectedTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(list.GetCell(0, 1)->GetTextColor(false), 0x112233u);
    // With this flag the button colours replace even the cell's own 0x112233, which the previous
    // flags let through.
    list.SetFlags(LCF_FULLROWSELECT | LCF_BUTTONFACE_UNFOCUSED);
    EXPECT_EQ(list.GetCell(0, 1)->GetTextColor(false), list.sysColor(QPalette::ButtonText));
    EXPECT_EQ(list.GetCell(0, 1)->GetBackgroundColor(false, false), list.sysColor(QPalette::Button));
    list.SetFlags(LCF_FULLROWSELECT);
    EXPECT_EQ(list.GetCell(0, 1)->GetBackgroundColor(false, false), list.sysColor(QPalette::Highlight));
}

TEST_F(ColorListCtrlTest, BarWidthsAreExactAtLargeValues)
{
    const struct {
        int left, width;
        unsigned position, maximum;
        int right;
    } cases[] = {
        {10, 100, 50, 100, 60},
        {10, 100, 0, 0, 10},                            // no maximum: nothing filled
        {0, 3000, 4000000000u, 4000000000u, 3000},      // width x position beyond 32 bits
        {0, 3000, 2000000000u, 4000000000u, 1500},
        {0, 200, 4294967295u, 10u, 200},                // position past the maximum: full
        {5, 0, 5, 10, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // The right edge is left + width * position / maximum: 10 + 100 * 50 / 100 = 60, and half
        // of 3000 gives 1500. A zero maximum or a zero width gives back left.
        EXPECT_EQ(CListCtrlCell::ProgressBarRight(c.left, c.width, c.position, c.maximum), c.right);
    }
}

TEST_F(ColorListCtrlTest, ProgressCellPaintsBarAndRest)
{
    CColorListCtrl list;
    list.SetColumns(texts({"A"}));
    list.Add(VLString(""));
    CListCtrlCell* cell = list.GetCell(0, 0);
    cell->SetBackgroundColor(RGB(255, 255, 255));
    cell->SetProgressBarColor(RGB(0, 0, 255));
    cell->SetProgressBarMaxPosition(100);
    cell->SetProgressBarPosition(50);

    QImage image(200, 20, QImage::Format_RGB32);
    // Black matches none of the expected colours, so a pixel that draw() leaves unpainted fails
    // the checks.
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image is read or filled again.
        QPainter painter(&image);
        cell->draw(painter, QRect(0, 0, 200, 20));
    }
    // Position 50 of 100 over 200 pixels ends the bar at x = 100, so x = 50 lies in the bar and x
    // = 150 in the rest.
    EXPECT_EQ(image.pixelColor(50, 10), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(150, 10), QColor(255, 255, 255));

    // A disabled list draws the bar at seven eighths of the cell's background.
    list.setEnabled(false);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        cell->draw(painter, QRect(0, 0, 200, 20));
    }
    const QColor button = toQColor(list.sysColor(QPalette::Button));
    EXPECT_EQ(image.pixelColor(50, 10), QColor(button.red() * 7 / 8, button.green() * 7 / 8, button.blue() * 7 / 8));

    // Maximum 0: nothing filled.
    list.setEnabled(true);
    // The position is still 50, so a maximum of 0 has to be handled apart from the division. The
    // pixel at x = 5 would catch even a short bar.
    cell->SetProgressBarMaxPosition(0);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        cell->draw(painter, QRect(0, 0, 200, 20));
    }
    EXPECT_EQ(image.pixelColor(5, 10), QColor(255, 255, 255));
}

TEST_F(ColorListCtrlTest, ViewPaintsSelectionStylesAndCellBackgrounds)
{
    CColorListCtrl list;
    list.resize(300, 120);
    list.SetColumns(texts({"A", "B"}));
    list.SetColumnWidth(0, 100);
    list.SetColumnWidth(1, 100);
    // Empty texts keep glyphs away from the sampled pixels.
    list.Add(texts({"", ""}));
    list.Add(texts({"", ""}));
    list.SetCellBackgroundColor(1, 1, RGB(0, 128, 0));
    list.SelectItem(0, true);
    // Each call grabs the viewport anew, so it sees the flags set just before. The sample point is
    // 50 pixels into a column 100 wide, at mid-height of the row.
    const auto pixelAt = [&](int row, int column) {
        const QImage image = list.viewport()->grab().toImage();
        const QRect cell = list.visualRect(list.model()->index(row, column));
        return image.pixelColor(cell.left() + 50, cell.center().y());
    };
    const QColor highlight = toQColor(list.sysColor(QPalette::Highlight));
    // Full-row selection colours every cell; otherwise only the first cell's text area.
    list.SetFlags(LCF_FULLROWSELECT);
    EXPECT_EQ(pixelAt(0, 1), highlight);
    list.SetFlags(0);
    EXPECT_EQ(pixelAt(0, 0), highlight);
    EXPECT_EQ(pixelAt(0, 1), toQColor(list.GetBackgroundColor()));
    EXPECT_EQ(pixelAt(1, 1), QColor(0, 128, 0));
}

} // namespace

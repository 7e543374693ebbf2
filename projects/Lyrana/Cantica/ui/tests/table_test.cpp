// The owner-drawn table laid out into an image and into a PDF printer, and its hit tests.
#include <gtest/gtest.h>

#include <Cantica/ui/table.h>

#include <desktop/dc.h>
#include <desktop/testing/qtapptest.h>
#include <vellrt/vlexception.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

using cantica::Table;
using vell::VLString;

// Two columns "A", "B" and rows whose first cells hold the texts given.
Table makeTable(std::initializer_list<const char*> firstCells)
{
    Table table;
    table.addColumn(VLString("A"));
    table.addColumn(VLString("B"));
    for (const char* text : firstCells)
        table.addRow().cell(0).text(VLString(text));
    return table;
}

std::vector<std::string> firstCells(Table& table)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < table.rowcount(); ++i)
        texts.push_back(table.row(int(i)).cell(0).text().toUtf8());
    return texts;
}

class TableTest : public desktop::testing::QtAppTest {
protected:
    // Lays the table out on a screen image at (10, 20).
    void layOutOnScreen(Table& table)
    {
        QImage image = desktop::newImage(QSize(600, 400));
        QPainter painter(&image);
        CDC dc(&painter);
        table.calculate(&dc, CRect(10, 20, 590, 390));
        table.draw(&dc);
    }
};

TEST_F(TableTest, NewColumnGivesEveryRowABlankCell)
{
    Table table = makeTable({"one"});
    table.addColumn(VLString("C"));
    ASSERT_EQ(table.row(0).cellcount(), 3u);
    EXPECT_EQ(table.row(0).cell(2).text(), VLString(" "));
    EXPECT_EQ(table.addRow().cellcount(), 3u);
}

TEST_F(TableTest, WidestCellWidensItsColumnInEveryRow)
{
    Table table = makeTable({"x", "a much longer text than the title", "y"});
    layOutOnScreen(table);
    const int width = table.row(1).cell(0).size(0).cx;
    EXPECT_GT(width, table.row(0).cell(0).size(0).cx / 2);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(table.row(r).cell(0).size(0).cx, width) << r;
        EXPECT_EQ(table.row(r).cell(1).rect(0).left, table.row(r).cell(0).rect(0).right) << r;
    }
    EXPECT_EQ(table.column(0).size(0).cx, width);
    EXPECT_EQ(table.rect(0).TopLeft(), CPoint(10, 20));
    EXPECT_EQ(table.row(0).rect(0).top, table.rect(0).bottom);
    EXPECT_EQ(table.row(2).rect(0).top, table.row(1).rect(0).bottom);
}

TEST_F(TableTest, PrintingChangesOnlyThePrinterLayout)
{
    Table table = makeTable({"one", "two"});
    layOutOnScreen(table);
    const CRect screenRow = table.row(1).rect(0);
    const CRect screenHeader = table.rect(0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + QStringLiteral("/table.pdf"));
    {
        QPainter painter(&printer);
        CDC dc(&painter);
        ASSERT_TRUE(dc.IsPrinting());
        table.calculate(&dc, CRect(100, 100, 4000, 4000));
        table.draw(&dc);
    }
    EXPECT_EQ(table.row(1).rect(0), screenRow);
    EXPECT_EQ(table.rect(0), screenHeader);
    EXPECT_EQ(table.rect(1).TopLeft(), CPoint(100, 100));
    EXPECT_GT(table.row(1).rect(1).Height(), screenRow.Height()) << "printer resolution";
}

TEST_F(TableTest, SelectedRowIsDrawnHighlighted)
{
    Table table = makeTable({"one", "two"});
    table.row(1).selected(true);
    QImage image = desktop::newImage(QSize(300, 200));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CDC dc(&painter);
        table.calculate(&dc, CRect(0, 0, 300, 200));
        table.draw(&dc);
    }
    const CRect selected = table.row(1).rect(0);
    const CRect header = table.rect(0);
    EXPECT_EQ(image.pixelColor(selected.right - 1, selected.bottom - 1), QColor(0x64, 0x64, 0xFF));
    EXPECT_EQ(image.pixelColor(header.right - 1, header.top), QColor(0x00, 0x00, 0x80));
    const CRect plain = table.row(0).rect(0);
    EXPECT_EQ(image.pixelColor(plain.right - 1, plain.bottom - 1), QColor(Qt::white));
}

TEST_F(TableTest, HitTestsUseTheScreenRows)
{
    Table table = makeTable({"one", "two", "three"});
    layOutOnScreen(table);
    const CRect second = table.row(1).rect(0);
    EXPECT_EQ(table.getSelectedRowIndex(second.CenterPoint(), false), 1);
    EXPECT_EQ(table.getSelectedRow(second.CenterPoint()), &table.row(1));
    const CPoint below(second.left + 1, table.row(2).rect(0).bottom + 5);
    EXPECT_EQ(table.getSelectedRowIndex(below, true), 3);
    EXPECT_EQ(table.getSelectedRowIndex(below, false), -1);
    EXPECT_EQ(table.getSelectedRowIndex(table.rect(0).CenterPoint(), true), -1) << "the header";
    EXPECT_EQ(table.getSelectedRow(below), nullptr);
}

TEST_F(TableTest, RowsMoveGrowAndRefuseNegativeIndexes)
{
    Table table = makeTable({"A", "B", "C"});
    table.moveRow(0, 2);
    EXPECT_EQ(firstCells(table), (std::vector<std::string>{"B", "C", "A"}));
    table.moveRow(0, 3);
    table.removeRow(-1);
    table.removeRow(3);
    EXPECT_EQ(firstCells(table), (std::vector<std::string>{"B", "C", "A"}));

    Table two = makeTable({"1", "2"});
    two.row(5);
    EXPECT_EQ(two.rowcount(), 6u);
    EXPECT_EQ(two.row(5).cellcount(), 0u);
    EXPECT_THROW(two.row(-1), vell::VLIndexOutOfBoundsException);
    EXPECT_THROW(two.row(0).cell(-1), vell::VLIndexOutOfBoundsException);
    EXPECT_THROW(two.column(-1), vell::VLIndexOutOfBoundsException);
    EXPECT_THROW(two.rect(2), vell::VLIndexOutOfBoundsException);
}

TEST_F(TableTest, CopyLaysOutOnItsOwnAfterTheOriginalIsGone)
{
    auto original = std::make_unique<Table>(makeTable({"short", "a much longer text"}));
    Table copy = *original;
    original.reset();
    EXPECT_EQ(copy.table(), &copy);
    EXPECT_EQ(copy.row(0).table(), &copy);
    layOutOnScreen(copy);
    EXPECT_EQ(copy.row(0).cell(0).size(0).cx, copy.row(1).cell(0).size(0).cx);

    copy.clear();
    EXPECT_EQ(copy.rowcount(), 0u);
    EXPECT_EQ(copy.columncount(), 0u);
    EXPECT_TRUE(copy.header());
}

} // namespace

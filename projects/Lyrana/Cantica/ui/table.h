/* A small owner-drawn text table: a header row of column titles and rows of text cells, laid
 * out with the text extents of a device context, drawn on the screen or on paper with the
 * selected row highlighted, and hit-tested with a point.
 *
 * Every laid-out value is kept twice, index 0 for the screen and 1 for the printer, so one table
 * can be shown and printed without either layout disturbing the other; a context that prints
 * (its device is a QPrinter) works on index 1, any other on 0. Hit tests use the screen layout.
 *
 * A Table is itself the header row: its own cells are the column titles, and cell k of a row
 * belongs to column k. Rows and cells are held by value and link to their table only (a cell
 * keeps no pointer to its row, which would not survive the row list growing or rows moving).
 * A copied table links its rows and cells to itself.
 *
 * Indexes: a negative row, cell or column index, and an output index other than 0 and 1,
 * throw vell::VLIndexOutOfBoundsException; a row, cell or column index past the end appends
 * what is missing. Window thread (the thread that paints). */
#ifndef CANTICA_UI_TABLE_H
#define CANTICA_UI_TABLE_H

#include <Trellis/gfont.h>

#include <desktop/dc.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

#include <array>
#include <cstddef>
#include <vector>

namespace cantica {

class Table;

// One laid-out piece of text.
class TableObject {
public:
    explicit TableObject(Table* table = nullptr) : m_table(table) {}
    TableObject(const TableObject&) = default;
    TableObject& operator=(const TableObject&) = default;
    virtual ~TableObject() = default;

    const vell::VLString& text() const noexcept { return m_text; }
    void text(const vell::VLString& text) { m_text = text; }
    CRect rect(int i) const { return m_rects[checkedOutput(i)]; }
    CSize size(int i) const { return m_sizes[checkedOutput(i)]; }
    Table* table() const noexcept { return m_table; }
    void table(Table* table) noexcept { m_table = table; }

    // Size i becomes the extent of the text in the context's current font (0 by 0 when
    // empty); returns it.
    virtual CSize calculate(CDC* dc, int i);
    // Rectangle i becomes (x, y, x + width i, y + height i).
    virtual void position(int i, int x, int y);
    // Width i becomes width, and the right edge of rectangle i its left edge plus width.
    void adjustWidth(int i, int width);
    // The text into rectangle i, broken at words, "&" shown as it is.
    virtual void draw(CDC* dc, int i);

protected:
    static int checkedOutput(int i);
    void setSize(int i, const CSize& size) { m_sizes[checkedOutput(i)] = size; }
    void setRect(int i, const CRect& rect) { m_rects[checkedOutput(i)] = rect; }

private:
    Table* m_table = nullptr; // not owned
    std::array<CRect, 2> m_rects{};
    std::array<CSize, 2> m_sizes{};
    vell::VLString m_text;
};

// A cell or a column title.
class TableCell : public TableObject {
public:
    explicit TableCell(Table* table = nullptr) : TableObject(table) {}
};

class TableRow : public TableObject {
public:
    explicit TableRow(Table* table = nullptr) : TableObject(table) {}

    // Cell i; when the row has fewer cells, empty cells of the row's table are appended up to i.
    TableCell& cell(int i);
    size_t cellcount() const noexcept { return m_cells.size(); }
    bool selected() const noexcept { return m_selected; }
    void selected(bool value) noexcept { m_selected = value; }
    bool focus() const noexcept { return m_focus; }
    void focus(bool value) noexcept { m_focus = value; }
    bool header() const noexcept { return m_header; }
    void header(bool value) noexcept { m_header = value; }
    int page() const noexcept { return m_page; }
    void page(int value) noexcept { m_page = value; }
    // Clears the selected and focus flags and removes every cell.
    void clear();

    // Sizes each cell; a cell narrower than its column is widened to it, a wider one widens the
    // column. The row is as wide as its cells together and as high as its highest cell.
    CSize calculate(CDC* dc, int i) override;
    // Places the row and its cells left to right from (x, y).
    void position(int i, int x, int y) override;
    // Fills the row (selected 0xFF6464, else a header 0x800000; both with white text; other
    // rows are not filled and have black text), then draws every cell.
    void draw(CDC* dc, int i) override;

protected:
    std::vector<TableCell>& cells() noexcept { return m_cells; }

private:
    std::vector<TableCell> m_cells;
    bool m_selected = false;
    bool m_focus = false;
    bool m_header = false;
    int m_page = 0;
};

class Table : public TableRow {
public:
    // Its own table, a header, no columns and no rows; fonts "Arial" 9 points, black, the header
    // font bold.
    Table();
    Table(const Table& other);
    Table& operator=(const Table& other);
    ~Table() override;

    // Appends a column titled title; every row gets a cell " " in it. Returns the title cell.
    TableCell& addColumn(const vell::VLString& title);
    // Column title i (grows like cell).
    TableCell& column(int i) { return cell(i); }
    size_t columncount() const noexcept { return cellcount(); }
    // Appends a row with one cell " " per column; returns it.
    TableRow& addRow();
    // Row i; an index past the end appends empty rows up to it.
    TableRow& row(int i);
    size_t rowcount() const noexcept { return m_rows.size(); }
    // Removes row i; nothing for an index outside the rows.
    void removeRow(int i);
    // Takes row from out and inserts it at position to of the shortened list; nothing unless
    // both are rows.
    void moveRow(int from, int to);
    // Removes every row and every column, and clears the flags.
    void clear();

    using TableRow::calculate;
    using TableRow::draw;
    // Lays the table out for the context's output: the header row at the area's top-left
    // corner, the rows below it, every cell of a column as wide as the column's widest text.
    // The context's state is kept.
    void calculate(CDC* dc, const CRect& area);
    // Draws the header row and the rows laid out for the context's output.
    void draw(CDC* dc);

    // The index of the first row whose screen rectangle holds point; when none does, the row
    // count for a point below the last row if pastEnd is set, else -1. The header is never hit.
    int getSelectedRowIndex(const CPoint& point, bool pastEnd) const;
    // The first row whose screen rectangle holds point; null when none does.
    TableRow* getSelectedRow(const CPoint& point);

    GFont& textFont() noexcept { return m_textFont; }
    GFont& headerFont() noexcept { return m_headerFont; }

private:
    // Links the table, its columns, rows and their cells to this table.
    void relink();

    std::vector<TableRow> m_rows;
    GFont m_textFont;
    GFont m_headerFont;
};

} // namespace cantica

#endif

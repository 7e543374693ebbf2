// The owner-drawn table: layout, drawing and hit tests of its cells, rows and header.
#include <Cantica/ui/table.h>

#include <Trellis/qtext.h>
#include <Trellis/xdc.h>

#include <vellrt/vlexception.h>

#include <algorithm>

using vell::VLString;

namespace cantica {

namespace {

constexpr COLORREF kSelectedFill = 0xFF6464;
constexpr COLORREF kHeaderFill = 0x800000;
constexpr COLORREF kHighlightText = 0xFFFFFF;
constexpr COLORREF kText = 0x000000;

// The layout a context works on: the printer's when it prints, else the screen's.
int outputIndex(const CDC* dc)
{
    return dc->IsPrinting() ? 1 : 0;
}

void checkIndex(int index, size_t size)
{
    if (index < 0)
        vell::vl_throwIndexOutOfBounds(__FILE__, __LINE__, index, size);
}

} // namespace

int TableObject::checkedOutput(int i)
{
    if (i != 0 && i != 1)
        vell::vl_throwIndexOutOfBounds(__FILE__, __LINE__, i, 2);
    return i;
}

CSize TableObject::calculate(CDC* dc, int i)
{
    const CSize extent = m_text.isEmpty() ? CSize() : dc->GetTextExtent(trellis::toQString(m_text));
    setSize(i, extent);
    return extent;
}

void TableObject::position(int i, int x, int y)
{
    const CSize extent = size(i);
    setRect(i, CRect(x, y, x + extent.cx, y + extent.cy));
}

void TableObject::adjustWidth(int i, int width)
{
    CSize extent = size(i);
    extent.cx = width;
    setSize(i, extent);
    CRect area = rect(i);
    area.right = area.left + width;
    setRect(i, area);
}

void TableObject::draw(CDC* dc, int i)
{
    CRect area = rect(i);
    dc->DrawText(trellis::toQString(m_text), &area, DT_WORDBREAK | DT_NOPREFIX);
}

TableCell& TableRow::cell(int i)
{
    checkIndex(i, m_cells.size());
    while (m_cells.size() <= static_cast<size_t>(i))
        m_cells.emplace_back(table());
    return m_cells[static_cast<size_t>(i)];
}

void TableRow::clear()
{
    m_selected = false;
    m_focus = false;
    m_cells.clear();
}

CSize TableRow::calculate(CDC* dc, int i)
{
    CSize extent;
    for (size_t k = 0; k < m_cells.size(); ++k) {
        TableCell& item = m_cells[k];
        const CSize cellSize = item.calculate(dc, i);
        // The header row is its own table: its cells are the columns.
        if (table() && static_cast<TableRow*>(table()) != this) {
            TableCell& columnCell = table()->column(static_cast<int>(k));
            const int columnWidth = columnCell.size(i).cx;
            if (cellSize.cx < columnWidth)
                item.adjustWidth(i, columnWidth);
            else if (cellSize.cx > columnWidth)
                columnCell.adjustWidth(i, cellSize.cx);
        }
        extent.cx += item.size(i).cx;
        extent.cy = std::max(extent.cy, cellSize.cy);
    }
    setSize(i, extent);
    return extent;
}

void TableRow::position(int i, int x, int y)
{
    TableObject::position(i, x, y);
    for (TableCell& item : m_cells) {
        item.position(i, x, y);
        x += item.size(i).cx;
    }
}

void TableRow::draw(CDC* dc, int i)
{
    const CRect area = rect(i);
    if (m_selected) {
        dc->FillSolidRect(&area, kSelectedFill);
        dc->SetTextColor(kHighlightText);
    } else if (m_header) {
        dc->FillSolidRect(&area, kHeaderFill);
        dc->SetTextColor(kHighlightText);
    } else {
        dc->SetTextColor(kText);
    }
    for (TableCell& item : m_cells)
        item.draw(dc, i);
}

Table::Table()
    : TableRow(this), m_textFont(VLString("Arial"), 9, 0, kText),
      m_headerFont(VLString("Arial"), 9, GFONT_BOLD, kText)
{
    header(true);
}

Table::Table(const Table& other)
    : TableRow(other), m_rows(other.m_rows), m_textFont(other.m_textFont), m_headerFont(other.m_headerFont)
{
    relink();
}

Table& Table::operator=(const Table& other)
{
    if (this != &other) {
        TableRow::operator=(other);
        m_rows = other.m_rows;
        m_textFont = other.m_textFont;
        m_headerFont = other.m_headerFont;
        relink();
    }
    return *this;
}

Table::~Table() = default;

void Table::relink()
{
    table(this);
    for (TableCell& title : cells())
        title.table(this);
    for (TableRow& item : m_rows) {
        item.table(this);
        for (size_t k = 0; k < item.cellcount(); ++k)
            item.cell(static_cast<int>(k)).table(this);
    }
}

TableCell& Table::addColumn(const VLString& title)
{
    const int index = static_cast<int>(cellcount());
    for (TableRow& item : m_rows)
        item.cell(index).text(VLString(" "));
    TableCell& titleCell = cell(index);
    titleCell.text(title);
    return titleCell;
}

TableRow& Table::addRow()
{
    TableRow& item = m_rows.emplace_back(this);
    for (size_t k = 0; k < cellcount(); ++k)
        item.cell(static_cast<int>(k)).text(VLString(" "));
    return item;
}

TableRow& Table::row(int i)
{
    checkIndex(i, m_rows.size());
    // Rows added here belong to the table too, so laying them out can reach their columns.
    while (m_rows.size() <= static_cast<size_t>(i))
        m_rows.emplace_back(this);
    return m_rows[static_cast<size_t>(i)];
}

void Table::removeRow(int i)
{
    if (i >= 0 && static_cast<size_t>(i) < m_rows.size())
        m_rows.erase(m_rows.begin() + i);
}

void Table::moveRow(int from, int to)
{
    const auto count = static_cast<int>(m_rows.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    TableRow moved = m_rows[static_cast<size_t>(from)];
    m_rows.erase(m_rows.begin() + from);
    m_rows.insert(m_rows.begin() + to, std::move(moved));
}

void Table::clear()
{
    m_rows.clear();
    TableRow::clear();
}

void Table::calculate(CDC* dc, const CRect& area)
{
    const CDCSave saved(dc);
    const int i = outputIndex(dc);
    m_headerFont.select(dc);
    int width = std::max(0, TableRow::calculate(dc, i).cx);
    m_textFont.select(dc);
    // Twice: a column that a later row widens widens the earlier rows' cells on the second pass.
    for (int pass = 0; pass < 2; ++pass)
        for (TableRow& item : m_rows)
            width = std::max(width, item.calculate(dc, i).cx);
    adjustWidth(i, width);

    TableRow::position(i, area.left, area.top);
    int y = area.top + size(i).cy;
    for (TableRow& item : m_rows) {
        item.position(i, area.left, y);
        y += item.size(i).cy;
    }
}

void Table::draw(CDC* dc)
{
    const CDCSave saved(dc);
    const int i = outputIndex(dc);
    dc->SetBkMode(TRANSPARENT);
    m_headerFont.select(dc);
    TableRow::draw(dc, i);
    m_textFont.select(dc);
    for (TableRow& item : m_rows)
        item.draw(dc, i);
}

int Table::getSelectedRowIndex(const CPoint& point, bool pastEnd) const
{
    for (size_t k = 0; k < m_rows.size(); ++k)
        if (m_rows[k].rect(0).PtInRect(point))
            return static_cast<int>(k);
    if (pastEnd && !m_rows.empty() && point.y >= m_rows.back().rect(0).bottom)
        return static_cast<int>(m_rows.size());
    return -1;
}

TableRow* Table::getSelectedRow(const CPoint& point)
{
    for (TableRow& item : m_rows)
        if (item.rect(0).PtInRect(point))
            return &item;
    return nullptr;
}

} // namespace cantica

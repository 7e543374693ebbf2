// Tables: the settings lookup of table elements, cell and row measuring, the table's contents
// fit with expandable columns, and drawing with fills.
#include "gtable.h"

#include <algorithm>

#include "gtextmeasure.h"
#include "internal/gfontslot.h"
#include "xdc.h"

namespace {

// Measures and paints a grid of text cells whose colours, alignment and font can be set on a cell,
// a row, a column or the whole table. A cell looks each setting up when it is needed, so nothing
// has to be pushed down to it. fitContents must run before drawContents: each row fits its cells,
// and a cell widens its column and heightens its row through setSize. Drawing then places
// everything by those widths and heights. The table owns rows and columns, rows own their cells,
// and addColumn and addRow together keep one cell per column in each row.
void fill(CDC* dc, const CRect& rect, COLORREF color)
{
    // A fill whose colour is none paints nothing rather than passing the none value on.
    if (dc && color != CLR_NONE && !rect.IsRectEmpty())
        dc->FillSolidRect(&rect, color);
}

/* The first colour of the chain that is not none; fallback when all are. */
COLORREF firstColor(std::initializer_list<COLORREF> chain, COLORREF fallback)
{
    for (const COLORREF color : chain) {
        if (color != CLR_NONE)
            return color;
    }
    return fallback;
}

int firstBits(std::initializer_list<int> chain)
{
    // Zero stands for "not set" here, as CLR_NONE does in the colour chain.
    for (const int bits : chain) {
        if (bits)
            return bits;
    }
    return 0;
}

} // namespace

// ---- GTableObject ---------------------------------------------------------------------------

GTableObject::~GTableObject()
{
    delete m_font;
}

COLORREF GTableObject::getForegroundColor(bool ownOnly, bool) const
{
    if (ownOnly || m_foreground != CLR_NONE)
        return m_foreground;
    // Asks the settings for their own colour only, so the answer can still be CLR_NONE. The window
    // colour is reached just by elements without a table, such as the settings object itself,
    // which is built with a null table.
    if (m_table)
        return m_table->settings().getForegroundColor(true, false);
    return gWindowTextColor();
}

COLORREF GTableObject::setForegroundColor(COLORREF color)
{
    m_foreground = color;
    return color;
}

COLORREF GTableObject::getBackgroundColor(bool ownOnly, bool) const
{
    if (ownOnly || m_background != CLR_NONE)
        return m_background;
    if (m_table)
        return m_table->settings().getBackgroundColor(true, false);
    return gWindowColor();
}

COLORREF GTableObject::setBackgroundColor(COLORREF color)
{
    m_background = color;
    return color;
}

int GTableObject::getHAlign(bool ownOnly) const
{
    // One integer holds both alignments, so the mask drops the vertical bits; zero then means that
    // no horizontal one was set.
    const int own = m_alignment & GTABLE_HALIGN;
    if (ownOnly || own)
        return own;
    return m_table ? m_table->settings().getHAlign(true) : 0;
}

int GTableObject::getVAlign(bool ownOnly) const
{
    const int own = m_alignment & GTABLE_VALIGN;
    if (ownOnly || own)
        return own;
    return m_table ? m_table->settings().getVAlign(true) : 0;
}

GFont* GTableObject::getFont(bool ownOnly) const
{
    if (ownOnly || m_font)
        return m_font;
    return m_table ? m_table->getFont(true) : nullptr;
}

CSize GTableObject::setSize(int width, int height)
{
    // The size setters hand back the value they replaced, not the new one.
    const CSize previous = m_size;
    m_size = CSize(width, height);
    return previous;
}

CSize GTableObject::setSize(CSize size)
{
    return setSize(size.cx, size.cy);
}

int GTableObject::setWidth(int width)
{
    const int previous = m_size.cx;
    m_size.cx = width;
    return previous;
}

int GTableObject::setHeight(int height)
{
    const int previous = m_size.cy;
    m_size.cy = height;
    return previous;
}

void GTableObject::setFont(const GFont& font)
{
    trellis::internal::assignFont(m_font, font);
}

void GTableObject::useDefaultFont()
{
    trellis::internal::dropFont(m_font);
}

// ---- GTableColumn ---------------------------------------------------------------------------

COLORREF GTableColumn::getForegroundColor(bool ownOnly, bool unused) const
{
    // Asks the base for the own colour only: its full lookup would go on to the table settings and
    // pass over the parity colour for this index.
    const COLORREF own = GTableObject::getForegroundColor(true, unused);
    if (ownOnly || own != CLR_NONE || !getTable())
        return own;
    return getTable()->columnParityForeground(m_index);
}

COLORREF GTableColumn::getBackgroundColor(bool ownOnly, bool unused) const
{
    const COLORREF own = GTableObject::getBackgroundColor(true, unused);
    if (ownOnly || own != CLR_NONE || !getTable())
        return own;
    return getTable()->columnParityBackground(m_index);
}

int GTableColumn::setWidth(int width)
{
    // The minimum applies to each width set this way, whether it comes from a cell's measured text
    // or from the expansion in fitContents.
    return GTableObject::setWidth(std::max(width, m_minWidth));
}

// ---- GTableRow ------------------------------------------------------------------------------

GTableRow::GTableRow(GTable* table, int index) : GTableObject(table), m_index(index)
{
    // Covers the columns that exist already; GTable::addColumn adds the cells for later ones. This
    // keeps a cell's position equal to its column's index, which getCell relies on.
    if (table) {
        for (int i = 0; i < table->getColumnCount(); ++i)
            addCell(table->getColumn(i));
    }
}

GTableRow::~GTableRow()
{
    // The cells belong to the row alone; the columns they point to are deleted by the table.
    for (int i = 0; i < m_cells.size(); ++i)
        delete m_cells[i];
}

COLORREF GTableRow::getForegroundColor(bool ownOnly, bool unused) const
{
    const COLORREF own = GTableObject::getForegroundColor(true, unused);
    if (ownOnly || own != CLR_NONE || !getTable())
        return own;
    return getTable()->rowParityForeground(m_index);
}

COLORREF GTableRow::getBackgroundColor(bool ownOnly, bool unused) const
{
    const COLORREF own = GTableObject::getBackgroundColor(true, unused);
    // Without a table the own colour comes back even when it is CLR_NONE, and a cell's chain then
    // moves on to the column.
    if (ownOnly || own != CLR_NONE || !getTable())
        return own;
    return getTable()->rowParityBackground(m_index);
}

int GTableRow::setHeight(int height)
{
    return GTableObject::setHeight(height);
}

GTableCell* GTableRow::getCell(int column) const
{
    return column >= 0 && column < m_cells.size() ? m_cells[column] : nullptr;
}

void GTableRow::addCell(GTableColumn* column)
{
    m_cells.add(new GTableCell(getTable(), this, column));
}

int GTableRow::fit(CDC* dc, CRect rect)
{
    int x = 0;
    int rowHeight = 0;
    for (int i = 0; i < m_cells.size(); ++i) {
        GTableCell* cell = m_cells[i];
        // The cell must be fitted before the column width is read, because fitting may widen the
        // column. The x of the next cell and the row's total then include the new width.
        cell->fit(dc, CRect(rect.left + x, rect.top, rect.right, rect.bottom));
        x += cell->getColumn()->getWidth();
        rowHeight = std::max(rowHeight, cell->getHeight());
    }
    // The width is the sum of the column widths as they stand now; a later row may still widen
    // them.
    GTableObject::setSize(x, rowHeight);
    return 0;
}

int GTableRow::draw(CDC* dc, CRect rect)
{
    int x = 0;
    for (int i = 0; i < m_cells.size(); ++i) {
        // Uses the column width rather than the cell's own size, so narrower cells are filled
        // across the whole column, and across the full row height too.
        const int columnWidth = m_cells[i]->getColumn()->getWidth();
        m_cells[i]->draw(dc, CRect(rect.left + x, rect.top, rect.left + x + columnWidth, rect.bottom));
        x += columnWidth;
    }
    // The room right of the last column carries the row's background, so a coloured row reaches
    // the edge of the table.
    if (rect.left + x < rect.right)
        fill(dc, CRect(rect.left + x, rect.top, rect.right, rect.bottom), getBackgroundColor(false, false));
    return 0;
}

// ---- GTableCell -----------------------------------------------------------------------------

COLORREF GTableCell::getForegroundColor(bool ownOnly, bool unused) const
{
    const COLORREF own = GTableObject::getForegroundColor(true, unused);
    if (ownOnly)
        return own;
    // The row comes before the column, so where both have a colour the row's wins. Row and column
    // are asked with their parity colours included; a parity colour on the row therefore beats a
    // colour set on the column itself.
    return firstColor({own, m_row ? m_row->getForegroundColor(false, false) : CLR_NONE,
                       m_column ? m_column->getForegroundColor(false, false) : CLR_NONE,
                       getTable() ? getTable()->settings().getForegroundColor(true, false) : CLR_NONE},
                      gWindowTextColor());
}

COLORREF GTableCell::getBackgroundColor(bool ownOnly, bool unused) const
{
    const COLORREF own = GTableObject::getBackgroundColor(true, unused);
    if (ownOnly)
        return own;
    return firstColor({own, m_row ? m_row->getBackgroundColor(false, false) : CLR_NONE,
                       m_column ? m_column->getBackgroundColor(false, false) : CLR_NONE,
                       getTable() ? getTable()->settings().getBackgroundColor(true, false) : CLR_NONE},
                      gWindowColor());
}

int GTableCell::getHAlign(bool ownOnly) const
{
    const int own = GTableObject::getHAlign(true);
    if (ownOnly)
        return own;
    // Here the column comes before the row, the reverse of the colour order: a centred column
    // stays centred in a row set to the right. Fonts follow this order too.
    return firstBits({own, m_column ? m_column->getHAlign(true) : 0, m_row ? m_row->getHAlign(true) : 0,
                      getTable() ? getTable()->settings().getHAlign(true) : 0});
}

int GTableCell::getVAlign(bool ownOnly) const
{
    const int own = GTableObject::getVAlign(true);
    if (ownOnly)
        return own;
    return firstBits({own, m_column ? m_column->getVAlign(true) : 0, m_row ? m_row->getVAlign(true) : 0,
                      getTable() ? getTable()->settings().getVAlign(true) : 0});
}

GFont* GTableCell::getFont(bool ownOnly) const
{
    // Null means that no level has a font; fit and draw then leave the font already selected in
    // the dc.
    GFont* own = GTableObject::getFont(true);
    if (ownOnly || own)
        return own;
    if (GFont* font = m_column ? m_column->getFont(true) : nullptr)
        return font;
    if (GFont* font = m_row ? m_row->getFont(true) : nullptr)
        return font;
    return getTable() ? getTable()->settings().getFont(true) : nullptr;
}

CSize GTableCell::setSize(CSize size)
{
    // Row and column only grow here, so after all cells are fitted they hold the largest need.
    // Cells 30 and 50 wide in one column leave it at 50 in either order, unless its minimum is
    // larger. The return value is the cell's own previous size.
    if (m_row && m_row->getHeight() < size.cy)
        m_row->setHeight(size.cy);
    if (m_column && m_column->getWidth() < size.cx)
        m_column->setWidth(size.cx);
    return GTableObject::setSize(size.cx, size.cy);
}

int GTableCell::fit(CDC* dc, CRect)
{
    CDCSave save(dc);
    // Selected before anything is measured, since both the line height and the text widths depend
    // on it. draw makes the same choice, so the measured size matches the painted text.
    if (GFont* font = getFont(false))
        font->select(dc);
    GTextMeasure& measure = gTextMeasure();
    const int lineHeight = measure.lineHeight(dc);

    // Only line feeds break the text; the room offered is ignored and nothing wraps. "a\nb\n"
    // counts as two lines, and an empty text as none, leaving just the padding as the cell's size.
    vell::VLStringArray parts = m_text.isEmpty() ? vell::VLStringArray() : m_text.split(vell::VLString("\n"));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.remove(parts.size() - 1); // a final line feed starts no further line
    int textWidth = 0;
    // The widest line sets the width, while the height is the line count times one common line
    // height.
    for (const vell::VLString& part : parts)
        textWidth = std::max(textWidth, measure.extent(dc, part).cx);
    const int textHeight = parts.size() * lineHeight;

    setSize(CSize(textWidth + getPadding(Left) + getPadding(Right),
                  textHeight + getPadding(Top) + getPadding(Bottom)));
    return 0;
}

int GTableCell::draw(CDC* dc, CRect rect)
{
    CDCSave save(dc);
    if (GFont* font = getFont(false))
        font->select(dc);
    // Painted before rect is reduced by the padding, so the background covers the padding as well.
    fill(dc, rect, getBackgroundColor(false, false));
    if (dc) {
        // Keeps the text output from painting its own background over the fill just made.
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(getForegroundColor(false, false));
    }
    // Without this flag an ampersand in the text would be taken as a mnemonic prefix instead of
    // being drawn.
    UINT format = DT_NOPREFIX;
    const int hAlign = getHAlign(false);
    if (hAlign == GTABLE_HCENTER)
        format |= DT_CENTER;
    else if (hAlign == GTABLE_RIGHT)
        format |= DT_RIGHT;
    const int vAlign = getVAlign(false);
    if (vAlign == GTABLE_VCENTER)
        format |= DT_VCENTER;
    else if (vAlign == GTABLE_BOTTOM)
        format |= DT_BOTTOM;
    rect.DeflateRect(getPadding(Left), getPadding(Top), getPadding(Right), getPadding(Bottom));
    gTextMeasure().draw(dc, m_text, rect, format);
    return 0;
}

// ---- GTable ---------------------------------------------------------------------------------

GTable::GTable(GObject* owner)
    : GBlockObject(owner, CLR_NONE, CLR_NONE, 0, GPadding(2, 2, 2, 2), 2, 8), m_settings(nullptr)
{
    setPadding(0, 0, 0, 0);
}

GTable::~GTable()
{
    // Rows go first, since their cells hold pointers to the columns.
    for (int i = 0; i < m_rows.size(); ++i)
        delete m_rows[i];
    for (int i = 0; i < m_columns.size(); ++i)
        delete m_columns[i];
}

int GTable::addColumn()
{
    GTableColumn* column = new GTableColumn(this, m_columns.size());
    m_columns.add(column);
    // Existing rows get their cell at once, so that getCell finds the new column in old rows as
    // well.
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->addCell(column);
    return column->index();
}

int GTable::addRow()
{
    // The row takes its position as its index, which later picks its parity colours. The index is
    // returned for use with getRow and getCell.
    return m_rows.add(new GTableRow(this, m_rows.size()));
}

void GTable::setColumnCount(int count)
{
    // Only adds columns: a count below the present one changes nothing.
    while (m_columns.size() < count)
        addColumn();
}

int GTable::add(const vell::VLString& text, bool addColumn)
{
    // The parameter hides the method of the same name, hence the explicit this.
    if (m_columns.isEmpty() && addColumn)
        this->addColumn();
    const int row = addRow();
    // With no columns and addColumn false the row has no cells: the text is dropped, but the empty
    // row is still added and its index returned.
    if (GTableCell* cell = m_rows[row]->getCell(0))
        cell->setText(text);
    return row;
}

int GTable::add(const vell::VLStringArray& texts, bool addColumns)
{
    if (addColumns)
        setColumnCount(texts.size());
    const int row = addRow();
    // Texts beyond the last column are dropped, and cells beyond the last text stay empty. Within
    // both limits getCell cannot return null, as each row has one cell per column.
    for (int i = 0; i < texts.size() && i < m_columns.size(); ++i)
        m_rows[row]->getCell(i)->setText(texts[i]);
    return row;
}

GTableColumn* GTable::getColumn(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns[index] : nullptr;
}

GTableRow* GTable::getRow(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows[index] : nullptr;
}

GTableCell* GTable::getCell(int row, int column) const
{
    GTableRow* tableRow = getRow(row);
    return tableRow ? tableRow->getCell(column) : nullptr;
}

void GTable::setRowBackgroundColor(int row, COLORREF color)
{
    // An index outside the rows is ignored without notice, as in the other setters by index below.
    if (GTableRow* element = getRow(row))
        element->setBackgroundColor(color);
}

void GTable::setRowForegroundColor(int row, COLORREF color)
{
    if (GTableRow* element = getRow(row))
        element->setForegroundColor(color);
}

void GTable::setRowHAlign(int row, int value)
{
    if (GTableRow* element = getRow(row))
        element->setHAlign(value);
}

void GTable::setRowVAlign(int row, int value)
{
    if (GTableRow* element = getRow(row))
        element->setVAlign(value);
}

void GTable::setColumnBackgroundColor(int column, COLORREF color)
{
    if (GTableColumn* element = getColumn(column))
        element->setBackgroundColor(color);
}

void GTable::setColumnForegroundColor(int column, COLORREF color)
{
    if (GTableColumn* element = getColumn(column))
        element->setForegroundColor(color);
}

void GTable::setColumnHAlign(int column, int value)
{
    if (GTableColumn* element = getColumn(column))
        element->setHAlign(value);
}

void GTable::setColumnVAlign(int column, int value)
{
    if (GTableColumn* element = getColumn(column))
        element->setVAlign(value);
}

void GTable::setCellBackgroundColor(int row, int column, COLORREF color)
{
    if (GTableCell* element = getCell(row, column))
        element->setBackgroundColor(color);
}

void GTable::setCellForegroundColor(int row, int column, COLORREF color)
{
    if (GTableCell* element = getCell(row, column))
        element->setForegroundColor(color);
}

void GTable::setCellHAlign(int row, int column, int value)
{
    if (GTableCell* element = getCell(row, column))
        element->setHAlign(value);
}

void GTable::setCellVAlign(int row, int column, int value)
{
    if (GTableCell* element = getCell(row, column))
        element->setVAlign(value);
}

int GTable::fitContents(CDC* dc, CRect rect)
{
    // Cells only enlarge rows and columns, so without this reset a table could not shrink after
    // its texts got shorter.
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setSize(0, 0);
    for (int i = 0; i < m_columns.size(); ++i)
        m_columns[i]->setSize(0, 0);

    int y = 0;
    int tableWidth = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->fit(dc, CRect(rect.left, rect.top + y, rect.right, rect.bottom));
        y += m_rows[i]->getHeight();
        // Column widths only grow from row to row, so an early row may report too little. If one
        // column needs 30 in row 0 and 50 in row 1, the rows report 30 and 50, and the maximum
        // gives the true 50.
        tableWidth = std::max(tableWidth, m_rows[i]->getWidth());
    }

    // Expandable columns share the shortfall to the width percent, the later ones taking
    // the odd units.
    const int target = rect.Width() * widthPercent() / 100;
    // A table already at or above the target is left alone, and without expandable columns it
    // stays narrower than the target. Widening needs no second measuring: cell text does not wrap,
    // so the row heights remain right.
    if (tableWidth < target) {
        int expandable = 0;
        for (int i = 0; i < m_columns.size(); ++i)
            expandable += m_columns[i]->getExpand() ? 1 : 0;
        int shortfall = target - tableWidth;
        for (int i = 0; i < m_columns.size() && expandable > 0; ++i) {
            GTableColumn* column = m_columns[i];
            if (!column->getExpand())
                continue;
            // Divides what is left by the columns still to be served. A shortfall of 100 over
            // three columns gives 33, then 67 / 2 = 33, then 34, so nothing is lost to rounding.
            // The loop condition ends before the divisor can reach zero.
            const int share = shortfall / expandable--;
            column->setWidth(column->getWidth() + share);
            tableWidth += share;
            shortfall -= share;
        }
    }
    size(tableWidth, y);
    // The size is stored even when the table is too wide, so the caller can still place it at its
    // measured width.
    return tableWidth > rect.Width() ? GFIT_TOO_WIDE : GFIT_FITS;
}

int GTable::drawContents(CDC* dc, CRect rect)
{
    int y = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        // The height comes from the last fitContents; a row added since then has height 0 and
        // shows nothing.
        const int rowHeight = m_rows[i]->getHeight();
        m_rows[i]->draw(dc, CRect(rect.left, rect.top + y, rect.right, rect.top + y + rowHeight));
        y += rowHeight;
    }
    // When rect is taller than the rows, the column backgrounds run on to the bottom edge. Row
    // colours end with their rows, so below them only the column and table colours count.
    if (rect.top + y < rect.bottom) {
        int x = 0;
        for (int i = 0; i < m_columns.size(); ++i) {
            const int columnWidth = m_columns[i]->getWidth();
            fill(dc, CRect(rect.left + x, rect.top + y, rect.left + x + columnWidth, rect.bottom),
                 m_columns[i]->getBackgroundColor(false, false));
            x += columnWidth;
        }
        // Fills the corner right of the columns and below the rows. The strip beside the rows has
        // already been painted by each row's own draw.
        if (rect.left + x < rect.right)
            fill(dc, CRect(rect.left + x, rect.top + y, rect.right, rect.bottom),
                 m_settings.getBackgroundColor(false, false));
    }
    return 0;
}

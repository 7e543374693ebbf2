// Grids and grid rows: building rows and columns, the two-pass row fit with spans, the grid
// fit with expanding and shrinking columns, and drawing rows and their borders.
#include "ggrid.h"

#include <algorithm>

#include "gtextmeasure.h"
#include "internal/gfontslot.h"
#include "xdc.h"

using trellis::internal::assignFont;
using trellis::internal::dropFont;

namespace {

/* Lines on the sides of rect that bits name, in colour: vertical lines penV wide, horizontal
 * ones penH wide. */
void drawSides(CDC* dc, const CRect& rect, unsigned bits, COLORREF color, int penV, int penH)
{
    CDCSave save(dc);
    const CPen vertical(PS_SOLID, penV, color);
    const CPen horizontal(PS_SOLID, penH, color);
    if (bits & (GOBJ_BORDER_LEFT | GOBJ_BORDER_RIGHT)) {
        dc->SelectObject(&vertical);
        if (bits & GOBJ_BORDER_LEFT) {
            dc->MoveTo(rect.left, rect.bottom);
            dc->LineTo(rect.left, rect.top);
        }
        if (bits & GOBJ_BORDER_RIGHT) {
            dc->MoveTo(rect.right, rect.bottom);
            dc->LineTo(rect.right, rect.top);
        }
    }
    if (bits & (GOBJ_BORDER_TOP | GOBJ_BORDER_BOTTOM)) {
        dc->SelectObject(&horizontal);
        if (bits & GOBJ_BORDER_TOP) {
            dc->MoveTo(rect.left, rect.top);
            dc->LineTo(rect.right, rect.top);
        }
        if (bits & GOBJ_BORDER_BOTTOM) {
            dc->MoveTo(rect.left, rect.bottom);
            dc->LineTo(rect.right, rect.bottom);
        }
    }
}

/* The columns a cell at column covers: its span cut at the last column, at least one. */
int coveredColumns(const GGridCell* cell, int column, int columnCount)
{
    // A span of 3 at column 2 of 4 covers 2. The lower limit of one also keeps the loops that step
    // by this value moving when a span is 0.
    return std::max(1, std::min(cell->spanCols(), columnCount - column));
}

} // namespace

// ---- GGrid ----------------------------------------------------------------------------------

GGrid::GGrid() : GParagraph(nullptr) {}

GGrid::~GGrid()
{
    // The columns go before the base class deletes the rows, so the destructors of rows and cells
    // must not reach into a column.
    for (int i = 0; i < m_columns.size(); ++i)
        delete m_columns[i];
    m_columns.clear();
    delete m_font;
    // The paragraph part deletes the rows, which delete their cells.
}

GFont* GGrid::font() const
{
    if (m_font)
        return m_font;
    return owner() ? owner()->font() : nullptr;
}

void GGrid::clear()
{
    // The column list is left alone, so rows added later again start with a cell for each column.
    GObjectList::clear();
    setChangedFlag();
}

GGridColumn* GGrid::addColumn()
{
    assertOwningThread();
    GGridColumn* column = new GGridColumn(this, m_columns.size());
    m_columns.add(column);
    // Rows that exist already get their cell here, while later rows make theirs in the GGridRow
    // constructor. Together they keep one cell per column in each row, at the column's index.
    for (int i = 0; i < rowCount(); ++i)
        row(i)->addCell(column);
    return column;
}

GGridRow* GGrid::addRow()
{
    assertOwningThread();
    GGridRow* row = new GGridRow(this, rowCount());
    lines().add(row);
    return row;
}

void GGrid::setColumnCount(int count)
{
    // Only grows the grid: a count below the present one changes nothing.
    while (m_columns.size() < count)
        addColumn();
}

GGridColumn* GGrid::column(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns[index] : nullptr;
}

GGridRow* GGrid::row(int index) const
{
    // The cast needs lines() to hold nothing but grid rows, as addRow puts them there.
    return static_cast<GGridRow*>(line(index));
}

GGridCell* GGrid::cell(int rowIndex, int columnIndex) const
{
    GGridRow* gridRow = row(rowIndex);
    return gridRow ? gridRow->cell(columnIndex) : nullptr;
}

void GGrid::setBorder(unsigned bits, COLORREF color) noexcept
{
    // Replaces just the border bits; alignment and other flags in the same word stay.
    flags((flags() & ~GOBJ_BORDER) | (bits & GOBJ_BORDER));
    m_border = color;
}

void GGrid::setFont(const GFont& font)
{
    assignFont(m_font, font);
}

void GGrid::useDefaultFont()
{
    dropFont(m_font);
}

int GGrid::spanWidth(int first, int count) const
{
    int total = 0;
    // Columns past the last one add nothing, so a span that reaches beyond the grid is measured up
    // to its edge.
    for (int i = first; i < first + count && i < m_columns.size(); ++i)
        total += m_columns[i]->width();
    return total;
}

int GGrid::shareAmongColumns(unsigned flag, int amount, bool limitToMinimum)
{
    int waiting = 0;
    for (int i = 0; i < m_columns.size(); ++i)
        waiting += (m_columns[i]->flags() & flag) ? 1 : 0;
    int moved = 0;
    for (int i = 0; i < m_columns.size() && waiting > 0; ++i) {
        GGridColumn* column = m_columns[i];
        if (!(column->flags() & flag))
            continue;
        // Dividing what is left by the columns still waiting hands out the rounding remainder too:
        // 10 among three gives 3, 3 and 4.
        int share = (amount - moved) / waiting--;
        if (limitToMinimum) {
            // A column gives up no more than it has above its minimum width, and one already below
            // it gives nothing. What an early column cannot give passes to later ones; if those
            // run out as well, the returned sum is smaller than the amount asked for, and the
            // caller must count with that sum.
            share = std::max(0, std::min(share, column->width() - column->minWidth()));
            column->size(column->width() - share, column->height());
        } else {
            column->size(column->width() + share, column->height());
        }
        moved += share;
    }
    return moved;
}

int GGrid::fit(CDC* dc, CRect rect)
{
    assertOwningThread();
    const int available = rect.Width();
    const int minGridWidth = available * minWidthPercent() / 100;
    // The minimum wins over a smaller maximum: in a room of 600, 50 and 20 percent give 300 for
    // both limits.
    const int maxGridWidth = std::max(available * maxWidthPercent() / 100, minGridWidth);

    for (int r = 0; r < rowCount(); ++r)
        row(r)->size(0, 0);
    int x = 0;
    for (int c = 0; c < m_columns.size(); ++c) {
        m_columns[c]->fit(dc, CRect(rect.left + x, rect.top, rect.right, rect.bottom));
        x += m_columns[c]->width();
    }
    int gridWidth = 0;
    int gridHeight = 0;
    for (int r = 0; r < rowCount(); ++r) {
        GGridRow* gridRow = row(r);
        // Fitting a row can widen the shared columns, so the widths are final only after the last
        // row. Each row is offered the full width of the room, and its own verdict on fitting is
        // not used, as the shrinking below handles a grid that is too wide.
        gridRow->fit(dc, CRect(rect.left, rect.top + gridHeight, rect.right, rect.bottom));
        gridWidth = std::max(gridWidth, gridRow->width());
        gridHeight += gridRow->height();
    }

    // The cells were measured against the room up to its right edge, not against their column, so
    // wider columns need no second fit. Since the minimum never exceeds the maximum, a grid
    // widened here is not shrunk afterwards.
    if (gridWidth < minGridWidth)
        gridWidth += shareAmongColumns(GOBJ_EXPAND, minGridWidth - gridWidth, false);

    if (gridWidth > maxGridWidth) {
        gridWidth -= shareAmongColumns(GOBJ_SHRINK, gridWidth - maxGridWidth, true);
        // The narrower columns wrap their cells: fit them again at the column widths.
        gridHeight = 0;
        for (int r = 0; r < rowCount(); ++r) {
            GGridRow* gridRow = row(r);
            // Starts from the height of the first fit, so a row can grow when its cells wrap but
            // never gets lower.
            int rowHeight = gridRow->height();
            int cellX = 0;
            for (int c = 0; c < m_columns.size();) {
                GGridCell* gridCell = gridRow->cell(c);
                const int covered = coveredColumns(gridCell, c, m_columns.size());
                const int cellWidth = spanWidth(c, covered);
                // Unlike in the first fit, the cell gets exactly the width of its columns, which
                // is what makes it wrap. The steps by covered columns must match those in
                // GGridRow::draw, or cells would be measured for another width than they are drawn
                // in.
                gridCell->fit(dc, CRect(rect.left + cellX, rect.top + gridHeight, rect.left + cellX + cellWidth,
                                        rect.bottom));
                rowHeight = std::max(rowHeight, gridCell->height());
                cellX += cellWidth;
                c += covered;
            }
            gridRow->size(gridRow->width(), rowHeight);
            gridHeight += rowHeight;
        }
    }

    // All rows take the grid's final width, so draw aligns them to the same left edge.
    for (int r = 0; r < rowCount(); ++r)
        row(r)->size(gridWidth, row(r)->height());
    size(gridWidth, gridHeight);
    return GFIT_ENDS_LINE;
}

int GGrid::draw(CDC* dc, CRect rect)
{
    return draw(dc, rect, 0, rowCount() - 1);
}

int GGrid::draw(CDC* dc, CRect rect, int firstRow, int lastRow)
{
    assertOwningThread();
    const int hAlign = getHAlign();
    int y = 0;
    for (int r = std::max(firstRow, 0); r <= lastRow && r < rowCount(); ++r) {
        GGridRow* gridRow = row(r);
        const int bottom = rect.top + y + gridRow->height();
        // Rows that end above coordinate 0 are skipped but still counted in y. With rect.top at
        // -50 and rows 20 high, the bottoms are -30, -10 and 10, so drawing starts with the third
        // row.
        if (bottom >= 0) {
            const int left = rect.left + gAlignOffset(hAlign, rect.Width(), gridRow->width());
            gridRow->draw(dc, CRect(left, rect.top + y, left + gridRow->width(), bottom));
            // The row that crosses the lower edge is still drawn, and the loop ends after it.
            if (bottom > rect.bottom)
                break;
        }
        y += gridRow->height();
    }
    return 0;
}

int GGrid::drawBorders(CDC* dc, CRect rect)
{
    return drawBorders(dc, rect, 0, rowCount() - 1);
}

int GGrid::drawBorders(CDC* dc, CRect rect, int firstRow, int lastRow)
{
    assertOwningThread();
    const int hAlign = getHAlign();
    int y = 0;
    // The same walk as in draw, with the same skipping, alignment and end; the two must stay in
    // step, or the lines would no longer lie around their rows.
    for (int r = std::max(firstRow, 0); r <= lastRow && r < rowCount(); ++r) {
        GGridRow* gridRow = row(r);
        const int bottom = rect.top + y + gridRow->height();
        if (bottom >= 0) {
            const int left = rect.left + gAlignOffset(hAlign, rect.Width(), gridRow->width());
            gridRow->drawBorders(dc, CRect(left, rect.top + y, left + gridRow->width(), bottom));
            if (bottom > rect.bottom)
                break;
        }
        y += gridRow->height();
    }
    return 0;
}

// ---- GGridRow -------------------------------------------------------------------------------

GGridRow::GGridRow(GGrid* grid, int index) : GObjectLine(nullptr, false), m_index(index), m_grid(grid)
{
    // Cells are made in column order, because a cell's place in the list is its column index.
    for (int c = 0; c < grid->columnCount(); ++c)
        addCell(grid->column(c));
}

GGridRow::~GGridRow()
{
    for (int i = 0; i < m_cells.size(); ++i)
        delete m_cells[i];
    delete m_font;
}

void GGridRow::addCell(GGridColumn* column)
{
    m_cells.add(new GGridCell(m_grid, this, column));
}

GGridCell* GGridRow::cell(int column) const
{
    return column >= 0 && column < m_cells.size() ? m_cells[column] : nullptr;
}

void GGridRow::setBorder(unsigned bits, COLORREF color) noexcept
{
    flags((flags() & ~GOBJ_BORDER) | (bits & GOBJ_BORDER));
    m_border = color;
}

void GGridRow::setFont(const GFont& font)
{
    assignFont(m_font, font);
}

void GGridRow::useDefaultFont()
{
    dropFont(m_font);
}

int GGridRow::fit(CDC* dc, CRect rect)
{
    // The smaller of the two counts keeps the index valid in both the column list and the cell
    // list.
    const int columnCount = std::min(m_grid->columnCount(), m_cells.size());
    bool hasSpans = false;
    for (int c = 0; c < columnCount; ++c)
        hasSpans = hasSpans || m_cells[c]->spanCols() > 1;

    int x = 0;
    int rowHeight = 0;
    // A row without spans needs one pass. With spans, the first pass lets the cells of single
    // columns widen their columns, and the second compares each spanning cell with the widths
    // reached. Position, height and minimum width start again in each pass, so nothing is counted
    // twice.
    for (int pass = 0; pass <= (hasSpans ? 1 : 0); ++pass) {
        x = 0;
        rowHeight = 0;
        m_minWidth = 0;
        for (int c = 0; c < columnCount;) {
            GGridCell* gridCell = m_cells[c];
            GGridColumn* gridColumn = m_grid->column(c);
            // The cell may use all the room to the right edge, so the width it reports is what it
            // wants and not what its column has now.
            gridCell->fit(dc, CRect(rect.left + x, rect.top, rect.right, rect.bottom));
            const int covered = coveredColumns(gridCell, c, columnCount);
            rowHeight = std::max(rowHeight, gridCell->height());
            if (covered == 1) {
                // The column is shared by all rows, so it only ever grows here: the widest cell of
                // any row decides.
                gridColumn->size(std::max(gridColumn->width(), gridCell->width()), gridColumn->height());
                gridColumn->setMinWidth(std::max(gridColumn->minWidth(), gridCell->minWidth()));
                m_minWidth += gridColumn->minWidth();
            } else if (pass == 1) {
                const int spanned = m_grid->spanWidth(c, covered);
                if (gridCell->width() > spanned) {
                    // The missing width goes to the expandable columns of the span, else to
                    // its first column.
                    int expandable = 0;
                    for (int i = c; i < c + covered; ++i)
                        expandable += m_grid->column(i)->expand() ? 1 : 0;
                    int missing = gridCell->width() - spanned;
                    for (int i = c; i < c + covered && expandable > 0; ++i) {
                        GGridColumn* spannedColumn = m_grid->column(i);
                        if (!spannedColumn->expand())
                            continue;
                        // With columns of 20 and 30, both expandable, and a cell of 61, 11 units
                        // are missing: the first gets 11 / 2 = 5, the second the remaining 6, and
                        // the span is 61 wide.
                        const int share = missing / expandable--;
                        spannedColumn->size(spannedColumn->width() + share, spannedColumn->height());
                        missing -= share;
                    }
                    // Something is left only when no column of the span is expandable, since the
                    // last expandable one takes the whole rest.
                    if (missing > 0)
                        gridColumn->size(gridColumn->width() + missing, gridColumn->height());
                }
            }
            // Must follow the widening above, so that the next cell starts at the columns' new
            // edge.
            x += m_grid->spanWidth(c, covered);
            c += covered;
        }
    }
    size(x, rowHeight);
    // A row exactly as wide as the room still fits.
    return x > rect.Width() ? GFIT_TOO_WIDE : GFIT_FITS;
}

int GGridRow::draw(CDC* dc, CRect rect)
{
    const int columnCount = std::min(m_grid->columnCount(), m_cells.size());
    int x = 0;
    for (int c = 0; c < columnCount;) {
        // Cells hidden behind a span are stepped over and never drawn; the spanning cell gets the
        // summed width of its columns and the full row height.
        const int covered = coveredColumns(m_cells[c], c, columnCount);
        const int cellWidth = m_grid->spanWidth(c, covered);
        m_cells[c]->draw(dc, CRect(rect.left + x, rect.top, rect.left + x + cellWidth, rect.bottom));
        x += cellWidth;
        c += covered;
    }
    return 0;
}

int GGridRow::drawBorders(CDC* dc, CRect rect)
{
    if (!dc)
        return 0;
    // Whole-number ratios of device to screen resolution; never thinner than one unit.
    const int penV = std::max(1, dc->logicalDpiY() / gScreenDpiY());
    const int penH = std::max(1, dc->logicalDpiX() / gScreenDpiX());
    // The row's lines come first, so a cell's own border is drawn over them where both share an
    // edge.
    if (m_border != CLR_NONE && border())
        drawSides(dc, rect, border(), m_border, penV, penH);

    const int columnCount = std::min(m_grid->columnCount(), m_cells.size());
    int x = 0;
    for (int c = 0; c < columnCount;) {
        GGridCell* gridCell = m_cells[c];
        const int covered = coveredColumns(gridCell, c, columnCount);
        const int cellWidth = m_grid->spanWidth(c, covered);
        const COLORREF color = gridCell->borderColor();
        if (color != CLR_NONE && gridCell->border())
            drawSides(dc, CRect(rect.left + x, rect.top, rect.left + x + cellWidth, rect.bottom), gridCell->border(),
                      color, penV, penH);
        x += cellWidth;
        c += covered;
    }
    return 0;
}

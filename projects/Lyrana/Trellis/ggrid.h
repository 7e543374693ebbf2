/* GGrid: a paragraph laid out as rows and columns of text cells, with settings on four levels
 * (cell, row, column, grid) and even/odd row and column colours. Its rows are the paragraph's
 * lines, so a page paginates a grid row by row. Columns are sized from their cells; a column
 * may expand to reach the minimum width percent or shrink (to no less than its widest word) to
 * keep within the maximum. Cell paddings are screen pixels; everything else is device units.
 * Window thread only. */
#ifndef TRELLIS_GGRID_H
#define TRELLIS_GGRID_H

#include <vellrt/vlarray.h>
#include <vellrt/vlstring.h>

#include "gfont.h"
#include "gpadding.h"
#include "gparagraph.h"

class GGridCell;
class GGridColumn;
class GGridRow;

class GGrid : public GParagraph {
public:
    GGrid();
    ~GGrid() override;

    /* The grid's own font, else the owner's. */
    GFont* font() const override;
    /* The grid colours as stored (none included); the owner is not asked. */
    COLORREF bgColor() const override { return m_background; }
    COLORREF fgColor() const override { return m_foreground; }
    COLORREF borderColor() const override { return m_border; }
    void bgColor(COLORREF color) noexcept { m_background = color; }
    void fgColor(COLORREF color) noexcept { m_foreground = color; }
    void borderColor(COLORREF color) noexcept { m_border = color; }

    /* Sizes columns and rows (expanding or shrinking columns between the width percents);
     * returns 1: a grid ends the line of a paragraph that holds it. */
    int fit(CDC* dc, CRect rect) override;
    int draw(CDC* dc, CRect rect) override;
    /* Draws rows first to last from rect.top, offset by the grid's alignment; stops after a
     * row that reaches below rect. */
    int draw(CDC* dc, CRect rect, int firstRow, int lastRow) override;
    int drawBorders(CDC* dc, CRect rect) override;
    virtual int drawBorders(CDC* dc, CRect rect, int firstRow, int lastRow);
    /* Deletes the paragraph objects, keeps rows and columns (they are the grid's contents). */
    void clear() override;

    GGridColumn* addColumn();
    GGridRow* addRow();
    /* Adds columns until there are count; never removes. */
    void setColumnCount(int count);
    int columnCount() const noexcept { return m_columns.size(); }
    int rowCount() const noexcept { return int(linecount()); }
    GGridColumn* column(int index) const;
    GGridRow* row(int index) const;
    GGridCell* cell(int row, int column) const;

    void setEvenRowForegroundColor(COLORREF color) noexcept { m_evenRowFg = color; }
    void setEvenRowBackgroundColor(COLORREF color) noexcept { m_evenRowBg = color; }
    void setOddRowForegroundColor(COLORREF color) noexcept { m_oddRowFg = color; }
    void setOddRowBackgroundColor(COLORREF color) noexcept { m_oddRowBg = color; }
    void setEvenColumnForegroundColor(COLORREF color) noexcept { m_evenColumnFg = color; }
    void setEvenColumnBackgroundColor(COLORREF color) noexcept { m_evenColumnBg = color; }
    void setOddColumnForegroundColor(COLORREF color) noexcept { m_oddColumnFg = color; }
    void setOddColumnBackgroundColor(COLORREF color) noexcept { m_oddColumnBg = color; }
    COLORREF rowParityForeground(int index) const noexcept { return index % 2 ? m_oddRowFg : m_evenRowFg; }
    COLORREF rowParityBackground(int index) const noexcept { return index % 2 ? m_oddRowBg : m_evenRowBg; }
    COLORREF columnParityForeground(int index) const noexcept { return index % 2 ? m_oddColumnFg : m_evenColumnFg; }
    COLORREF columnParityBackground(int index) const noexcept { return index % 2 ? m_oddColumnBg : m_evenColumnBg; }

    /* Border bits are stored, not drawn; the colour joins the cells' border colour chain. */
    void setBorder(unsigned bits, COLORREF color) noexcept;
    void setFont(const GFont& font);
    void useDefaultFont();
    GFont* ownFont() const noexcept { return m_font; }

private:
    /* The total width of count columns from first (cut at the last column). */
    int spanWidth(int first, int count) const;
    /* Shares amount among the columns with flag, each taking the rest divided by those not
     * yet served; with limitToMinimum a column gives up at most what lies above its minimum
     * width (amount is then taken away). Returns the total moved. */
    int shareAmongColumns(unsigned flag, int amount, bool limitToMinimum);
    friend class GGridRow;

    vell::VLArray<GGridColumn*> m_columns;
    COLORREF m_evenRowBg = CLR_NONE;
    COLORREF m_oddRowBg = CLR_NONE;
    COLORREF m_evenRowFg = CLR_NONE;
    COLORREF m_oddRowFg = CLR_NONE;
    COLORREF m_evenColumnBg = CLR_NONE;
    COLORREF m_oddColumnBg = CLR_NONE;
    COLORREF m_evenColumnFg = CLR_NONE;
    COLORREF m_oddColumnFg = CLR_NONE;
    GFont* m_font = nullptr;
    COLORREF m_foreground = CLR_NONE;
    COLORREF m_background = CLR_NONE;
    COLORREF m_border = CLR_NONE;
};

/* One row of a grid: a line of the grid's paragraph holding one cell per column. */
class GGridRow : public GObjectLine {
public:
    GGridRow(GGrid* grid, int index);
    ~GGridRow() override;

    /* Own values only (null or none when unset). */
    GFont* font() const override { return m_font; }
    COLORREF bgColor() const override { return m_background; }
    COLORREF fgColor() const override { return m_foreground; }
    COLORREF borderColor() const override { return m_border; }
    void bgColor(COLORREF color) noexcept { m_background = color; }
    void fgColor(COLORREF color) noexcept { m_foreground = color; }
    void borderColor(COLORREF color) noexcept { m_border = color; }
    int getVAlign() const override { return int(flags() & GOBJ_VALIGN); }
    int getHAlign() const override { return int(flags() & GOBJ_HALIGN); }

    /* Fits the cells against the grid's columns, widening the columns; spanning cells in a
     * second pass. The row is as wide as its columns and as high as its tallest cell. */
    int fit(CDC* dc, CRect rect) override;
    int draw(CDC* dc, CRect rect) override;
    /* The row's border, then each cell's, with pens scaled to the device. */
    int drawBorders(CDC* dc, CRect rect) override;

    int index() const noexcept { return m_index; }
    GGrid* grid() const noexcept { return m_grid; }
    GGridCell* cell(int column) const;
    void setBorder(unsigned bits, COLORREF color) noexcept;
    void setFont(const GFont& font);
    void useDefaultFont();
    void setMinWidth(int width) noexcept { m_minWidth = width; }
    /* The sum of the column minimum widths found by the last fit. */
    int minWidth() const noexcept { return m_minWidth; }

private:
    friend class GGrid;
    void addCell(GGridColumn* column);

    int m_index;
    GGrid* m_grid;
    COLORREF m_foreground = CLR_NONE;
    COLORREF m_background = CLR_NONE;
    COLORREF m_border = CLR_NONE;
    vell::VLArray<GGridCell*> m_cells;
    GFont* m_font = nullptr;
    int m_minWidth = 0;
};

/* One column of a grid; its text sets its narrowest width and is never drawn. */
class GGridColumn : public GObject {
public:
    GGridColumn(GGrid* grid, int index) noexcept : GObject(grid), m_index(index), m_grid(grid) {}
    ~GGridColumn() override;

    GFont* font() const override { return m_font; }
    COLORREF bgColor() const override { return m_background; }
    COLORREF fgColor() const override { return m_foreground; }
    COLORREF borderColor() const override { return m_border; }
    void bgColor(COLORREF color) noexcept { m_background = color; }
    void fgColor(COLORREF color) noexcept { m_foreground = color; }
    void borderColor(COLORREF color) noexcept { m_border = color; }
    int getVAlign() const override { return int(flags() & GOBJ_VALIGN); }
    int getHAlign() const override { return int(flags() & GOBJ_HALIGN); }

    /* Width and minimum width become the width of the column text. */
    int fit(CDC* dc, CRect rect) override;
    int draw(CDC* dc, CRect rect) override;

    int index() const noexcept { return m_index; }
    GGrid* grid() const noexcept { return m_grid; }
    void setText(const vell::VLString& text) { m_text = text; }
    const vell::VLString& getText() const noexcept { return m_text; }
    void setMinWidth(int width) noexcept { m_minWidth = width; }
    int minWidth() const noexcept { return m_minWidth; }
    void setBorder(unsigned bits, COLORREF color) noexcept;
    void setFont(const GFont& font);
    void useDefaultFont();

private:
    int m_index;
    GGrid* m_grid;
    COLORREF m_foreground = CLR_NONE;
    COLORREF m_background = CLR_NONE;
    COLORREF m_border = CLR_NONE;
    int m_minWidth = 0;
    GFont* m_font = nullptr;
    vell::VLString m_text;
};

/* One cell: text (or any page object as contents), with its own settings that fall back to
 * the row's, the column's and the grid's. */
class GGridCell : public GObject {
public:
    GGridCell(GGrid* grid, GGridRow* row, GGridColumn* column) noexcept
        : GObject(grid), m_grid(grid), m_column(column), m_row(row) {}
    ~GGridCell() override;

    /* Own, the column's, the row's, then the grid's font. */
    GFont* font() const override;
    /* Own, row, column, grid, row parity, column parity, owner, system: never none. */
    COLORREF fgColor() const override;
    /* The same chain ending with the owner's: none means no fill. */
    COLORREF bgColor() const override;
    /* Own, row, column, grid, owner; may be none. */
    COLORREF borderColor() const override;
    void bgColor(COLORREF color) noexcept { m_background = color; }
    void fgColor(COLORREF color) noexcept { m_foreground = color; }
    void borderColor(COLORREF color) noexcept { m_border = color; }

    /* Measures the text within the room (wrapping when the cell or its column may shrink) plus
     * the padding; the contents' size when it holds an object. */
    int fit(CDC* dc, CRect rect) override;
    int draw(CDC* dc, CRect rect) override;

    /* Own bits; unless ownOnly, when 0 the column's own, then the row's own. */
    virtual int getHAlign(bool ownOnly) const;
    virtual int getVAlign(bool ownOnly) const;
    using GObject::getHAlign;
    using GObject::getVAlign;

    GGrid* grid() const noexcept { return m_grid; }
    GGridRow* row() const noexcept { return m_row; }
    GGridColumn* column() const noexcept { return m_column; }
    void setText(const vell::VLString& text) { m_text = text; }
    void setText(UINT stringId);
    /* The string resource as a printf format (UTF-8 %s arguments) for the further arguments. */
    void setTextFmt(UINT stringId, ...);
    const vell::VLString& getText() const noexcept { return m_text; }
    /* Takes ownership of object (not null), deleting the previous contents. */
    void setContents(GObject* object);
    GObject* contents() const noexcept { return m_contents; }
    void setBorder(unsigned bits, COLORREF color) noexcept;
    void setFont(const GFont& font);
    void useDefaultFont();
    const GPadding& padding() const noexcept { return m_padding; }
    void setPadding(const GPadding& padding) noexcept { m_padding = padding; }
    void setPadding(int left, int right, int top, int bottom) noexcept { m_padding = GPadding(left, right, top, bottom); }
    void setMinWidth(int width) noexcept { m_minWidth = width; }
    int minWidth() const noexcept { return m_minWidth; }
    void spanCols(int count) noexcept { m_span = count; }
    int spanCols() const noexcept { return m_span; }

private:
    bool mayShrink() const noexcept;
    /* The DT_ alignment bits of the cell's alignments. */
    UINT alignmentFormat() const;

    GGrid* m_grid;
    GGridColumn* m_column;
    GGridRow* m_row;
    vell::VLString m_text;
    GObject* m_contents = nullptr;
    COLORREF m_foreground = CLR_NONE;
    COLORREF m_background = CLR_NONE;
    COLORREF m_border = CLR_NONE;
    GFont* m_font = nullptr;
    GPadding m_padding = GPadding(4, 4, 1, 1);
    int m_minWidth = 0;
    int m_span = 1;
};

#endif

/* GTable: a boxed page object that lays out rows and columns of plain text cells. It is placed
 * in a paragraph like a word and never split across pages. Rows, columns, cells and the table's
 * own defaults share GTableObject, which holds colours, alignment, font, size and padding and
 * looks a setting up from the most specific level to the most general. Sizes and paddings are
 * device units. Window thread only. */
#ifndef TRELLIS_GTABLE_H
#define TRELLIS_GTABLE_H

#include <vellrt/vlarray.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include "colors.h"
#include "gblockobject.h"
#include "gfont.h"

class GTable;

/* Alignment bits of table elements. */
inline constexpr int GTABLE_HALIGN = 0x7000;   // 0x2000 centre, 0x4000 right, other non-zero left
inline constexpr int GTABLE_HCENTER = 0x2000;
inline constexpr int GTABLE_RIGHT = 0x4000;
inline constexpr int GTABLE_VALIGN = 0x70000;  // 0x20000 middle, 0x40000 bottom, other non-zero top
inline constexpr int GTABLE_VCENTER = 0x20000;
inline constexpr int GTABLE_BOTTOM = 0x40000;

class GTableObject {
public:
    enum Padding { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    explicit GTableObject(GTable* table) noexcept : m_table(table) {}
    virtual ~GTableObject();
    GTableObject(const GTableObject&) = delete;
    GTableObject& operator=(const GTableObject&) = delete;

    /* ownOnly returns the element's own value even when it is none or 0; the second flag is
     * not used. */
    virtual COLORREF getForegroundColor(bool ownOnly, bool unused) const;
    virtual COLORREF setForegroundColor(COLORREF color);
    virtual COLORREF getBackgroundColor(bool ownOnly, bool unused) const;
    virtual COLORREF setBackgroundColor(COLORREF color);
    virtual int getHAlign(bool ownOnly) const;
    virtual void setHAlign(int value) { m_alignment = (m_alignment & ~GTABLE_HALIGN) | (value & GTABLE_HALIGN); }
    virtual int getVAlign(bool ownOnly) const;
    virtual void setVAlign(int value) { m_alignment = (m_alignment & ~GTABLE_VALIGN) | (value & GTABLE_VALIGN); }
    virtual GFont* getFont(bool ownOnly) const;
    virtual CSize setSize(int width, int height);
    virtual CSize setSize(CSize size);
    virtual CSize getSize() const { return m_size; }
    virtual int setWidth(int width);
    virtual int setHeight(int height);
    virtual int getWidth() const { return m_size.cx; }
    virtual int getHeight() const { return m_size.cy; }

    GTable* getTable() const noexcept { return m_table; }
    void setOwner(GTable* table) noexcept { m_table = table; }
    /* Index by Padding; 0 outside. */
    int getPadding(int index) const noexcept { return index >= 0 && index < 4 ? m_padding[index] : 0; }
    void setPadding(int index, int value) noexcept
    {
        if (index >= 0 && index < 4)
            m_padding[index] = value;
    }
    void setFont(const GFont& font);
    void useDefaultFont();

private:
    GTable* m_table;
    GColor m_background = GColor(CLR_NONE);
    GColor m_foreground = GColor(CLR_NONE);
    int m_alignment = 0;
    GFont* m_font = nullptr;
    CSize m_size;
    int m_padding[4] = {4, 4, 1, 1};
};

class GTableColumn : public GTableObject {
public:
    GTableColumn(GTable* table, int index) noexcept : GTableObject(table), m_index(index) {}

    /* Own colour, else the table's column-parity colour (may be none). */
    COLORREF getForegroundColor(bool ownOnly, bool unused) const override;
    COLORREF getBackgroundColor(bool ownOnly, bool unused) const override;
    /* Stores the larger of width and the minimum width; returns the previous width. */
    int setWidth(int width) override;

    int index() const noexcept { return m_index; }
    void setMinWidth(int width) noexcept { m_minWidth = width; }
    int getMinWidth() const noexcept { return m_minWidth; }
    void setExpand(bool on) noexcept { m_expand = on; }
    bool getExpand() const noexcept { return m_expand; }

private:
    int m_index;
    int m_minWidth = 0;
    bool m_expand = false;
};

class GTableCell;

class GTableRow : public GTableObject {
public:
    /* One cell per column the table has. */
    GTableRow(GTable* table, int index);
    ~GTableRow() override;

    /* Own colour, else the table's row-parity colour (may be none). */
    COLORREF getForegroundColor(bool ownOnly, bool unused) const override;
    COLORREF getBackgroundColor(bool ownOnly, bool unused) const override;
    int setHeight(int height) override;
    /* Cells left to right at the column widths; the rest filled with the row's background. */
    virtual int draw(CDC* dc, CRect rect);
    /* Fits every cell; the row is as wide as the columns and as high as its tallest cell. */
    virtual int fit(CDC* dc, CRect rect);

    int index() const noexcept { return m_index; }
    GTableCell* getCell(int column) const;
    void addCell(GTableColumn* column);

private:
    int m_index;
    vell::VLArray<GTableCell*> m_cells;
};

class GTableCell : public GTableObject {
public:
    GTableCell(GTable* table, GTableRow* row, GTableColumn* column) noexcept
        : GTableObject(table), m_column(column), m_row(row) {}

    /* Own, the row's, the column's, the table's; the system colour last: never none. */
    COLORREF getForegroundColor(bool ownOnly, bool unused) const override;
    COLORREF getBackgroundColor(bool ownOnly, bool unused) const override;
    /* Own, the column's own, the row's own, the table's own; 0 when none is set. */
    int getHAlign(bool ownOnly) const override;
    int getVAlign(bool ownOnly) const override;
    GFont* getFont(bool ownOnly) const override;
    /* Measures the text (lines split at line feeds) plus padding and raises the row's height
     * and the column's width to it. */
    virtual int fit(CDC* dc, CRect rect);
    virtual int draw(CDC* dc, CRect rect);
    using GTableObject::setSize;
    /* Raises the row's height and the column's width, then stores the size. */
    CSize setSize(CSize size) override;

    GTableColumn* getColumn() const noexcept { return m_column; }
    GTableRow* getRow() const noexcept { return m_row; }
    void setText(const vell::VLString& text) { m_text = text; }
    const vell::VLString& getText() const noexcept { return m_text; }

private:
    GTableColumn* m_column;
    GTableRow* m_row;
    vell::VLString m_text;
};

class GTable : public GBlockObject {
public:
    explicit GTable(GObject* owner = nullptr);
    ~GTable() override;

    int fitContents(CDC* dc, CRect rect) override;
    int drawContents(CDC* dc, CRect rect) override;
    virtual GFont* getFont(bool ownOnly) const { return m_settings.getFont(ownOnly); }

    /* Index of the new column; every row gets a cell for it. */
    int addColumn();
    /* Index of the new row, with one cell per column. */
    int addRow();
    void setColumnCount(int count);
    /* A row holding text in its first cell (adding the first column when addColumn and there
     * is none). Returns the row index. */
    int add(const vell::VLString& text, bool addColumn);
    /* A row holding texts[i] in cell i while both exist (adding columns up to the number of
     * texts when addColumns). Returns the row index. */
    int add(const vell::VLStringArray& texts, bool addColumns);

    GTableColumn* getColumn(int index) const;
    GTableRow* getRow(int index) const;
    GTableCell* getCell(int row, int column) const;
    int getRowCount() const noexcept { return m_rows.size(); }
    int getColumnCount() const noexcept { return m_columns.size(); }

    /* Setters on a missing row, column or cell do nothing. */
    void setRowBackgroundColor(int row, COLORREF color);
    void setRowForegroundColor(int row, COLORREF color);
    void setRowTextColor(int row, COLORREF color) { setRowForegroundColor(row, color); }
    void setRowHAlign(int row, int value);
    void setRowVAlign(int row, int value);
    void setColumnBackgroundColor(int column, COLORREF color);
    void setColumnForegroundColor(int column, COLORREF color);
    void setColumnTextColor(int column, COLORREF color) { setColumnForegroundColor(column, color); }
    void setColumnHAlign(int column, int value);
    void setColumnVAlign(int column, int value);
    void setCellBackgroundColor(int row, int column, COLORREF color);
    void setCellForegroundColor(int row, int column, COLORREF color);
    void setCellTextColor(int row, int column, COLORREF color) { setCellForegroundColor(row, column, color); }
    void setCellHAlign(int row, int column, int value);
    void setCellVAlign(int row, int column, int value);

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

    /* The table's own settings. */
    GTableObject& settings() noexcept { return m_settings; }
    const GTableObject& settings() const noexcept { return m_settings; }
    COLORREF getForegroundColor(bool ownOnly, bool unused) const { return m_settings.getForegroundColor(ownOnly, unused); }
    COLORREF getBackgroundColor(bool ownOnly, bool unused) const { return m_settings.getBackgroundColor(ownOnly, unused); }
    int getHAlign(bool ownOnly) const { return m_settings.getHAlign(ownOnly); }
    int getVAlign(bool ownOnly) const { return m_settings.getVAlign(ownOnly); }
    using GBlockObject::getHAlign;
    using GBlockObject::getVAlign;
    void setFont(const GFont& font) { m_settings.setFont(font); }
    void useDefaultFont() { m_settings.useDefaultFont(); }

private:
    GTableObject m_settings;
    vell::VLArray<GTableRow*> m_rows;
    vell::VLArray<GTableColumn*> m_columns;
    COLORREF m_evenRowBg = CLR_NONE;
    COLORREF m_oddRowBg = CLR_NONE;
    COLORREF m_evenRowFg = CLR_NONE;
    COLORREF m_oddRowFg = CLR_NONE;
    COLORREF m_evenColumnBg = CLR_NONE;
    COLORREF m_oddColumnBg = CLR_NONE;
    COLORREF m_evenColumnFg = CLR_NONE;
    COLORREF m_oddColumnFg = CLR_NONE;
};

#endif

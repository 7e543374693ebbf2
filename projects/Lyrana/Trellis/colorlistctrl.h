/* CColorListCtrl: the suite's owner-drawn report list. It mirrors its rows, columns and cells
 * as objects so that every cell, row and column can carry its own text and background colour
 * and alignment, cells can show a progress bar, and the selection is painted in one of several
 * styles (see the flags). Colours are 0x00BBGGRR; 0xFFFFFFFF means "inherit". None of the
 * setters repaints; call viewport()->update() to show a change. Widgets and their mirror
 * objects: UI thread only. */
#ifndef TRELLIS_COLORLISTCTRL_H
#define TRELLIS_COLORLISTCTRL_H

#include <memory>
#include <vector>

#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

#include "listctrl.h"

class QPainter;
class CColorListCtrl;
class CListCtrlRow;

/* Alignment bits of column and cell flags. */
inline constexpr DWORD LCC_ALIGN_LEFT = 0x10000;
inline constexpr DWORD LCC_ALIGN_CENTER = 0x20000;
inline constexpr DWORD LCC_ALIGN_RIGHT = 0x40000;
inline constexpr DWORD LCC_ALIGN_MASK = 0x70000;
/* Cell flag: the cell shows a progress bar. */
inline constexpr DWORD LCC_PROGRESSBAR = 0x1000000;
/* Row states (as stored from the last paint). */
inline constexpr WORD LCR_SELECTED = 0x1;
inline constexpr WORD LCR_DISABLED = 0x4;
inline constexpr WORD LCR_FOCUS = 0x10;
/* CColorListCtrl flags. */
inline constexpr int LCF_FULLROWSELECT = 0x80000;
inline constexpr int LCF_FIRSTCELLSELECT = 0x100000;
inline constexpr int LCF_BUTTONFACE_UNFOCUSED = 0x200000;
inline constexpr int LCF_NOSELECTION_UNFOCUSED = 0x400000;
inline constexpr int LCF_GRID = 0x800000;

class CListCtrlColumn {
public:
    CListCtrlColumn(CColorListCtrl* list, int index) : m_list(list), m_index(index) {}
    virtual ~CListCtrlColumn() = default;

    CColorListCtrl* GetList() const noexcept { return m_list; }
    CColorListCtrl* GetOwner() const noexcept { return m_list; }
    int GetIndex() const noexcept { return m_index; }
    void SetTextColor(DWORD color) noexcept { m_textColor = color; }
    void SetBackgroundColor(DWORD color) noexcept { m_backgroundColor = color; }
    /* The own colour when set or when own is true, else the list view's. */
    DWORD GetTextColor(bool own) const;
    DWORD GetBackgroundColor(bool own) const;
    /* Stores the alignment bits and sets the list column's justification to match. */
    void SetTextAlign(int align);
    int GetTextAlign() const noexcept { return int(m_flags & LCC_ALIGN_MASK); }
    void SetWidth(int width);
    int GetWidth() const;
    void SetTitle(const vell::VLString& title);
    /* At most 260 characters. */
    vell::VLString GetTitle() const;

private:
    friend class CColorListCtrl;
    CColorListCtrl* m_list;
    int m_index;
    DWORD m_textColor = 0xFFFFFFFF;
    DWORD m_backgroundColor = 0xFFFFFFFF;
    DWORD m_flags = 0;
};

class CListCtrlCell {
public:
    CListCtrlCell(CListCtrlRow* row, int column) : m_row(row), m_column(column) {}
    virtual ~CListCtrlCell() = default;

    CListCtrlRow* GetOwner() const noexcept { return m_row; }
    CListCtrlRow* GetRow() const noexcept { return m_row; }
    CColorListCtrl* GetList() const;
    int GetColumnIndex() const noexcept { return m_column; }
    void* GetData() const noexcept { return m_data; }
    void SetData(void* data) noexcept { m_data = data; }
    /* The list item's text in this cell's row and column. */
    void SetText(const vell::VLString& text);
    vell::VLString GetText() const;
    void SetTextAlign(int align) noexcept { m_flags = (m_flags & ~LCC_ALIGN_MASK) | (DWORD(align) & LCC_ALIGN_MASK); }
    int GetTextAlign() const noexcept { return int(m_flags & LCC_ALIGN_MASK); }
    void SetTextColor(DWORD color) noexcept { m_textColor = color; }
    void SetBackgroundColor(DWORD color) noexcept { m_backgroundColor = color; }
    /* The colour the cell is drawn in: own only, or resolved through the selection, the
     * disabled state, the column, the row and the list (see the .cpp). */
    DWORD GetTextColor(bool own) const;
    DWORD GetBackgroundColor(bool own, bool noSelection) const;
    /* Each also makes the cell a progress-bar cell. */
    void SetProgressBarPosition(unsigned position) noexcept { m_progressPos = position; m_flags |= LCC_PROGRESSBAR; }
    void SetProgressBarMaxPosition(unsigned maximum) noexcept { m_progressMax = maximum; m_flags |= LCC_PROGRESSBAR; }
    void SetProgressBarColor(DWORD color) noexcept { m_progressColor = color; m_flags |= LCC_PROGRESSBAR; }
    void SetProgressBarTextColor(DWORD color) noexcept { m_progressTextColor = color; m_flags |= LCC_PROGRESSBAR; }
    bool IsProgressBar() const noexcept { return (m_flags & LCC_PROGRESSBAR) != 0; }
    unsigned GetProgressBarPosition() const noexcept { return m_progressPos; }
    unsigned GetProgressBarMaxPosition() const noexcept { return m_progressMax; }
    DWORD GetProgressBarColor() const noexcept { return m_progressColor; }
    DWORD GetProgressBarTextColor() const noexcept { return m_progressTextColor; }

    /* The right edge of the filled part of a bar from left, width wide: width x position /
     * maximum computed in 64 bits, the position clamped to the maximum; left when the
     * maximum is 0 or the width is not positive. Any thread. */
    static int ProgressBarRight(int left, int width, unsigned position, unsigned maximum) noexcept;

    /* Paints the cell into rect (the delegate calls it). */
    virtual void draw(QPainter& painter, const QRect& rect);

private:
    friend class CColorListCtrl;
    CListCtrlRow* m_row;
    int m_column;
    DWORD m_textColor = 0xFFFFFFFF;
    DWORD m_backgroundColor = 0xFFFFFFFF;
    void* m_data = nullptr;
    DWORD m_flags = 0;
    DWORD m_progressColor = 0xFFFFFFFF;
    DWORD m_progressTextColor = 0xFFFFFFFF;
    unsigned m_progressPos = 0;
    unsigned m_progressMax = 0;
};

class CListCtrlRow {
public:
    CListCtrlRow(CColorListCtrl* list, int index) : m_list(list), m_index(index) {}
    virtual ~CListCtrlRow() = default;

    CColorListCtrl* GetList() const noexcept { return m_list; }
    CColorListCtrl* GetOwner() const noexcept { return m_list; }
    int GetIndex() const noexcept { return m_index; }
    /* Null out of range. */
    CListCtrlCell* GetCell(int column) const;
    int GetCellCount() const noexcept { return int(m_cells.size()); }
    void SetTextColor(DWORD color) noexcept { m_textColor = color; }
    void SetBackgroundColor(DWORD color) noexcept { m_backgroundColor = color; }
    DWORD GetTextColor(bool own) const;
    DWORD GetBackgroundColor(bool own) const;
    /* From the state stored at the last paint (or set with SetState). */
    bool IsSelected() const noexcept { return (m_state & LCR_SELECTED) != 0; }
    bool HasFocus() const noexcept { return (m_state & LCR_FOCUS) != 0; }
    bool IsDisabled() const noexcept { return (m_state & LCR_DISABLED) != 0; }
    WORD GetState() const noexcept { return m_state; }
    void SetState(WORD state) noexcept { m_state = state; }

private:
    friend class CColorListCtrl;
    CColorListCtrl* m_list;
    int m_index;
    std::vector<std::unique_ptr<CListCtrlCell>> m_cells;
    DWORD m_textColor = 0xFFFFFFFF;
    DWORD m_backgroundColor = 0xFFFFFFFF;
    WORD m_state = 0;
};

class CColorListCtrl : public CListCtrl {
public:
    explicit CColorListCtrl(QWidget* parent = nullptr);
    ~CColorListCtrl() override;

    /* Replaces all columns. A title may end in "|left", "|center", "|centre" or "|right"
     * (any case) to choose its alignment; a "|" in the first position belongs to the title. */
    void SetColumns(const vell::VLStringArray& columns);
    void SetColumns(const wchar_t* const* columns);
    void SetAllColumnWidths(int width);
    int GetColumnCount() const noexcept { return int(m_columns.size()); }
    vell::VLString GetColumnTitle(int column) const;
    void SetColumnTitle(int column, const vell::VLString& title);

    /* Inserts a row with one text per column, image, state image (-1 none), item data and
     * selection; returns its index. */
    int Insert(int index, const vell::VLStringArray& texts, int image = -1, int stateImage = -1,
               void* data = nullptr, bool select = false);
    int Insert(int index, const vell::VLString& text, int image = -1, int stateImage = -1,
               void* data = nullptr, bool select = false);
    int Add(const vell::VLStringArray& texts, int image = -1, int stateImage = -1,
            void* data = nullptr, bool select = false);
    int Add(const vell::VLString& text, int image = -1, int stateImage = -1, void* data = nullptr,
            bool select = false);

    CListCtrlRow* GetRow(int row) const;
    CListCtrlColumn* GetColumn(int column) const;
    using CListCtrl::GetColumn;
    CListCtrlCell* GetCell(int row, int column) const;

    void SetRowTextColor(int row, DWORD color);
    void SetRowBackgroundColor(int row, DWORD color);
    void SetColumnTextColor(int column, DWORD color);
    void SetColumnBackgroundColor(int column, DWORD color);
    void SetColumnTextAlign(int column, int align);
    void SetCellTextColor(int row, int column, DWORD color);
    void SetCellBackgroundColor(int row, int column, DWORD color);
    void SetCellTextAlign(int row, int column, int align);

    void SetFlags(int flags) noexcept { m_flags = flags; }
    int GetFlags() const noexcept { return m_flags; }
    void SetGridColor(DWORD color) noexcept { m_gridColor = color; }
    DWORD GetGridColor() const noexcept { return m_gridColor; }

    /* The list view's colours, and the selection colours for the current focus and flags
     * (0xFFFFFFFF: selected cells keep their own colours). */
    DWORD GetTextColor() const;
    DWORD GetBackgroundColor() const;
    DWORD GetSelectedTextColor() const;
    DWORD GetSelectedBackgroundColor() const;
    /* System colours from the widget's palette. */
    DWORD sysColor(int role, bool disabledGroup = false) const;

protected:
    void onItemInserted(int index) override;
    void onItemDeleted(int index) override;
    void onAllItemsDeleted() override;
    void onColumnInserted(int index) override;
    void onColumnDeleted(int index) override;
    void onItemsReordered(const std::vector<int>& order) override;

private:
    void renumberRows(int from);
    void renumberColumns(int from);

    std::vector<std::unique_ptr<CListCtrlRow>> m_rows;
    std::vector<std::unique_ptr<CListCtrlColumn>> m_columns;
    int m_flags = 0;
    DWORD m_gridColor;
};

#endif

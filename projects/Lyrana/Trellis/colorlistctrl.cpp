// CColorListCtrl: the row, column and cell mirror and the colour rules of the colour list.
#include "colorlistctrl.h"

#include <QPalette>

#include <desktop/threadcheck.h>

#include "internal/colorlistdelegate.h"
#include "qtext.h"

using trellis::toQString;
using trellis::toVLString;
using vell::VLString;

namespace {

// Keeps row, column and cell objects in step with the items of a list widget and works out the
// colours each cell is painted in. The on... hooks add, remove and reorder these objects, then
// renumber those that moved, because an object reaches the list's text and widths through its
// stored index. The list's own setters look up an object by index and do nothing when there is
// none. Painting goes through the delegate installed in the constructor, and cells resolve their
// colours on request. The value 0xFFFFFFFF stands for an unset colour and makes a lookup fall
// through to the next source.
inline bool isSet(DWORD color) noexcept { return color != 0xFFFFFFFF; }

/* Splits "Title|word" into the title and the alignment bits and list-view format of the word. */
void parseColumnSpec(const VLString& spec, VLString& title, DWORD& align, int& format)
{
    // These defaults stand when there is no bar or the word is unknown: align stays 0 and the
    // format left.
    title = spec;
    align = 0;
    format = LVCFMT_LEFT;
    const int bar = spec.find(u'|');
    // A bar at position 0 is part of the title, so "|Name" is kept whole.
    if (bar <= 0)
        return;
    // The title is cut before the word is checked, so an unknown word is dropped too. "Size|right"
    // gives "Size", LCC_ALIGN_RIGHT and LVCFMT_RIGHT.
    title = spec.left(bar);
    const VLString word = spec.mid(bar + 1);
    if (word.equalsNoCase(VLString("left"))) {
        align = LCC_ALIGN_LEFT;
    } else if (word.equalsNoCase(VLString("center")) || word.equalsNoCase(VLString("centre"))) {
        align = LCC_ALIGN_CENTER;
        format = LVCFMT_CENTER;
    } else if (word.equalsNoCase(VLString("right"))) {
        align = LCC_ALIGN_RIGHT;
        format = LVCFMT_RIGHT;
    }
}

} // namespace

// ---- column ---------------------------------------------------------------------------------

DWORD CListCtrlColumn::GetTextColor(bool own) const
{
    // With own true the result can be 0xFFFFFFFF, which lets a caller tell an unset colour from an
    // inherited one.
    return (own || isSet(m_textColor)) ? m_textColor : m_list->GetTextColor();
}

DWORD CListCtrlColumn::GetBackgroundColor(bool own) const
{
    return (own || isSet(m_backgroundColor)) ? m_backgroundColor : m_list->GetBackgroundColor();
}

void CListCtrlColumn::SetTextAlign(int align)
{
    // Bits outside the mask are dropped from align and kept in m_flags.
    m_flags = (m_flags & ~LCC_ALIGN_MASK) | (DWORD(align) & LCC_ALIGN_MASK);
    int format = 0;
    // The current format is read first so that its bits other than justification survive. If the
    // column can't be read, the alignment stays recorded here but the list column is left as it
    // was.
    if (!m_list->GetColumn(m_index, nullptr, &format))
        return;
    // LVCFMT_LEFT is 0, so clearing the mask already means left and only centre and right need a
    // bit. Centre wins if both are set.
    format &= ~LVCFMT_JUSTIFYMASK;
    if (m_flags & LCC_ALIGN_CENTER)
        format |= LVCFMT_CENTER;
    else if (m_flags & LCC_ALIGN_RIGHT)
        format |= LVCFMT_RIGHT;
    m_list->SetColumnFormatBits(m_index, format);
}

void CListCtrlColumn::SetWidth(int width)
{
    // The width passes through a signed 16-bit value: -32768 to 32767 arrive unchanged, including
    // the negative LVSCW_ autosize codes, and anything larger loses its upper bits.
    m_list->SetColumnWidth(m_index, int(short(width)));
}

int CListCtrlColumn::GetWidth() const
{
    return m_list->GetColumnWidth(m_index);
}

void CListCtrlColumn::SetTitle(const VLString& title)
{
    m_list->SetColumnText(m_index, toQString(title));
}

VLString CListCtrlColumn::GetTitle() const
{
    QString title;
    m_list->GetColumn(m_index, &title, nullptr);
    return toVLString(title.left(260));
}

// ---- row ------------------------------------------------------------------------------------

CListCtrlCell* CListCtrlRow::GetCell(int column) const
{
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (column < 0 || column >= int(m_cells.size()))
        return nullptr;
    return m_cells[size_t(column)].get();
}

DWORD CListCtrlRow::GetTextColor(bool own) const
{
    return (own || isSet(m_textColor)) ? m_textColor : m_list->GetTextColor();
}

DWORD CListCtrlRow::GetBackgroundColor(bool own) const
{
    return (own || isSet(m_backgroundColor)) ? m_backgroundColor : m_list->GetBackgroundColor();
}

// ---- cell -----------------------------------------------------------------------------------

CColorListCtrl* CListCtrlCell::GetList() const
{
    return m_row->GetList();
}

void CListCtrlCell::SetText(const VLString& text)
{
    GetList()->SetItemText(m_row->GetIndex(), m_column, toQString(text));
}

VLString CListCtrlCell::GetText() const
{
    return toVLString(GetList()->GetItemText(m_row->GetIndex(), m_column));
}

int CListCtrlCell::ProgressBarRight(int left, int width, unsigned position, unsigned maximum) noexcept
{
    // A maximum of 0 is the initial state of a cell, so a bar with no maximum yet is drawn empty
    // and the division below can't fail.
    if (maximum == 0 || width <= 0)
        return left;
    const unsigned clamped = position < maximum ? position : maximum;
    // With left 10, width 200, position 3 and maximum 8 this is 10 + 600 / 8 = 85. Position 9 is
    // clamped to 8 and gives the full 210. The division rounds down, so the bar reaches its right
    // edge only at the maximum.
    return left + int(std::int64_t(width) * std::int64_t(clamped) / std::int64_t(maximum));
}

// The first source that has a colour wins: disabled state, selection, the cell itself, its column,
// its row, then the list.
DWORD CListCtrlCell::GetTextColor(bool own) const
{
    if (own)
        return m_textColor;
    const CColorListCtrl* list = GetList();
    // Tested first, so a disabled row or list hides the selection and every individually set
    // colour.
    if (m_row->IsDisabled() || !list->isEnabled())
        return list->sysColor(QPalette::Text, true);
    DWORD c = m_textColor;
    // Without a selection colour (an unfocused list with LCF_NOSELECTION_UNFOCUSED) the cell
    // keeps its own colour.
    if (m_row->IsSelected() && ((list->GetFlags() & LCF_FULLROWSELECT) || m_column == 0) &&
        isSet(list->GetSelectedTextColor()))
        c = list->GetSelectedTextColor();
    if (isSet(c))
        return c;
    // The column outranks the row: where a red column crosses a blue row, the cell is red. The own
    // colour is asked for because the inherited one would already fall back to the list and the
    // row would never be consulted.
    if (const CListCtrlColumn* column = list->GetColumn(m_column); column && isSet(column->GetTextColor(true)))
        return column->GetTextColor(true);
    if (isSet(m_row->GetTextColor(true)))
        return m_row->GetTextColor(true);
    if (isSet(list->GetTextColor()))
        return list->GetTextColor();
    return list->sysColor(QPalette::ButtonText);
}

DWORD CListCtrlCell::GetBackgroundColor(bool own, bool noSelection) const
{
    if (own)
        return m_backgroundColor;
    const CColorListCtrl* list = GetList();
    // Returns before noSelection is looked at, so a disabled cell has the same background either
    // way.
    if (m_row->IsDisabled() || !list->isEnabled())
        return list->sysColor(QPalette::Button);
    DWORD c = m_backgroundColor;
    // Without LCF_FULLROWSELECT only column 0 shows the selection. noSelection skips this step and
    // yields the background the cell would have if its row were not selected.
    if (!noSelection && m_row->IsSelected() &&
        ((list->GetFlags() & LCF_FULLROWSELECT) || m_column == 0) && isSet(list->GetSelectedBackgroundColor()))
        c = list->GetSelectedBackgroundColor();
    if (isSet(c))
        return c;
    if (const CListCtrlColumn* column = list->GetColumn(m_column);
        column && isSet(column->GetBackgroundColor(true)))
        return column->GetBackgroundColor(true);
    if (isSet(m_row->GetBackgroundColor(true)))
        return m_row->GetBackgroundColor(true);
    if (isSet(list->GetBackgroundColor()))
        return list->GetBackgroundColor();
    return list->sysColor(QPalette::Base);
}

void CListCtrlCell::draw(QPainter& painter, const QRect& rect)
{
    trellis::paintColorListCell(painter, *this, rect);
}

// ---- list -----------------------------------------------------------------------------------

CColorListCtrl::CColorListCtrl(QWidget* parent) : CListCtrl(parent)
{
    // Read from the palette once, so a later palette change leaves the grid colour alone, while
    // the other system colours are looked up at each call.
    m_gridColor = sysColor(QPalette::Button);
    setItemDelegate(new trellis::ColorListDelegate(this));
}

CColorListCtrl::~CColorListCtrl() = default;

DWORD CColorListCtrl::sysColor(int role, bool disabledGroup) const
{
    // Uses the active group even when the window is inactive; loss of focus is handled by the
    // selection colour methods instead.
    const QPalette::ColorGroup group = disabledGroup ? QPalette::Disabled : QPalette::Active;
    return fromQColor(palette().color(group, QPalette::ColorRole(role)));
}

DWORD CColorListCtrl::GetTextColor() const
{
    return sysColor(QPalette::Text);
}

DWORD CColorListCtrl::GetBackgroundColor() const
{
    return sysColor(QPalette::Base);
}

DWORD CColorListCtrl::GetSelectedTextColor() const
{
    if (hasFocus())
        return sysColor(QPalette::HighlightedText);
    // Tested before LCF_NOSELECTION_UNFOCUSED, so the button colours win when both flags are set.
    if (m_flags & LCF_BUTTONFACE_UNFOCUSED)
        return sysColor(QPalette::ButtonText);
    if (m_flags & LCF_NOSELECTION_UNFOCUSED)
        return 0xFFFFFFFF;
    return sysColor(QPalette::HighlightedText);
}

// Follows the same order of tests as GetSelectedTextColor. Keep the two alike, or selected text
// could be paired with a background from another style.
DWORD CColorListCtrl::GetSelectedBackgroundColor() const
{
    if (hasFocus())
        return sysColor(QPalette::Highlight);
    if (m_flags & LCF_BUTTONFACE_UNFOCUSED)
        return sysColor(QPalette::Button);
    if (m_flags & LCF_NOSELECTION_UNFOCUSED)
        return 0xFFFFFFFF;
    return sysColor(QPalette::Highlight);
}

void CColorListCtrl::SetColumns(const vell::VLStringArray& columns)
{
    DESKTOP_ASSERT_UI_THREAD();
    // The loop ends when the mirror is empty, so it relies on each deletion reaching
    // onColumnDeleted. The break prevents an endless loop when a deletion fails. Rows stay, but
    // their cells go with the columns, along with the cells' colours and data.
    while (!m_columns.empty()) {
        if (!DeleteColumn(0))
            break;
    }
    for (int i = 0; i < columns.size(); ++i) {
        VLString title;
        DWORD align = 0;
        int format = LVCFMT_LEFT;
        parseColumnSpec(columns[i], title, align, format);
        const int at = InsertColumn(i, toQString(title), format);
        SetColumnWidth(at, LVSCW_AUTOSIZE_USEHEADER);
        // InsertColumn already received the format; this call also records the bits in the column
        // object, so GetTextAlign reports them. Without a known alignment word, GetTextAlign stays
        // 0.
        if (align != 0 && GetColumn(i))
            GetColumn(i)->SetTextAlign(int(align));
    }
}

void CColorListCtrl::SetColumns(const wchar_t* const* columns)
{
    SetColumns(textsOf(columns));
}

void CColorListCtrl::SetAllColumnWidths(int width)
{
    for (const auto& column : m_columns)
        column->SetWidth(width);
}

VLString CColorListCtrl::GetColumnTitle(int column) const
{
    const CListCtrlColumn* c = GetColumn(column);
    return c ? c->GetTitle() : VLString();
}

void CColorListCtrl::SetColumnTitle(int column, const VLString& title)
{
    if (CListCtrlColumn* c = GetColumn(column))
        c->SetTitle(title);
}

int CColorListCtrl::Insert(int index, const vell::VLStringArray& texts, int image, int stateImage,
                           void* data, bool select)
{
    DESKTOP_ASSERT_UI_THREAD();
    int row = index;
    for (int i = 0; i < texts.size(); ++i) {
        // The first text creates the item and the others fill its further columns. They use the
        // row InsertItem returned rather than the requested index, in case the two differ.
        if (i == 0)
            row = InsertItem(index, toQString(texts[0]), image, reinterpret_cast<std::uintptr_t>(data));
        else
            SetItemText(row, i, toQString(texts[i]));
    }
    SetItemImage(row, image);
    SetItemStateImage(row, stateImage);
    if (select)
        SelectItem(row, true);
    return row;
}

int CColorListCtrl::Insert(int index, const VLString& text, int image, int stateImage, void* data,
                           bool select)
{
    vell::VLStringArray texts;
    texts.add(text);
    return Insert(index, texts, image, stateImage, data, select);
}

int CColorListCtrl::Add(const vell::VLStringArray& texts, int image, int stateImage, void* data, bool select)
{
    return Insert(GetItemCount(), texts, image, stateImage, data, select);
}

int CColorListCtrl::Add(const VLString& text, int image, int stateImage, void* data, bool select)
{
    return Insert(GetItemCount(), text, image, stateImage, data, select);
}

// The list owns the returned object. The pointer survives sorting, which moves only the owning
// pointers, but dangles once the row is deleted.
CListCtrlRow* CColorListCtrl::GetRow(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].get() : nullptr;
}

CListCtrlColumn* CColorListCtrl::GetColumn(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[size_t(column)].get() : nullptr;
}

CListCtrlCell* CColorListCtrl::GetCell(int row, int column) const
{
    const CListCtrlRow* r = GetRow(row);
    return r ? r->GetCell(column) : nullptr;
}

void CColorListCtrl::SetRowTextColor(int row, DWORD color)
{
    if (CListCtrlRow* r = GetRow(row))
        r->SetTextColor(color);
}

void CColorListCtrl::SetRowBackgroundColor(int row, DWORD color)
{
    if (CListCtrlRow* r = GetRow(row))
        r->SetBackgroundColor(color);
}

void CColorListCtrl::SetColumnTextColor(int column, DWORD color)
{
    if (CListCtrlColumn* c = GetColumn(column))
        c->SetTextColor(color);
}

void CColorListCtrl::SetColumnBackgroundColor(int column, DWORD color)
{
    if (CListCtrlColumn* c = GetColumn(column))
        c->SetBackgroundColor(color);
}

void CColorListCtrl::SetColumnTextAlign(int column, int align)
{
    if (CListCtrlColumn* c = GetColumn(column))
        c->SetTextAlign(align);
}

void CColorListCtrl::SetCellTextColor(int row, int column, DWORD color)
{
    if (CListCtrlCell* c = GetCell(row, column))
        c->SetTextColor(color);
}

void CColorListCtrl::SetCellBackgroundColor(int row, int column, DWORD color)
{
    if (CListCtrlCell* c = GetCell(row, column))
        c->SetBackgroundColor(color);
}

void CColorListCtrl::SetCellTextAlign(int row, int column, int align)
{
    if (CListCtrlCell* c = GetCell(row, column))
        c->SetTextAlign(align);
}

// Mirror upkeep. Every row holds one cell per column: a column inserted later gives each
// existing row a new cell, so a row's cells always line up with the columns.

void CColorListCtrl::onItemInserted(int index)
{
    // A new row starts with unset colours and state 0, and gets its cells before it joins the
    // mirror, so it matches the columns from the start.
    auto row = std::make_unique<CListCtrlRow>(this, index);
    for (size_t c = 0; c < m_columns.size(); ++c)
        row->m_cells.push_back(std::make_unique<CListCtrlCell>(row.get(), int(c)));
    m_rows.insert(m_rows.begin() + index, std::move(row));
    // Inserting at 2 into five rows turns the old rows 2 to 4 into 3 to 5; the new row already has
    // its index.
    renumberRows(index + 1);
}

void CColorListCtrl::onItemDeleted(int index)
{
    m_rows.erase(m_rows.begin() + index);
    // Starts at index itself, because the following row has just moved into that place.
    renumberRows(index);
}

void CColorListCtrl::onAllItemsDeleted()
{
    // Columns are kept, so rows added later still get a full set of cells.
    m_rows.clear();
}

void CColorListCtrl::onColumnInserted(int index)
{
    m_columns.insert(m_columns.begin() + index, std::make_unique<CListCtrlColumn>(this, index));
    renumberColumns(index + 1);
    for (auto& row : m_rows) {
        // The clamp keeps the insertion inside the vector should a row hold fewer cells than
        // index.
        const int at = std::min(index, int(row->m_cells.size()));
        row->m_cells.insert(row->m_cells.begin() + at, std::make_unique<CListCtrlCell>(row.get(), at));
        for (size_t c = size_t(at) + 1; c < row->m_cells.size(); ++c)
            row->m_cells[c]->m_column = int(c);
    }
}

void CColorListCtrl::onColumnDeleted(int index)
{
    m_columns.erase(m_columns.begin() + index);
    renumberColumns(index);
    for (auto& row : m_rows) {
        // Erasing past the end of a vector is undefined, so a row too short to have this cell is
        // skipped.
        if (index >= int(row->m_cells.size()))
            continue;
        row->m_cells.erase(row->m_cells.begin() + index);
        for (size_t c = size_t(index); c < row->m_cells.size(); ++c)
            row->m_cells[c]->m_column = int(c);
    }
}

void CColorListCtrl::onItemsReordered(const std::vector<int>& order)
{
    std::vector<std::unique_ptr<CListCtrlRow>> rows;
    rows.reserve(m_rows.size());
    // order[i] is the old index of the row that now stands at i: {2, 0, 1} puts old row 2 first.
    // Each old index must occur exactly once, since a repeated one would yield a null row and a
    // missing one would destroy its row. Colours and states travel with the row objects.
    for (int old : order)
        rows.push_back(std::move(m_rows[size_t(old)]));
    m_rows = std::move(rows);
    renumberRows(0);
}

void CColorListCtrl::renumberRows(int from)
{
    // A start equal to the row count is valid and does nothing, as after adding or deleting the
    // last row.
    for (size_t i = size_t(from); i < m_rows.size(); ++i)
        m_rows[i]->m_index = int(i);
}

void CColorListCtrl::renumberColumns(int from)
{
    for (size_t i = size_t(from); i < m_columns.size(); ++i)
        m_columns[i]->m_index = int(i);
}

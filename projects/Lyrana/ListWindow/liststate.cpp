// ListState: rows, filter, sort, selection and scrolling of the sortable list window.
#include <ListWindow/liststate.h>

#include <algorithm>

#include <QChar>

#include <desktop/wintypes.h>

// Owns the rows and keeps a second list of plain pointers to those shown, which applyFilterAndSort
// rebuilds from the filter, sort column and direction. Since the shown list does not own its rows,
// methods that delete rows empty it first. Selection and top row are positions in the shown list,
// not rows, so their meaning depends on its current order. Input methods change this state and
// mostly return whether something changed, so a caller can tell if a repaint is needed. The page
// size comes from outside through setPage and bounds paging and scrolling.
ListState::ListState(bool withFilter) : m_withFilter(withFilter) {}

ListRow* ListState::shownRow(int index) const
{
    return index >= 0 && index < shownCount() ? m_shown[size_t(index)] : nullptr;
}

void ListState::setRows(std::vector<std::unique_ptr<ListRow>> rows)
{
    clearRows();
    m_rows = std::move(rows);
    m_top = 0;
    m_caret = 0;
    applyFilterAndSort();
}

void ListState::clearRows()
{
    // The pointers go before the rows they point to. Selection, top row, filter and sort order are
    // left as they are.
    m_shown.clear();
    m_rows.clear();
}

bool ListState::removeRow(const ListRow* row)
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                 [row](const std::unique_ptr<ListRow>& held) { return held.get() == row; });
    if (it == m_rows.end())
        return false;
    // The erase destroys the row, so the caller's pointer must not be used after this returns
    // true.
    m_shown.clear();
    m_rows.erase(it);
    applyFilterAndSort();
    return true;
}

int ListState::removeRowsIf(const std::function<bool(const ListRow&)>& pick)
{
    m_shown.clear();
    const auto removed = std::erase_if(m_rows, [&](const std::unique_ptr<ListRow>& row) { return pick(*row); });
    // Positions no longer match once rows are gone, so the selection is dropped even when nothing
    // was picked.
    if (m_selection >= 0)
        m_selection = -1;
    return int(removed);
}

void ListState::appendRows(std::vector<std::unique_ptr<ListRow>> rows)
{
    m_shown.clear();
    m_rows.reserve(m_rows.size() + rows.size());
    for (std::unique_ptr<ListRow>& row : rows)
        m_rows.push_back(std::move(row));
}

// The binary insertion of the list: a row equal to the last shown row goes after it, one equal
// to the first row of the searched range before it. The keys it compares were made once per row.
void ListState::insertSorted(ListRow* row)
{
    if (m_shown.empty()) {
        m_shown.push_back(row);
        return;
    }
    const auto cmp = [&](int index) { return row->compare(*m_shown[size_t(index)], m_sortColumn, m_descending); };
    // With b, d, f, h shown, inserting e compares with h and b, then d at position 1, which moves
    // lo to 2; e sorts before f there and goes in at 2.
    int lo = 0;
    int hi = shownCount() - 1;
    int at = 0;
    for (;;) {
        // Testing the last row first lets rows that arrive in sorted order be appended after one
        // comparison. In later rounds hi is a row already known to sort after the new one.
        if (cmp(hi) >= 0) {
            at = hi + 1;
            break;
        }
        if (cmp(lo) <= 0 || lo == hi) {
            at = lo;
            break;
        }
        const int mid = lo + (hi - lo) / 2;
        if (cmp(mid) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    m_shown.insert(m_shown.begin() + at, row);
}

void ListState::applyFilterAndSort()
{
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    const QString folded = m_filter.toCaseFolded();
    // Without filter support, or with an empty text, every row is shown.
    const bool filtering = m_withFilter && !folded.isEmpty();
    for (const std::unique_ptr<ListRow>& row : m_rows) {
        if (filtering && !row->matchesFilter(folded))
            continue;
        insertSorted(row.get());
    }
    if (m_selection >= shownCount())
        m_selection = -1;
}

void ListState::select(int index)
{
    m_selection = index >= 0 && index < shownCount() ? index : -1;
}

void ListState::setPage(int rows)
{
    m_page = std::max(rows, 0);
}

// The selection moved down: when it left the page, it becomes the page's last row.
void ListState::bringIntoView()
{
    // A page of 0, as in a very low window, counts as one row. With a page of 10 and top row 0,
    // selecting row 10 moves the top to 1.
    const int page = std::max(m_page, 1);
    if (m_selection >= m_top + page)
        m_top = m_selection - page + 1;
    else if (m_selection < m_top)
        m_top = m_selection;
}

bool ListState::pressKey(int virtualKey)
{
    const int count = shownCount();
    if (count == 0)
        return false;
    const int last = count - 1;
    // With nothing selected the value is -1, so Down selects row 0 and Page Down with a page of 10
    // selects row 9.
    int target = m_selection;
    switch (virtualKey) {
    case VK_DOWN:
        target = m_selection + 1;
        break;
    case VK_UP:
        if (m_selection <= 0)
            return false;
        target = m_selection - 1;
        break;
    case VK_NEXT:
        target = std::min(m_selection + m_page, last);
        break;
    case VK_PRIOR:
        target = std::max(m_selection - m_page, 0);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = last;
        break;
    default:
        return false;
    }
    // This also stops Down on the last row. A key that does not move the selection does not scroll
    // to it either.
    if (target == m_selection || target < 0 || target > last)
        return false;
    m_selection = target;
    bringIntoView();
    return true;
}

bool ListState::lineUp()
{
    if (m_top <= 0)
        return false;
    --m_top;
    return true;
}

bool ListState::lineDown()
{
    // With 20 rows and a page of 8 the top row stops at 12, the same limit scrollTo uses.
    if (m_top + m_page >= shownCount())
        return false;
    ++m_top;
    return true;
}

bool ListState::scrollTo(int position)
{
    // The inner max keeps the upper bound at 0 when the rows are fewer than the page, since
    // std::clamp needs its bounds in order. Page moves rely on this clamping and may pass
    // positions outside the list.
    const int top = std::clamp(position, 0, std::max(shownCount() - m_page, 0));
    const bool moved = top != m_top;
    m_top = top;
    return moved;
}

bool ListState::pageUp()
{
    return scrollTo(m_top - m_page);
}

bool ListState::pageDown()
{
    return scrollTo(m_top + m_page);
}

bool ListState::scrollTop()
{
    return scrollTo(0);
}

bool ListState::scrollBottom()
{
    return scrollTo(shownCount() - m_page);
}

bool ListState::wheel(int delta)
{
    m_wheelRest += delta;
    // Division rounds toward zero, so the rest keeps its sign. Three deltas of 50 add up to 150:
    // one notch, with 30 kept for later.
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    bool moved = false;
    // Just one of the two loops runs, as the other's bound is zero or negative. The line call
    // stands before || so that it still runs once moved is true.
    for (int i = 0; i < notches; ++i)
        moved = lineUp() || moved;
    for (int i = 0; i < -notches; ++i)
        moved = lineDown() || moved;
    return moved;
}

int ListState::drawnRowAt(int y, int firstRowTop, int rowHeight) const
{
    // Points above the rows are turned away before the division, which would round a small
    // negative distance to row offset 0.
    if (rowHeight <= 0 || y < firstRowTop)
        return -1;
    // With rows from y 40, a height of 16 and top row 5, y 75 gives offset 2 and so row 7.
    const int offset = (y - firstRowTop) / rowHeight;
    const int index = m_top + offset;
    if (offset >= std::max(m_page, 1) || index >= shownCount())
        return -1;
    return index;
}

void ListState::sortBy(int column)
{
    if (column == m_sortColumn) {
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = false;
    }
    applyFilterAndSort();
}

bool ListState::isFilterCharacter(char32_t character)
{
    // The range is checked first because the value may lie beyond the last Unicode code point.
    return character == U' ' || (character <= 0x10FFFF && QChar::isLetterOrNumber(character));
}

void ListState::afterFilterChange()
{
    applyFilterAndSort();
    // The old positions belonged to the list before the filter changed.
    m_selection = -1;
    m_top = 0;
}

bool ListState::typeCharacter(char32_t character)
{
    if (!m_withFilter)
        return false;
    // 8 is Backspace and 27 is Escape, as they arrive among typed characters. Escape counts as a
    // change even when the filter is already empty.
    if (character == 8) {
        if (m_caret <= 0)
            return false;
        // A character outside the basic plane is two code units.
        const int units = m_caret >= 2 && m_filter.at(m_caret - 1).isLowSurrogate()
                                  && m_filter.at(m_caret - 2).isHighSurrogate()
                              ? 2
                              : 1;
        m_filter.remove(m_caret - units, units);
        m_caret -= units;
    } else if (character == 27) {
        m_caret = 0;
        m_filter.clear();
    } else if (isFilterCharacter(character)) {
        const QString text = QString::fromUcs4(&character, 1);
        m_filter.append(text);
        // The caret counts UTF-16 code units, so a letter outside the basic plane moves it by two.
        m_caret += int(text.size());
    } else {
        return false;
    }
    afterFilterChange();
    return true;
}

void ListState::clearFilter()
{
    m_caret = 0;
    m_filter.clear();
    afterFilterChange();
}

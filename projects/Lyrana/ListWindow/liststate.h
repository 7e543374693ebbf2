/* ListState: everything the sortable list window knows apart from drawing: the rows (owned),
 * the rows shown (filtered and sorted), the selection, the top row and page, the sort column and
 * direction, and the typed filter with its caret. Keys, typed characters, header clicks, scroll
 * actions and the wheel change it here, so they are tested without a window. Window thread. */
#ifndef LISTWINDOW_LISTSTATE_H
#define LISTWINDOW_LISTSTATE_H

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include <ListWindow/listrow.h>

class ListState {
public:
    /* withFilter: typed characters filter the rows (the song database's list). */
    explicit ListState(bool withFilter = false);

    bool hasFilter() const noexcept { return m_withFilter; }

    // ---- rows ----------------------------------------------------------------------------------
    /* Replaces every row: the top row and the caret go to 0 (the filter text stays), then the
     * rows are filtered and sorted. The selection is left to the caller. */
    void setRows(std::vector<std::unique_ptr<ListRow>> rows);
    void clearRows();
    /* Deletes one row and shows the rest; false when the row is not in the list. */
    bool removeRow(const ListRow* row);
    /* Deletes every row the predicate picks without looking at the others again; the shown
     * rows are emptied, so call applyFilterAndSort after. The number deleted. */
    int removeRowsIf(const std::function<bool(const ListRow&)>& pick);
    /* Appends rows at the end of all rows (not shown until applyFilterAndSort). */
    void appendRows(std::vector<std::unique_ptr<ListRow>> rows);
    /* Shown rows = the rows that pass the filter, in sort order; equal rows keep their order. */
    void applyFilterAndSort();

    const std::vector<std::unique_ptr<ListRow>>& allRows() const noexcept { return m_rows; }
    const std::vector<ListRow*>& shownRows() const noexcept { return m_shown; }
    int shownCount() const noexcept { return int(m_shown.size()); }
    /* Null for an index outside the shown rows. */
    ListRow* shownRow(int index) const;

    // ---- selection and scrolling ---------------------------------------------------------------
    int selection() const noexcept { return m_selection; }
    /* -1 or a shown row; anything else clears the selection. */
    void select(int index);
    ListRow* selectedRow() const { return shownRow(m_selection); }
    int topRow() const noexcept { return m_top; }
    int page() const noexcept { return m_page; }
    /* The number of whole rows that fit below the header (never below 0). */
    void setPage(int rows);

    /* Down, Up, Page Down, Page Up, Home and End (virtual-key codes); true when something
     * changed. */
    bool pressKey(int virtualKey);
    bool lineUp();
    bool lineDown();
    bool pageUp();
    bool pageDown();
    bool scrollTop();
    bool scrollBottom();
    /* The scroll bar's thumb: the first row drawn, kept within the rows. */
    bool scrollTo(int position);
    /* Wheel deltas add up until they make whole notches of 120, so touchpads that send small
     * deltas scroll too; one line per notch, up for positive. True when the top row moved. */
    bool wheel(int delta);
    /* The shown row drawn at y, given where the first drawn row starts and the row height;
     * -1 above it, below the last row or past the page. */
    int drawnRowAt(int y, int firstRowTop, int rowHeight) const;

    // ---- sorting ------------------------------------------------------------------------------
    int sortColumn() const noexcept { return m_sortColumn; }
    bool descending() const noexcept { return m_descending; }
    /* A header click: the sort column flips its direction, another column sorts ascending. */
    void sortBy(int column);

    // ---- filter -------------------------------------------------------------------------------
    const QString& filterText() const noexcept { return m_filter; }
    int caret() const noexcept { return m_caret; }
    /* A typed character (a Unicode code point): Backspace, Escape, a blank, or a letter or
     * digit of any script is taken; anything else is ignored (false). After a change the rows
     * are filtered again, nothing is selected and the top row is 0. */
    bool typeCharacter(char32_t character);
    /* Empties the filter (the filter label click); always refilters. */
    void clearFilter();
    /* Whether a character may go into the filter text. */
    static bool isFilterCharacter(char32_t character);

private:
    void bringIntoView();
    void afterFilterChange();
    void insertSorted(ListRow* row);

    bool m_withFilter = false;
    std::vector<std::unique_ptr<ListRow>> m_rows;
    std::vector<ListRow*> m_shown;
    int m_selection = -1;
    int m_top = 0;
    int m_page = 0;
    int m_sortColumn = 0;
    bool m_descending = false;
    QString m_filter;
    int m_caret = 0;
    int m_wheelRest = 0;
};

#endif

/* PickerModel: everything the song database picker knows apart from drawing: all rows (owned,
 * in the database's order), the rows shown (those whose searchable text holds the filter, in
 * sort order), the selection, the top row and the page, the sort column and direction, and the
 * typed filter with its caret. Keys, typed characters, header clicks and scrolling act here,
 * so they are tested without a window.
 *
 * Sorting orders all rows once per sort choice (equal rows keep the database's order); a
 * keystroke then only scans that order for the filter, so typing stays fast over tens of
 * thousands of rows: the folded texts are scanned in one array, and a typed character, which
 * can only narrow the rows, scans just the rows shown before it. Window thread. */
#ifndef CUECALLER_PICKER_PICKERMODEL_H
#define CUECALLER_PICKER_PICKERMODEL_H

#include <Cuecaller/picker/songentry.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cantica {
class SongDatabase;
}

namespace cuecaller {

// What an input did to the picker.
enum class PickerOutcome {
    Unchanged,
    Changed,   // repaint
    Chosen,    // the selection is the chosen row: end with it
    Cancelled, // end with -1 (the selection is -1)
};

class PickerModel {
public:
    /* The rows of the database's searchable texts in their order; an entry whose text and file
     * entry are those of the row made just before is left out. */
    static std::vector<std::unique_ptr<SongEntry>> rowsOf(const cantica::SongDatabase& database,
                                                          const DateTimePatterns& patterns);

    /* Takes the rows: top row, caret and scroll state back to 0, then filtered and sorted. */
    void setRows(std::vector<std::unique_ptr<SongEntry>> rows);
    void clearRows();
    const std::vector<std::unique_ptr<SongEntry>>& allRows() const noexcept { return m_rows; }
    const std::vector<SongEntry*>& shownRows() const noexcept { return m_shown; }
    int shownCount() const noexcept { return int(m_shown.size()); }
    SongEntry* shownRow(int index) const;

    /* Shown rows afresh from the filter and the sort; the selection is dropped. */
    void applyFilterAndSort();

    int selection() const noexcept { return m_selection; }
    SongEntry* selectedRow() const { return shownRow(m_selection); }
    bool hasValidSelection() const { return selectedRow() != nullptr; }
    /* -1 or a shown row. */
    void select(int index);
    int topRow() const noexcept { return m_top; }
    int page() const noexcept { return m_page; }
    void setPage(int rows) { m_page = rows < 0 ? 0 : rows; }

    int sortColumn() const noexcept { return m_sortColumn; }
    bool descending() const noexcept { return m_descending; }
    /* A header click: the sort column flips, another column sorts ascending; the top row
     * stays, the selection goes. */
    void sortBy(int column);

    const vell::VLString& filterText() const noexcept { return m_filter; }
    int caret() const noexcept { return m_caret; }

    /* Down, Up, Page Down, Page Up, Home, End (virtual-key codes); others change nothing. */
    PickerOutcome pressKey(int virtualKey);
    /* Backspace, Escape (clears a filter, else cancels), Enter (chooses a valid selection);
     * every other character from 32 up, the full stop included, goes into the filter. */
    PickerOutcome typeCharacter(char32_t character);
    void clearFilter();
    /* Cancel: the selection becomes -1. */
    PickerOutcome cancel();

    // Scrolling: the top row; the selection stays.
    bool lineUp();
    bool lineDown();
    bool pageUp();
    bool pageDown();
    bool scrollTop();
    bool scrollBottom();
    bool scrollTo(int position);
    /* n = delta / 120 lines, up for n > 0. */
    bool wheel(int delta);

    /* The shown row drawn at the n-th place of the page (0 = the top row); -1 when there is
     * none there. */
    int drawnRow(int place) const;

private:
    void sortAllRows();
    /* The shown rows for a folded filter; narrowing: the sort is unchanged since the shown rows
     * were chosen, so a filter that holds theirs looks only at them. */
    void filterFrom(std::u16string folded, bool narrowing);
    void refilter(bool narrowing);
    void ensureSelectionVisible();

    std::vector<std::unique_ptr<SongEntry>> m_rows;
    std::vector<SongEntry*> m_sorted;             // all rows in the sort order
    std::vector<std::u16string_view> m_sortedTexts; // their folded texts, in the same order
    std::vector<SongEntry*> m_shown;
    std::vector<uint32_t> m_shownPlaces; // the shown rows' places in the sort order
    std::u16string m_shownFilter;        // the folded filter the shown rows were chosen by
    int m_selection = -1;
    int m_top = 0;
    int m_page = 0;
    int m_sortColumn = ColTitle;
    bool m_descending = false;
    std::u32string m_typed; // the filter's characters; the caret counts them
    vell::VLString m_filter;
    int m_caret = 0;
};

} // namespace cuecaller

#endif

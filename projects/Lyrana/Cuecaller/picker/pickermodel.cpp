// PickerModel: rows, filter, sort, selection and scrolling of the song database picker.
#include <Cuecaller/picker/pickermodel.h>

#include <Cantica/songdatabase.h>
#include <Cantica/songdbtextentry.h>

#include <desktop/wintypes.h>

#include <algorithm>
#include <functional>
#include <utility>

using vell::VLString;

namespace cuecaller {

namespace {

// Builds the UTF-16 filter text from whole characters. Values must be at most 0x10FFFF and outside
// the surrogate range, which typeCharacter ensures before it inserts one.
VLString utf16Of(const std::u32string& characters)
{
    std::u16string units;
    for (char32_t c : characters) {
        if (c < 0x10000) {
            units.push_back(char16_t(c));
        } else {
            // Characters from 0x10000 up become a surrogate pair. U+1F3B5 less 0x10000 is 0xF3B5:
            // its upper bits 0x3C give 0xD83C, its low ten bits 0x3B5 give 0xDFB5.
            units.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return VLString(std::move(units));
}

} // namespace

std::vector<std::unique_ptr<SongEntry>> PickerModel::rowsOf(const cantica::SongDatabase& database,
                                                             const DateTimePatterns& patterns)
{
    std::vector<cantica::SongDBTextEntry*> texts;
    texts.reserve(database.textEntries().size());
    for (cantica::SongDBTextEntry* text : database.textEntries()) {
        if (!text)
            continue;
        // Drops a text equal to the last one kept for the same song. Only neighbours are compared,
        // so equal texts with others between them both stay.
        if (!texts.empty() && texts.back()->fileEntry() == text->fileEntry() && texts.back()->text() == text->text())
            continue;
        texts.push_back(text);
    }
    // A song has several rows (title, first line, index texts) that share its cells: the rows
    // are grouped by song, and each song's cells are made once.
    std::vector<std::pair<cantica::SongDBFileEntry*, uint32_t>> bySong;
    bySong.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        bySong.emplace_back(texts[i]->fileEntry(), uint32_t(i));
    // std::less gives unrelated pointers a total order, which a plain < does not promise. The
    // index travels along so that the cells find their way back to their text.
    std::sort(bySong.begin(), bySong.end(), [](const auto& a, const auto& b) {
        return std::less<>()(a.first, b.first) || (a.first == b.first && a.second < b.second);
    });
    std::vector<std::shared_ptr<const SongFileCells>> cells(texts.size());
    for (size_t i = 0; i < bySong.size(); ++i) {
        cantica::SongDBFileEntry* file = bySong[i].first;
        if (!file)
            continue;
        // With texts 0 and 2 of song A and text 1 of song B, A's pairs are neighbours here:
        // cells[0] is made, cells[2] shares it, and cells[1] is made for B. Texts without a file
        // entry keep null cells.
        cells[bySong[i].second] = i > 0 && bySong[i - 1].first == file
                                      ? cells[bySong[i - 1].second]
                                      : std::make_shared<const SongFileCells>(*file, patterns);
    }
    std::vector<std::unique_ptr<SongEntry>> rows;
    rows.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        rows.push_back(std::make_unique<SongEntry>(texts[i], texts[i]->fileEntry(), std::move(cells[i])));
    return rows;
}

// The lists of plain pointers are emptied before the rows they point to are replaced. Sorting must
// come before filtering, because the filter reads the sorted lists. The sort column and direction
// carry over from the former rows.
void PickerModel::setRows(std::vector<std::unique_ptr<SongEntry>> rows)
{
    m_shown.clear();
    m_shownPlaces.clear();
    m_sorted.clear();
    m_rows = std::move(rows);
    m_top = 0;
    m_page = 0;
    m_caret = 0;
    m_typed.clear();
    m_filter = VLString();
    sortAllRows();
    applyFilterAndSort();
}

// Empties the pointer lists before the rows they point to are freed. The typed filter and the sort
// choice stay.
void PickerModel::clearRows()
{
    m_shown.clear();
    m_shownPlaces.clear();
    m_sorted.clear();
    m_sortedTexts.clear();
    m_rows.clear();
    m_selection = -1;
}

SongEntry* PickerModel::shownRow(int index) const
{
    return index >= 0 && index < shownCount() ? m_shown[size_t(index)] : nullptr;
}

void PickerModel::sortAllRows()
{
    m_sorted.clear();
    m_sorted.reserve(m_rows.size());
    for (const auto& row : m_rows)
        m_sorted.push_back(row.get());
    const auto before = [this](const SongEntry* a, const SongEntry* b) {
        return SongEntry::compare(*a, *b, m_sortColumn, m_descending) < 0;
    };
    // Stable: a row equal to rows before it goes after them. The database keeps its texts in
    // title order, so the first sort usually finds nothing to do.
    if (!std::is_sorted(m_sorted.begin(), m_sorted.end(), before))
        std::stable_sort(m_sorted.begin(), m_sorted.end(), before);
    // m_sortedTexts[i] belongs to m_sorted[i], so one place number indexes both. Any change of
    // order must rebuild the two together.
    m_sortedTexts.clear();
    m_sortedTexts.reserve(m_sorted.size());
    for (const SongEntry* row : m_sorted)
        m_sortedTexts.emplace_back(row->foldedText());
}

void PickerModel::applyFilterAndSort()
{
    // Looks at all rows, since places kept from an earlier sort no longer name the same rows. The
    // selection is an index into the shown rows, so it is dropped as well.
    filterFrom(cantica::SongDBTextEntry::foldCase(m_filter.utf16()), false);
    m_selection = -1;
}

/* The rows shown for a new filter. When the new filter holds the filter of the rows shown now,
 * every row it lets through is shown now already: only those are looked at again. */
void PickerModel::filterFrom(std::u16string folded, bool narrowing)
{
    // Going from "lov" to "love" keeps the old filter inside the new one, so the shown rows
    // suffice. An insertion in the middle, "lve" to "love", does not, and all rows are searched.
    const bool fromShown = narrowing && folded.find(m_shownFilter) != std::u16string::npos;
    std::vector<uint32_t> places;
    if (fromShown) {
        places.reserve(m_shownPlaces.size());
        for (const uint32_t place : m_shownPlaces)
            if (m_sortedTexts[place].find(folded) != std::u16string_view::npos)
                places.push_back(place);
    } else if (folded.empty()) {
        places.resize(m_sorted.size());
        for (size_t place = 0; place < places.size(); ++place)
            places[place] = uint32_t(place);
    } else {
        for (size_t place = 0; place < m_sortedTexts.size(); ++place)
            if (m_sortedTexts[place].find(folded) != std::u16string_view::npos)
                places.push_back(uint32_t(place));
    }
    // Places were gathered in ascending order, so the shown rows keep the sort order without
    // another sort.
    m_shownPlaces = std::move(places);
    m_shown.resize(m_shownPlaces.size());
    for (size_t i = 0; i < m_shownPlaces.size(); ++i)
        m_shown[i] = m_sorted[m_shownPlaces[i]];
    m_shownFilter = std::move(folded);
}

void PickerModel::select(int index)
{
    m_selection = shownRow(index) ? index : -1;
}

// Choosing the current column again reverses it; another column starts ascending. The filter text
// stays in force, but the selection is lost.
void PickerModel::sortBy(int column)
{
    if (column < 0 || column >= kPickerColumnCount)
        return;
    if (column == m_sortColumn) {
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = false;
    }
    sortAllRows();
    applyFilterAndSort();
}

// Scrolls down only, just far enough: with selection 12, page 10 and top 0, the top becomes 3 and
// row 12 is the last one visible.
void PickerModel::ensureSelectionVisible()
{
    if (m_selection >= m_top + m_page)
        m_top = m_selection - m_page + 1;
}

// With nothing selected (-1), Down takes row 0 and Up does nothing. In an empty list last is -1,
// and each key leaves the selection alone.
PickerOutcome PickerModel::pressKey(int virtualKey)
{
    const int last = shownCount() - 1;
    int target = m_selection;
    switch (virtualKey) {
    case VK_DOWN:
        if (m_selection + 1 > last)
            return PickerOutcome::Unchanged;
        m_selection += 1;
        if (m_selection >= m_top + m_page)
            m_top = m_selection - m_page + 1;
        return PickerOutcome::Changed;
    case VK_UP:
        if (m_selection <= 0)
            return PickerOutcome::Unchanged;
        m_selection -= 1;
        m_top = std::min(m_top, m_selection);
        return PickerOutcome::Changed;
    case VK_NEXT:
    case VK_END:
        // Page Down stops at the last row: from 20 with a page of 10 and last 24, the target is
        // 24.
        target = virtualKey == VK_END ? last : std::min(m_selection + m_page, last);
        if (target == m_selection || target < 0)
            return PickerOutcome::Unchanged;
        m_selection = target;
        ensureSelectionVisible();
        return PickerOutcome::Changed;
    case VK_PRIOR:
    case VK_HOME:
        target = virtualKey == VK_HOME ? 0 : std::max(m_selection - m_page, 0);
        if (target == m_selection || last < 0)
            return PickerOutcome::Unchanged;
        m_selection = target;
        m_top = std::min(m_top, m_selection);
        return PickerOutcome::Changed;
    default:
        return PickerOutcome::Unchanged;
    }
}

// Unlike applyFilterAndSort, this also returns to the top, as the old scroll position may lie
// beyond the new, shorter list.
void PickerModel::refilter(bool narrowing)
{
    filterFrom(cantica::SongDBTextEntry::foldCase(m_filter.utf16()), narrowing);
    m_selection = -1;
    m_top = 0;
}

void PickerModel::clearFilter()
{
    m_caret = 0;
    m_typed.clear();
    m_filter = VLString();
    refilter(false);
}

PickerOutcome PickerModel::cancel()
{
    m_selection = -1;
    return PickerOutcome::Cancelled;
}

// Handles Backspace (8), Escape (27) and Enter (13), then takes the rest as filter text. m_typed
// holds whole characters and m_filter is rebuilt from it, so a caret step never splits a surrogate
// pair.
PickerOutcome PickerModel::typeCharacter(char32_t character)
{
    switch (character) {
    case 8:
        if (m_caret <= 0)
            return PickerOutcome::Unchanged;
        // The caret counts characters: the whole one before it goes.
        m_typed.erase(size_t(m_caret - 1), 1);
        m_filter = utf16Of(m_typed);
        --m_caret;
        // A shorter filter can let hidden rows back in, so this may not narrow.
        refilter(false);
        return PickerOutcome::Changed;
    case 27:
        // Escape cancels the picker only with the caret at 0; otherwise it empties the filter
        // first.
        if (m_caret == 0)
            return cancel();
        clearFilter();
        return PickerOutcome::Changed;
    case 13:
        return hasValidSelection() ? PickerOutcome::Chosen : PickerOutcome::Unchanged;
    default:
        break;
    }
    // Control characters, lone surrogates and values beyond Unicode are refused, which utf16Of
    // relies on.
    if (character < 32 || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return PickerOutcome::Unchanged;
    m_selection = -1;
    m_typed.insert(size_t(m_caret), 1, character);
    m_filter = utf16Of(m_typed);
    ++m_caret;
    refilter(true);
    return PickerOutcome::Changed;
}

bool PickerModel::lineUp()
{
    if (m_top <= 0)
        return false;
    --m_top;
    return true;
}

// Stops once the last row is on the page: 25 rows with a page of 10 end at top 15.
bool PickerModel::lineDown()
{
    if (m_top + m_page >= shownCount())
        return false;
    ++m_top;
    return true;
}

bool PickerModel::scrollTo(int position)
{
    // The limit is the last row, not the last full page, so with 25 rows position 24 is accepted.
    // The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs it no lower
    // than the lower bound.
    const int top = std::clamp(position, 0, std::max(shownCount() - 1, 0));
    if (top == m_top)
        return false;
    m_top = top;
    return true;
}

bool PickerModel::pageUp()
{
    return scrollTo(std::max(m_top - m_page, 0));
}

bool PickerModel::pageDown()
{
    // Holds back to a full last page: 25 rows, page 10 and top 10 give 15, not 20. The outer max
    // covers lists shorter than a page.
    return scrollTo(std::max(std::min(m_top + m_page, shownCount() - m_page), 0));
}

bool PickerModel::scrollTop()
{
    return scrollTo(0);
}

bool PickerModel::scrollBottom()
{
    return scrollTo(std::max(shownCount() - m_page, 0));
}

bool PickerModel::wheel(int delta)
{
    // A delta of 240 goes two lines up and -120 one line down; division drops the remainder, so
    // 100 moves nothing. At most one of the loops runs.
    const int lines = delta / 120;
    bool moved = false;
    // The call stands before || so that each line is still tried after one has moved.
    for (int i = 0; i < lines; ++i)
        moved = lineUp() || moved;
    for (int i = 0; i < -lines; ++i)
        moved = lineDown() || moved;
    return moved;
}

// Turns a place on the page into a shown row index, or -1 where nothing is drawn. With top 5 and 8
// rows, place 2 is row 7 and place 3 is empty.
int PickerModel::drawnRow(int place) const
{
    if (place < 0 || place >= m_page)
        return -1;
    const int index = m_top + place;
    return index < shownCount() ? index : -1;
}

} // namespace cuecaller

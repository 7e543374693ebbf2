// The song selection view's lists without a window: every searchable text of the song database
// once (the full list) and the texts that match the typed filter, kept sorted by bisection as
// they are found (the shown list), with the filter's typing rules.
#ifndef PRESENTER_SELECTION_SONGLIST_H
#define PRESENTER_SELECTION_SONGLIST_H

#include <Presenter/selection/selectionitems.h>

#include <Cantica/songsearch.h>

#include <vellrt/vlstring.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace presenter {

// Inserts value into a list sorted by less, after every element it does not sort before, so
// elements that compare equal keep the order in which they came. The common case, a value that
// belongs at the end (the database's list is sorted), costs one comparison.
template <typename T, typename Less>
void insertSorted(std::vector<T>& list, T value, Less less)
{
    if (list.empty() || !less(value, list.back())) {
        list.push_back(std::move(value));
        return;
    }
    list.insert(std::upper_bound(list.begin(), list.end(), value, less), std::move(value));
}

// Window thread only.
class SongList {
public:
    // What a typed character did (onChar).
    enum CharResult { kFilterChanged, kUnchanged };

    // The full list from the database's texts in order; a text equal to the previous one of the
    // same song (a song without a title lists its first line twice) is left out. The filter
    // stays; the shown list is made anew.
    void reload(const std::vector<cantica::SongDBTextEntry*>& entries);
    // Deletes every item.
    void clear();

    // The filter's typing, a UTF-16 unit at a time: Backspace (8) removes the last character;
    // Escape (27) empties the filter; other control characters change nothing; every other
    // character is appended, whatever it is: typing in the filter never does anything else.
    // The shown list follows every change.
    CharResult onChar(int code);
    void setFilter(const vell::VLString& filter);
    const vell::VLString& filter() const noexcept { return m_filter; }

    // The shown list made anew from the full list and the filter.
    void applyFilter();

    // After an edit of the song: its items leave the full list, one new item per text of the
    // file entry (in its order) is appended, and the shown list is made anew.
    void replaceSong(cantica::SongDBFileEntry* file);
    // Before the song leaves the database: its items leave both lists. Items hold their
    // playlist items by shared reference, so whatever shows them keeps them.
    void removeSong(cantica::SongDBFileEntry* file);

    const std::vector<SelectionItem*>& shown() const noexcept { return m_shown; }
    int shownCount() const noexcept { return static_cast<int>(m_shown.size()); }
    SelectionItem* shownAt(int index) const noexcept
    {
        return index >= 0 && index < shownCount() ? m_shown[size_t(index)] : nullptr;
    }
    int fullCount() const noexcept { return static_cast<int>(m_all.size()); }

private:
    void takeOutSong(cantica::SongDBFileEntry* file);
    // The full list changed: the search index is made again at the next filtering.
    void fullListChanged();

    std::vector<std::unique_ptr<SelectionItem>> m_all;
    // The full list's folded texts in one buffer, so a keystroke is one pass of substring
    // search over contiguous memory; and the item of each text.
    std::unique_ptr<cantica::SongSearchIndex> m_index;
    std::unordered_map<const cantica::SongDBTextEntry*, SelectionItem*> m_itemOfText;
    std::vector<SelectionItem*> m_shown;
    vell::VLString m_filter;
};

} // namespace presenter

#endif

// The typed filter of the song selection views: a text entry matches when its bare text
// contains the filter, without regard to case. The filter is folded once per keystroke and
// each entry's folded bare text was made when the entry was, so a keystroke costs one
// substring search per text.
#ifndef CANTICA_SONGSEARCH_H
#define CANTICA_SONGSEARCH_H

#include <Cantica/songdbtextentry.h>

#include <vellrt/vlstring.h>

#include <string>
#include <vector>

namespace cantica {

// A value; any thread may use its own.
class SongTextFilter {
public:
    explicit SongTextFilter(const vell::VLString& filter = vell::VLString())
        : m_text(filter), m_folded(SongDBTextEntry::foldCase(filter.utf16())) {}

    const vell::VLString& text() const noexcept { return m_text; }
    bool isEmpty() const noexcept { return m_folded.empty(); }
    // True for an empty filter.
    bool matches(const SongDBTextEntry& entry) const noexcept { return entry.matchesFolded(m_folded); }

private:
    vell::VLString m_text;
    std::u16string m_folded;
};

// The entries that match, in the order given (the database's sorted order for its list).
std::vector<SongDBTextEntry*> filterTextEntries(const std::vector<SongDBTextEntry*>& entries,
                                                const SongTextFilter& filter);

} // namespace cantica

#endif

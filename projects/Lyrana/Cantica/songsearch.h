// The typed filter of the song selection views: a text entry matches when its bare text
// contains the filter, without regard to case. The filter is folded once per keystroke and
// each entry's folded bare text was made when the entry was. For the whole database the
// folded texts also stand in one buffer in list order (SongSearchIndex, made once after the
// list changes), so a keystroke is one pass of substring search over contiguous memory rather
// than a walk over thousands of separate strings.
#ifndef CANTICA_SONGSEARCH_H
#define CANTICA_SONGSEARCH_H

#include <Cantica/songdbtextentry.h>

#include <vellrt/vlstring.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cantica {

class SongDatabase;

// A value; any thread may use its own.
class SongTextFilter {
public:
    explicit SongTextFilter(const vell::VLString& filter = vell::VLString())
        : m_text(filter), m_folded(SongDBTextEntry::foldCase(filter.utf16())) {}

    const vell::VLString& text() const noexcept { return m_text; }
    bool isEmpty() const noexcept { return m_folded.empty(); }
    const std::u16string& folded() const noexcept { return m_folded; }
    // True for an empty filter.
    bool matches(const SongDBTextEntry& entry) const noexcept { return entry.matchesFolded(m_folded); }

private:
    vell::VLString m_text;
    std::u16string m_folded;
};

// The folded bare texts of a list of entries in one buffer, each followed by U+0000 (which no
// bare text holds, so no match runs from one text into the next). Holds the entries by
// pointer: it is valid while they are, and the database makes a new one whenever its list
// changes. Used on the thread that owns the entries (filter keeps the typed filters' matches,
// so even a const index is not to be shared between threads).
class SongSearchIndex {
public:
    explicit SongSearchIndex(const std::vector<SongDBTextEntry*>& entries);

    // The entries that the filter matches, in list order. A filter that extends one of the
    // last ones (a typed character) is looked for only in that one's matches, and one typed
    // before (a character taken back) is answered from its kept matches.
    std::vector<SongDBTextEntry*> filter(const SongTextFilter& filter) const;
    size_t size() const noexcept { return m_entries.size(); }

private:
    // The texts (by number) in which the needle stands, out of `candidates` (all when null).
    std::vector<uint32_t> search(const std::u16string& needle, const std::vector<uint32_t>* candidates) const;

    std::vector<SongDBTextEntry*> m_entries;
    std::u16string m_text;
    std::vector<size_t> m_starts; // where each text begins, then the end of the buffer
    // The matches of the last filters typed, each filter extending the one before it.
    struct Typed {
        std::u16string needle;
        std::vector<uint32_t> texts;
    };
    mutable std::vector<Typed> m_typed;
};

// The entries of a list that match, in the order given.
std::vector<SongDBTextEntry*> filterTextEntries(const std::vector<SongDBTextEntry*>& entries,
                                                const SongTextFilter& filter);
// The same over the database's list, through its search index.
std::vector<SongDBTextEntry*> filterTextEntries(const SongDatabase& database, const SongTextFilter& filter);

} // namespace cantica

#endif

// The typed filter over song database texts, entry by entry or through the one-buffer index.
#include <Cantica/songsearch.h>

#include <Cantica/songdatabase.h>

namespace cantica {

SongSearchIndex::SongSearchIndex(const std::vector<SongDBTextEntry*>& entries) : m_entries(entries)
{
    size_t length = 0;
    for (const SongDBTextEntry* entry : entries)
        length += entry->foldedBareText().size() + 1;
    m_text.reserve(length);
    m_starts.reserve(entries.size() + 1);
    for (const SongDBTextEntry* entry : entries) {
        m_starts.push_back(m_text.size());
        m_text += entry->foldedBareText();
        m_text += u'\0';
    }
    m_starts.push_back(m_text.size());
}

std::vector<SongDBTextEntry*> SongSearchIndex::filter(const SongTextFilter& filter) const
{
    const std::u16string& needle = filter.folded();
    if (needle.empty())
        return m_entries;
    std::vector<SongDBTextEntry*> matching;
    if (needle.find(u'\0') != std::u16string::npos)
        return matching; // no bare text holds it
    size_t text = 0;
    for (size_t hit = m_text.find(needle); hit != std::u16string::npos; hit = m_text.find(needle, m_starts[text])) {
        // Hits come in order: walk forward to the text that holds this one, then go on
        // searching after that text, so each text is listed once.
        while (m_starts[text + 1] <= hit)
            ++text;
        matching.push_back(m_entries[text]);
        ++text;
    }
    return matching;
}

std::vector<SongDBTextEntry*> filterTextEntries(const std::vector<SongDBTextEntry*>& entries,
                                                const SongTextFilter& filter)
{
    std::vector<SongDBTextEntry*> matching;
    for (SongDBTextEntry* entry : entries)
        if (filter.matches(*entry))
            matching.push_back(entry);
    return matching;
}

std::vector<SongDBTextEntry*> filterTextEntries(const SongDatabase& database, const SongTextFilter& filter)
{
    return database.searchIndex().filter(filter);
}

} // namespace cantica

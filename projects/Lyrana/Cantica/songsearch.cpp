// The typed filter over song database texts, entry by entry or through the one-buffer index.
#include <Cantica/songsearch.h>

#include <Cantica/songdatabase.h>

#include <bit>
#include <cstring>

#include <emmintrin.h>

namespace cantica {

namespace {

// Where the needle next begins in the text at or after `from` and before `to`, or npos. The
// needle's first unit is looked for eight units at a time: a keystroke's pass over fifty
// thousand songs' texts is mostly that look.
size_t findNeedle(const std::u16string& text, const std::u16string& needle, size_t from, size_t to)
{
    const char16_t* const data = text.data();
    const char16_t* const end = data + to;
    const char16_t* const bufferEnd = data + text.size();
    const size_t rest = needle.size() - 1;
    const __m128i first = _mm_set1_epi16(static_cast<short>(needle[0]));
    for (const char16_t* p = data + from; p < end;) {
        unsigned mask = 0;
        if (end - p >= 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, first)));
            if (!mask) {
                p += 8;
                continue;
            }
        } else if (*p == needle[0]) {
            mask = 1;
        } else {
            ++p;
            continue;
        }
        // Each unit gives two bits of the mask: try every place it found, in order.
        for (; mask; mask &= mask - 1) {
            const char16_t* at = p + std::countr_zero(mask) / 2;
            if (at < end && static_cast<size_t>(bufferEnd - at) > rest &&
                std::memcmp(at + 1, needle.data() + 1, rest * sizeof(char16_t)) == 0)
                return static_cast<size_t>(at - data);
            mask &= mask - 1; // the pair's second bit
        }
        p += end - p >= 8 ? 8 : 1;
    }
    return std::u16string::npos;
}

} // namespace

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

std::vector<uint32_t> SongSearchIndex::search(const std::u16string& needle, const std::vector<uint32_t>* candidates) const
{
    std::vector<uint32_t> matching;
    if (candidates) {
        for (uint32_t text : *candidates)
            if (findNeedle(m_text, needle, m_starts[text], m_starts[text + 1]) != std::u16string::npos)
                matching.push_back(text);
        return matching;
    }
    size_t text = 0;
    for (size_t hit = findNeedle(m_text, needle, 0, m_text.size()); hit != std::u16string::npos;
         hit = findNeedle(m_text, needle, m_starts[text], m_text.size())) {
        // Hits come in order: walk forward to the text that holds this one, then go on
        // searching after that text, so each text is listed once.
        while (m_starts[text + 1] <= hit)
            ++text;
        matching.push_back(static_cast<uint32_t>(text));
        ++text;
    }
    return matching;
}

std::vector<SongDBTextEntry*> SongSearchIndex::filter(const SongTextFilter& filter) const
{
    const std::u16string& needle = filter.folded();
    if (needle.empty())
        return m_entries;
    std::vector<SongDBTextEntry*> matching;
    if (needle.find(u'\0') != std::u16string::npos)
        return matching; // no bare text holds it
    // The longest kept filter that this one begins with: its matches hold every match.
    while (!m_typed.empty() && needle.compare(0, m_typed.back().needle.size(), m_typed.back().needle) != 0)
        m_typed.pop_back();
    if (m_typed.empty() || m_typed.back().needle != needle) {
        constexpr size_t kKeptFilters = 32;
        if (m_typed.size() == kKeptFilters)
            m_typed.erase(m_typed.begin());
        // Many earlier matches are looked through faster as one pass over the whole buffer.
        const bool narrow = !m_typed.empty() && m_typed.back().texts.size() * 8 < m_entries.size();
        std::vector<uint32_t> texts = search(needle, narrow ? &m_typed.back().texts : nullptr);
        m_typed.push_back(Typed{needle, std::move(texts)});
    }
    matching.reserve(m_typed.back().texts.size());
    for (uint32_t text : m_typed.back().texts)
        matching.push_back(m_entries[text]);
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

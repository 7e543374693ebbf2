// The typed filter over a list of song database texts.
#include <Cantica/songsearch.h>

namespace cantica {

std::vector<SongDBTextEntry*> filterTextEntries(const std::vector<SongDBTextEntry*>& entries,
                                                const SongTextFilter& filter)
{
    std::vector<SongDBTextEntry*> matching;
    for (SongDBTextEntry* entry : entries)
        if (filter.matches(*entry))
            matching.push_back(entry);
    return matching;
}

} // namespace cantica

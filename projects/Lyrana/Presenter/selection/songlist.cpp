// The song selection view's full and shown lists and its typed filter.
#include <Presenter/selection/songlist.h>

#include <Cantica/songdbfileentry.h>
#include <Cantica/songdbtextentry.h>

using vell::VLString;

namespace presenter {

namespace {

bool isFilterCharacter(int code) noexcept
{
    return code == ' ' || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

} // namespace

void SongList::clear()
{
    m_shown.clear();
    m_all.clear();
}

void SongList::reload(const std::vector<cantica::SongDBTextEntry*>& entries)
{
    clear();
    m_all.reserve(entries.size());
    const cantica::SongDBTextEntry* previous = nullptr;
    for (cantica::SongDBTextEntry* entry : entries) {
        if (!entry)
            continue;
        const bool repeat = previous && previous->fileEntry() == entry->fileEntry() && previous->text() == entry->text();
        previous = entry;
        if (!repeat)
            m_all.push_back(std::make_unique<SelectionItem>(entry));
    }
    applyFilter();
}

SongList::CharResult SongList::onChar(int code)
{
    if (isFilterCharacter(code)) {
        m_filter += char16_t(code);
    } else if (code == 8) {
        if (m_filter.isEmpty())
            return kUnchanged;
        std::u16string text = m_filter.utf16();
        text.pop_back();
        m_filter = VLString(text);
    } else if (code == 27) {
        m_filter = VLString();
    } else if (code == '.') {
        return kUnchanged;
    } else {
        return kPassedOn;
    }
    applyFilter();
    return kFilterChanged;
}

void SongList::setFilter(const VLString& filter)
{
    m_filter = filter;
    applyFilter();
}

void SongList::applyFilter()
{
    m_shown.clear();
    const std::u16string folded = cantica::SongDBTextEntry::foldCase(m_filter.utf16());
    const auto less = [](const SelectionItem* a, const SelectionItem* b) { return a->sortsBefore(*b); };
    for (const auto& item : m_all)
        if (item->matchesFolded(folded))
            insertSorted(m_shown, item.get(), less);
}

void SongList::takeOutSong(cantica::SongDBFileEntry* file)
{
    m_shown.clear();
    std::erase_if(m_all, [file](const std::unique_ptr<SelectionItem>& item) { return item->fileEntry() == file; });
}

void SongList::replaceSong(cantica::SongDBFileEntry* file)
{
    if (!file)
        return;
    takeOutSong(file);
    for (auto texts = file->iterator(); texts.hasNext();)
        m_all.push_back(std::make_unique<SelectionItem>(texts.next()));
    applyFilter();
}

void SongList::removeSong(cantica::SongDBFileEntry* file)
{
    if (!file)
        return;
    takeOutSong(file);
    applyFilter();
}

} // namespace presenter

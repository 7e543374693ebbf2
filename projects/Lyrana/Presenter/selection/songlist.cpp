// The song selection view's full and shown lists and its typed filter.
#include <Presenter/selection/songlist.h>

#include <Cantica/songdbfileentry.h>
#include <Cantica/songdbtextentry.h>

#include <QChar>

using vell::VLString;

namespace presenter {

namespace {

// Characters that type nothing: the C0 and C1 controls and DEL.
bool isControl(int code) noexcept
{
    return code < 32 || (code >= 0x7F && code <= 0x9F);
}

} // namespace

void SongList::clear()
{
    // The shown list holds plain pointers to items that m_all owns, so it is emptied first. The
    // typed filter is not touched.
    m_shown.clear();
    m_all.clear();
    fullListChanged();
}

void SongList::fullListChanged()
{
    // Index and map both point into the old full list and are dropped together; the missing index
    // is what tells applyFilter to build both again.
    m_index.reset();
    m_itemOfText.clear();
}

void SongList::reload(const std::vector<cantica::SongDBTextEntry*>& entries)
{
    clear();
    m_all.reserve(entries.size());
    const cantica::SongDBTextEntry* previous = nullptr;
    for (cantica::SongDBTextEntry* entry : entries) {
        if (!entry)
            continue;
        // Only the text directly before is compared: A, A, B, A of one song keeps A, B, A. Equal
        // texts of two different songs both stay.
        const bool repeat = previous && previous->fileEntry() == entry->fileEntry() && previous->text() == entry->text();
        previous = entry;
        if (!repeat)
            m_all.push_back(std::make_unique<SelectionItem>(entry));
    }
    fullListChanged();
    applyFilter();
}

SongList::CharResult SongList::onChar(int code)
{
    if (code == 8) {
        if (m_filter.isEmpty())
            return kUnchanged;
        // Works on UTF-16 units, so an emoji, stored as two units, loses both with one Backspace,
        // while a plain letter loses one.
        std::u16string text = m_filter.utf16();
        // A character beyond the basic plane goes as a whole.
        const bool pair = text.size() >= 2 && QChar::isLowSurrogate(text.back()) &&
                          QChar::isHighSurrogate(text[text.size() - 2]);
        text.resize(text.size() - (pair ? 2 : 1));
        m_filter = VLString(text);
    } else if (code == 27) {
        m_filter = VLString();
    } else if (isControl(code) || code > 0xFFFF) {
        return kUnchanged;
    } else {
        m_filter += char16_t(code);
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
    // Built once per state of the full list; further keystrokes only run the search over it.
    if (!m_index) {
        std::vector<cantica::SongDBTextEntry*> texts;
        texts.reserve(m_all.size());
        for (const auto& item : m_all) {
            texts.push_back(item->textEntry());
            m_itemOfText.emplace(item->textEntry(), item.get());
        }
        m_index = std::make_unique<cantica::SongSearchIndex>(texts);
    }
    const auto less = [](const SelectionItem* a, const SelectionItem* b) { return a->sortsBefore(*b); };
    // Punctuation typed in the filter matches as it does in the texts: "grace (live" finds
    // "Amazing Grace (Live)".
    const cantica::SongTextFilter filter(cantica::SongDBTextEntry::makeFilterText(m_filter));
    const std::vector<cantica::SongDBTextEntry*> matches = m_index->filter(filter);
    m_shown.reserve(matches.size());
    // Each match is put in its sorted place, because songs replaced after an edit stand at the end
    // of the full list, whatever their title.
    for (const cantica::SongDBTextEntry* text : matches)
        insertSorted(m_shown, m_itemOfText.at(text), less);
}

void SongList::takeOutSong(cantica::SongDBFileEntry* file)
{
    // The shown pointers go before the items they point to are deleted. The shown list stays empty
    // until the caller runs applyFilter.
    m_shown.clear();
    std::erase_if(m_all, [file](const std::unique_ptr<SelectionItem>& item) { return item->fileEntry() == file; });
    fullListChanged();
}

void SongList::replaceSong(cantica::SongDBFileEntry* file)
{
    if (!file)
        return;
    takeOutSong(file);
    for (auto texts = file->iterator(); texts.hasNext();)
        m_all.push_back(std::make_unique<SelectionItem>(texts.next()));
    fullListChanged();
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

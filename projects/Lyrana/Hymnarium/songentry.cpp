// SongEntry: the cells of one searchable text of the song database.
#include "songentry.h"

#include <Cantica/songdbfileentry.h>
#include <Cantica/songdbtextentry.h>
#include <Trellis/qtext.h>

using vell::VLString;

// Folds the text once, so matchesFilter need not fold it on each call. A type outside 0 to 2
// becomes kind 0: 3 gives 0, 2 stays 2.
SongEntry::SongEntry(const cantica::SongDBTextEntry& text, std::shared_ptr<const SongEntryFormat> format)
    : m_fileEntry(text.fileEntry())
    , m_text(text.text())
    , m_foldedText(trellis::toQString(text.text()).toCaseFolded())
    , m_kind(text.type() >= 0 && text.type() <= 2 ? text.type() : 0)
    , m_format(std::move(format))
{
}

VLString SongEntry::getColumnTitle(int column)
{
    // The order must match the cases of getCellText: index 4 heads the formatted time.
    static const char* const titles[kColumnCount] = {"Title", "Key", "Author", "Categories", "Last Modified", "SongID"};
    return column >= 0 && column < kColumnCount ? VLString(titles[column]) : VLString();
}

VLString SongEntry::getCellText(int column) const
{
    // Answered before the null check, so a row without a file entry still shows its text.
    if (column == 0)
        return m_text;
    if (!m_fileEntry)
        return VLString();
    switch (column) {
    case 1:
        return m_fileEntry->key();
    case 2:
        return m_fileEntry->author();
    case 3:
        return m_fileEntry->categoriesAsString(VLString(", "));
    case 4: {
        const vell::VLLocalTime& updated = m_fileEntry->updated();
        // The format pointer may be null and is dereferenced below.
        if (updated.isNull() || !m_format)
            return VLString();
        return m_format->locale.formatTime(m_format->timePattern, updated.toTime().seconds());
    }
    case 5:
        return m_fileEntry->uuid();
    default:
        return VLString();
    }
}

bool SongEntry::matchesFilter(const QString& foldedFilter) const
{
    // The caller must pass the filter already case-folded; an empty one matches every row.
    return m_foldedText.contains(foldedFilter);
}

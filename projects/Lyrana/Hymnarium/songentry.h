/* SongEntry: one row of the song database's list: one searchable text of a song (a title, a
 * first line or an index text) with the song's key, author, categories, last change and id.
 * The row copies the text and its kind when it is made, so a row never reads a text entry that
 * a reload of its song has deleted; the song's file entry is read for the other cells and must
 * outlive the row (rows of a song are deleted before its entry). Window thread. */
#ifndef HYMNARIUM_SONGENTRY_H
#define HYMNARIUM_SONGENTRY_H

#include <memory>

#include <ListWindow/listrow.h>
#include <vellrt/vllocale.h>

namespace cantica {
class SongDBFileEntry;
class SongDBTextEntry;
} // namespace cantica

/* What every row formats its last change with: the configuration's date and time patterns
 * joined by a blank, in the user's locale. Shared by the rows of one list. */
struct SongEntryFormat {
    vell::VLString timePattern;
    vell::VLLocale locale;
};

class SongEntry : public ListRow {
public:
    static constexpr int kColumnCount = 6;

    SongEntry(const cantica::SongDBTextEntry& text, std::shared_ptr<const SongEntryFormat> format);

    static vell::VLString getColumnTitle(int column);
    int getColumnCount() const override { return kColumnCount; }
    vell::VLString getCellText(int column) const override;
    /* The searchable text holds the filter, without regard to case. */
    bool matchesFilter(const QString& foldedFilter) const override;
    /* Titles style 0, first lines style 1, index texts style 2. */
    int getRowStyle() const override { return m_kind; }

    cantica::SongDBFileEntry* fileEntry() const noexcept { return m_fileEntry; }
    const vell::VLString& text() const noexcept { return m_text; }
    int kind() const noexcept { return m_kind; }

private:
    cantica::SongDBFileEntry* m_fileEntry;
    vell::VLString m_text;
    QString m_foldedText;
    int m_kind;
    std::shared_ptr<const SongEntryFormat> m_format;
};

#endif

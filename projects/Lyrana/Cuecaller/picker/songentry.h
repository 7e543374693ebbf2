/* SongEntry: one row of the song database picker: a searchable text of the database (title,
 * first line or index entry) with the file entry it belongs to. The seven cell texts, the
 * case-folded text the filter looks in and every column's sort key are made once, when the
 * row is made, so filtering and sorting never touch the texts again: the title and its key are
 * the text entry's own, the other six cells and keys are made once per song file and shared by
 * its rows. Tempo sorts by its number and Last Modified by its time, while the cells show the
 * texts as they are. Window thread. */
#ifndef CUECALLER_PICKER_SONGENTRY_H
#define CUECALLER_PICKER_SONGENTRY_H

#include <Cuecaller/picker/textextentcache.h>

#include <ListWindow/listrow.h>
#include <Trellis/gfont.h>
#include <Trellis/xdc.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cantica {
class SongDBTextEntry;
class SongDBFileEntry;
}

namespace cuecaller {

inline constexpr int kPickerColumnCount = 7;
enum PickerColumn : int { ColTitle = 0, ColKey, ColAuthor, ColTempo, ColTimeSig, ColCategories, ColModified };

// The strftime patterns the Last Modified column is written with.
struct DateTimePatterns {
    std::string date = "%d.%m.%Y";
    std::string time = "%H:%M";
};

/* The cells a song file gives each of its rows (all but the title) with their sort keys:
 * made once per file and shared by its rows. */
struct SongFileCells {
    SongFileCells() = default;
    SongFileCells(const cantica::SongDBFileEntry& file, const DateTimePatterns& patterns);

    std::array<vell::VLString, kPickerColumnCount> cells; // the title's is not used
    std::array<std::u16string, kPickerColumnCount> keys;
    bool hasTempo = false;
    double tempo = 0;
    int64_t modified = -1;
};

class SongEntry {
public:
    /* Neither entry is owned; both must outlive the row. fileCells are the file's (shared by
     * its rows); null: every cell but the title is empty. */
    SongEntry(cantica::SongDBTextEntry* text, cantica::SongDBFileEntry* file,
              std::shared_ptr<const SongFileCells> fileCells);

    static vell::VLString getColumnTitle(int column);
    vell::VLString getCellText(int column) const { return cellText(column); }
    // The cell's text where it is kept (the same place while the row lives).
    const vell::VLString& cellText(int column) const noexcept;
    // The kind of the searchable text: 0 title, 1 first line, 2 index entry.
    int getRowStyle() const noexcept { return m_kind; }

    /* Widens widths to the row's cells in font and sets the row's total width and height. */
    void measure(XDC& dc, TextExtentCache& extents, const GFont& font, std::vector<int>& widths);
    /* Fills the row at the top of rect with the style's background and draws the cells in font;
     * the row's and the cells' rectangles are kept for hit tests. */
    void draw(XDC& dc, const CRect& rect, const std::vector<int>& widths, const GFont& font, const ListRowStyle& style,
              bool selected);
    const CRect& rect() const noexcept { return m_rect; }
    const std::vector<CRect>& cellRects() const noexcept { return m_cellRects; }
    int height() const noexcept { return m_height; }
    int totalWidth() const noexcept { return m_totalWidth; }

    /* The order of the rows in a column: texts compared without blanks and without regard to
     * case; Tempo by its number (rows without one first, by their text); Last Modified by the
     * time. Negated when descending. */
    static int compare(const SongEntry& a, const SongEntry& b, int column, bool descending);

    /* Whether the searchable text holds the filter, already case-folded (empty: every row). */
    bool containsFolded(std::u16string_view foldedFilter) const noexcept
    {
        return foldedFilter.empty() || std::u16string_view(m_foldedText).find(foldedFilter) != std::u16string_view::npos;
    }
    const std::u16string& foldedText() const noexcept { return m_foldedText; }

    cantica::SongDBTextEntry* textEntry() const noexcept { return m_text; }
    cantica::SongDBFileEntry* fileEntry() const noexcept { return m_file; }

    /* The cell text of Last Modified for a stamp "YYYYMMDDhhmmss": the date pattern, a blank,
     * the time pattern; empty for a stamp that is no time. */
    static vell::VLString formatStamp(const vell::VLString& stamp, const DateTimePatterns& patterns);

private:
    const std::u16string& sortKey(int column) const noexcept;

    cantica::SongDBTextEntry* m_text;
    cantica::SongDBFileEntry* m_file;
    int m_kind;
    std::shared_ptr<const SongFileCells> m_fileCells; // never null
    std::u16string m_foldedText;
    int m_height = 0;
    int m_totalWidth = 0;
    CRect m_rect;
    std::vector<CRect> m_cellRects;
};

} // namespace cuecaller

#endif

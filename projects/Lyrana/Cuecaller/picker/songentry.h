/* SongEntry: one row of the song database picker: a searchable text of the database (title,
 * first line or index entry) with the file entry it belongs to. The seven cell texts, the
 * case-folded text the filter looks in and every column's sort key are made once, when the
 * row is made, so filtering and sorting never touch the texts again. Tempo sorts by its number
 * and Last Modified by its time, while the cells show the texts as they are. Window thread. */
#ifndef CUECALLER_PICKER_SONGENTRY_H
#define CUECALLER_PICKER_SONGENTRY_H

#include <ListWindow/listrow.h>
#include <Trellis/gfont.h>
#include <Trellis/xdc.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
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

/* The extents of texts in one font, each distinct text measured once: most cells of a large
 * database repeat (keys, authors, tempos, categories). */
class TextExtentCache {
public:
    /* The extent of text in font (width limit kListCellWidthLimit, one line). */
    CSize extent(XDC& dc, const GFont& font, const vell::VLString& text);
    // How many texts were measured (not found in the cache).
    int measured() const noexcept { return m_measured; }

private:
    std::unordered_map<std::u16string, CSize> m_extents; // key: font identity, NUL, text
    int m_measured = 0;
};

class SongEntry {
public:
    /* Neither entry is owned; both must outlive the row. */
    SongEntry(cantica::SongDBTextEntry* text, cantica::SongDBFileEntry* file, const DateTimePatterns& patterns);

    static vell::VLString getColumnTitle(int column);
    vell::VLString getCellText(int column) const;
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
    cantica::SongDBTextEntry* m_text;
    cantica::SongDBFileEntry* m_file;
    int m_kind;
    std::array<vell::VLString, kPickerColumnCount> m_cells;
    std::array<std::u16string, kPickerColumnCount> m_keys;
    std::u16string m_foldedText;
    int m_height = 0;
    int m_totalWidth = 0;
    CRect m_rect;
    std::vector<CRect> m_cellRects;
    bool m_hasTempo = false;
    double m_tempo = 0;
    int64_t m_modified = -1;
};

} // namespace cuecaller

#endif

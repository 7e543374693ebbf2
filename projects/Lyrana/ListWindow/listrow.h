/* ListRow: one row of the sortable list window. A program derives its row type and gives the
 * cell texts; the base makes each column's sort key once (blanks dropped, case folded), measures
 * its cells once per font and draws itself. Rows belong to the window thread. */
#ifndef LISTWINDOW_LISTROW_H
#define LISTWINDOW_LISTROW_H

#include <unordered_map>
#include <vector>

#include <QString>

#include <Trellis/gfont.h>
#include <Trellis/xdc.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

/* The look of one row style (colours 0x00BBGGRR). */
struct ListRowStyle {
    int fontStyle = 0;
    DWORD fontColor = 0x000000;
    DWORD selectedBgColor = 0xFFDCC8;
    DWORD unselectedBgColor = 0xFFFFFF;
};

/* The extents of cell texts in one font: texts that repeat over the rows (a key, an author, a
 * date) are measured once. */
using TextExtentCache = std::unordered_map<QString, CSize>;

class ListRow {
public:
    ListRow() = default;
    virtual ~ListRow();
    ListRow(const ListRow&) = delete;
    ListRow& operator=(const ListRow&) = delete;

    virtual int getColumnCount() const = 0;
    virtual vell::VLString getCellText(int column) const = 0;
    /* Whether the row passes the filter (already case folded, never empty). The base looks
     * for it in every cell, case folded. */
    virtual bool matchesFilter(const QString& foldedFilter) const;
    /* Which row style of the display configuration draws the row. */
    virtual int getRowStyle() const { return 0; }

    /* Texts that differ only by blanks or letter case compare equal; negated when descending. */
    int compare(const ListRow& other, int column, bool descending) const;
    /* The sort key of a column, made on first use and kept. */
    const QString& sortKey(int column) const;
    /* Call when the row's texts change: keys and measures are made afresh. */
    void textsChanged();

    /* Widens widths to the row's cells in font and sets the row's total width and height.
     * The texts are measured only the first time for a font, and then looked up in cache (of
     * that font) when one is given. */
    void measure(XDC& dc, const GFont& font, std::vector<int>& widths, TextExtentCache* cache = nullptr);
    /* Two fonts measure alike when this agrees (face, size and style; not the colour). */
    static QString fontIdentity(const GFont& font);
    /* Draws the row at the top of rect in font (the row style's font, as measured) on the
     * style's background, and records its rectangle and cell rectangles. */
    void draw(XDC& dc, const CRect& rect, const std::vector<int>& widths, const GFont& font,
              const ListRowStyle& style, bool selected);

    const CRect& rect() const noexcept { return m_rect; }
    const std::vector<CRect>& cellRects() const noexcept { return m_cells; }
    int totalWidth() const noexcept { return m_totalWidth; }
    int height() const noexcept { return m_height; }
    /* How many times the cell texts were measured (a new font or changed texts). */
    int measureCount() const noexcept { return m_measureCount; }

    /* The key of a text: blanks removed, case folded. */
    static QString makeSortKey(const vell::VLString& text);

private:
    mutable std::vector<QString> m_keys;
    mutable bool m_keysMade = false;
    QString m_measuredFont;
    std::vector<CSize> m_cellSizes;
    CRect m_rect;
    std::vector<CRect> m_cells;
    int m_totalWidth = 0;
    int m_height = 0;
    int m_measureCount = 0;
};

/* The text width limit of cell measuring. */
inline constexpr int kListCellWidthLimit = 10000;

#endif

// ListRow: sort keys made once per row, cells measured once per font, and row drawing.
#include <ListWindow/listrow.h>

#include <algorithm>

#include <Trellis/qtext.h>

using vell::VLString;

// Turns the cell texts of a derived row into sort keys, filter matches, cell sizes and finally
// pixels. Keys and sizes are kept in the row until textsChanged drops them, so sorting and
// repainting do not repeat that work. measure must run before draw: it sets the row height and
// widens the shared column widths that draw lays the cells out with.
ListRow::~ListRow() = default;

// "Amazing Grace" becomes "amazinggrace". Just the plain space is removed; tabs and other blanks
// stay in the key.
QString ListRow::makeSortKey(const VLString& text)
{
    QString key = trellis::toQString(text);
    key.remove(QLatin1Char(' '));
    return key.toCaseFolded();
}

const QString& ListRow::sortKey(int column) const
{
    // The first request makes the keys of every column at once; the members are mutable so that a
    // const compare can do this.
    if (!m_keysMade) {
        const int count = getColumnCount();
        m_keys.clear();
        m_keys.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            m_keys.push_back(makeSortKey(getCellText(i)));
        m_keysMade = true;
    }
    // A column outside the row gives an empty key, so two such rows compare equal instead of
    // failing.
    static const QString empty;
    return column >= 0 && size_t(column) < m_keys.size() ? m_keys[size_t(column)] : empty;
}

int ListRow::compare(const ListRow& other, int column, bool descending) const
{
    const int result = sortKey(column).compare(other.sortKey(column));
    // The result is reduced to -1, 0 or 1 before the sign is flipped for descending order.
    const int sign = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return descending ? -sign : sign;
}

void ListRow::textsChanged()
{
    m_keysMade = false;
    m_keys.clear();
    // A font identity contains slashes and is never empty, so the cleared value forces the next
    // measure to run afresh.
    m_measuredFont.clear();
}

// Unlike the sort keys, the cell texts keep their blanks here, so a blank in the filter has to
// match one in the cell.
bool ListRow::matchesFilter(const QString& foldedFilter) const
{
    for (int i = 0; i < getColumnCount(); ++i) {
        if (trellis::toQString(getCellText(i)).toCaseFolded().contains(foldedFilter))
            return true;
    }
    return false;
}

QString ListRow::fontIdentity(const GFont& font)
{
    return trellis::toQString(font.name()) + QLatin1Char('/') + QString::number(font.height())
           + QLatin1Char('/') + QString::number(font.style());
}

void ListRow::measure(XDC& dc, const GFont& font, std::vector<int>& widths, TextExtentCache* cache)
{
    const int count = getColumnCount();
    const QString identity = fontIdentity(font);
    if (identity != m_measuredFont || int(m_cellSizes.size()) != count) {
        GFont selected(font);
        const CFont previous = selected.select(dc);
        m_cellSizes.assign(size_t(count), CSize(0, 0));
        for (int i = 0; i < count; ++i) {
            const vell::VLString text = getCellText(i);
            if (!cache) {
                m_cellSizes[size_t(i)] = dc.getTextExtent(text, kListCellWidthLimit, XDC_NOWRAP);
                continue;
            }
            // One lookup both finds a known text and reserves a place for a new one; the zero size
            // is replaced at once when the text was added.
            const auto [at, added] = cache->try_emplace(trellis::toQString(text), CSize(0, 0));
            if (added)
                at->second = dc.getTextExtent(text, kListCellWidthLimit, XDC_NOWRAP);
            m_cellSizes[size_t(i)] = at->second;
        }
        dc.SelectObject(&previous);
        m_measuredFont = identity;
        ++m_measureCount;
    }
    // Widths grow but do not shrink here, so passing one vector through all rows leaves the widest
    // cell of each column.
    if (int(widths.size()) < count)
        widths.resize(size_t(count), 0);
    m_totalWidth = 0;
    m_height = 0;
    for (int i = 0; i < count; ++i) {
        const CSize& extent = m_cellSizes[size_t(i)];
        widths[size_t(i)] = std::max(widths[size_t(i)], int(extent.cx));
        // Four pixels of spacing go with each cell: extents of 30 and 50 give a total of 88.
        m_totalWidth += extent.cx + 4;
        m_height = std::max(m_height, int(extent.cy));
    }
}

void ListRow::draw(XDC& dc, const CRect& rect, const std::vector<int>& widths, const GFont& font,
                   const ListRowStyle& style, bool selected)
{
    m_rect = CRect(rect.left, rect.top, rect.right, rect.top + m_height);
    dc.FillRect(&m_rect, selected ? style.selectedBgColor : style.unselectedBgColor);
    GFont rowFont(font);
    const CFont previous = rowFont.select(dc);
    const int count = getColumnCount();
    m_cells.assign(size_t(count), CRect());
    int x = 0;
    for (int i = 0; i < count && size_t(i) < widths.size(); ++i) {
        // Widths of 30 and 50 put the cells at 2 to 32 and 36 to 86: two pixels of margin on both
        // sides.
        CRect cell(x + 2, m_rect.top, x + widths[size_t(i)] + 2, m_rect.bottom);
        m_cells[size_t(i)] = cell;
        dc.drawText(getCellText(i), cell, XDC_NOWRAP);
        x += widths[size_t(i)] + 4;
    }
    dc.SelectObject(&previous);
}

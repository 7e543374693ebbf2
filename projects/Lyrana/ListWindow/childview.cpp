// ChildView: measuring, drawing and the input hooks of the sortable list window.
#include <ListWindow/childview.h>

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include <Hearth/appconfig.h>
#include <Trellis/imageplacement.h>
#include <Trellis/qtext.h>
#include <Trellis/xmemdc.h>

using vell::VLString;

namespace {

const VLString kFilterLabel = " Filter: ";
constexpr DWORD kFilterGreen = 0x00FF00;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kBlack = 0x000000;
constexpr int kSortImageSize = 10;

GFont filterFont(DWORD color)
{
    return GFont(VLString("Arial"), 8.0, 0, color);
}

// The text extent in font, on a measuring context when no paint is running.
CSize measureIn(XDC& dc, const GFont& font, const VLString& text, int width)
{
    GFont copy(font);
    const CFont previous = copy.select(dc);
    const CSize extent = dc.getTextExtent(text, width, XDC_NOWRAP);
    dc.SelectObject(&previous);
    return extent;
}

} // namespace

// Without appConfig both image references stay empty, and drawHeader() then marks the sorted
// column by its title colour alone.
ChildView::ChildView(ListDisplayConfig& config, const util::VLAppConfig* appConfig, bool withFilter)
    : m_config(config), m_state(withFilter)
{
    if (appConfig) {
        m_sortAscending = theImageMgr.add(appConfig->getResourceFile("btn-sort-ascending.png"));
        m_sortDescending = theImageMgr.add(appConfig->getResourceFile("btn-sort-descending.png"));
    }
}

ChildView::~ChildView()
{
    clearRows();
    theImageMgr.remove(m_sortAscending);
    theImageMgr.remove(m_sortDescending);
}

void ChildView::clearRows()
{
    m_state.clearRows();
}

// Replaces the rows but does not itself measure them: widths and row height stay as they were
// until measureColumns() runs. It may be called before the window exists, hence the check ahead of
// the scroll bar.
void ChildView::rebuildRows()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_state.setRows(makeRows());
    QApplication::restoreOverrideCursor();
    if (hasWindow())
        updateScrollBar();
}

// Neither the scroll bar nor the picture is refreshed here; changed() does that.
void ChildView::applyFilterAndSort()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_state.applyFilterAndSort();
    QApplication::restoreOverrideCursor();
}

// Sets the column widths, row height, header position and page that drawing and hit tests rely on.
// A column is as wide as its widest text, be it the title or a cell, and all rows share the height
// of the tallest.
void ChildView::measureColumns()
{
    CDC measuring;
    XDC dc(&measuring);
    // Starting from zero lets a column shrink when its long texts are gone.
    m_widths.assign(size_t(columnCount()), 0);
    m_headerHeight = 1;
    m_rowHeight = 1;
    const GFont titleFont = m_config.columnTitleFont();
    for (int i = 0; i < columnCount(); ++i) {
        const CSize extent = measureIn(dc, titleFont, columnTitle(i), kListCellWidthLimit);
        m_headerHeight = std::max(m_headerHeight, int(extent.cy));
        m_widths[size_t(i)] = std::max(m_widths[size_t(i)], int(extent.cx) + 12);
    }
    // Bounded: a list of new texts each time must not make the cache grow without end.
    constexpr size_t kMaxCachedExtents = 400000;
    // The bound holds for the extents of all fonts together, not for each font.
    size_t cached = 0;
    for (const auto& [font, extents] : m_extents)
        cached += extents.size();
    if (cached > kMaxCachedExtents)
        m_extents.clear();
    // The cache pointers are taken only after the possible clear above, which would leave them
    // dangling. Styles whose fonts have the same identity share one cache.
    std::vector<GFont> styleFonts;
    std::vector<TextExtentCache*> styleCaches;
    for (int style = 0; style < m_config.styleCount(); ++style) {
        styleFonts.push_back(m_config.rowFont(style));
        styleCaches.push_back(&m_extents[ListRow::fontIdentity(styleFonts.back())]);
    }
    for (const std::unique_ptr<ListRow>& row : m_state.allRows()) {
        // A style the record does not keep is drawn in style 0.
        const int style = row->getRowStyle() >= 0 && row->getRowStyle() < int(styleFonts.size()) ? row->getRowStyle() : 0;
        // With no styles at all there is no entry 0 to index, so the row is measured without a
        // cache.
        if (styleFonts.empty())
            row->measure(dc, m_config.rowFont(style), m_widths);
        else
            row->measure(dc, styleFonts[size_t(style)], m_widths, styleCaches[size_t(style)]);
        m_rowHeight = std::max(m_rowHeight, row->height());
    }
    // The header starts below the filter line, whose height is the label's.
    if (m_state.hasFilter()) {
        const CRect client = clientRect();
        // Keeps the limit positive in a very narrow window: a client width of 3 gives 1, not -1.
        const int limit = std::max(int(client.Width()) - 4, 1);
        const CSize label = measureIn(dc, filterFont(kWhite), kFilterLabel, limit);
        m_filterLabel = CRect(2, 2, int(label.cx) + 4, int(label.cy) + 4);
        m_headerTop = m_filterLabel.bottom + 1;
    } else {
        m_headerTop = 0;
    }
    // Comes last because the page depends on the header position and row height found above.
    m_state.setPage(computePage());
}

// The page counts the rows below the header, so End and Page Down never select a row that is
// not drawn.
int ChildView::computePage() const
{
    const CRect client = clientRect();
    // Only whole rows count: with the rows starting at 40, a height of 16 and a client bottom of
    // 205, 165 / 16 gives 10, though onDraw() also paints the cut-off eleventh. A window too low
    // for any row gives 0.
    return std::max(int(client.bottom) - firstRowTop(), 0) / std::max(m_rowHeight, 1);
}

bool ChildView::handleCommand(int /*id*/)
{
    return false;
}

// A derived view gets the command first through handleCommand(), then the frame's handler if one
// is set, and the base class only when there is none.
void ChildView::onCommand(int id)
{
    if (handleCommand(id))
        return;
    if (m_frameCommand)
        m_frameCommand(id);
    else
        PKChildWnd::onCommand(id);
}

// Measuring waits for the base class to create the window, since the filter line is fitted to the
// client width.
void ChildView::onCreate()
{
    PKChildWnd::onCreate();
    measureColumns();
}

void ChildView::onSize(UINT type, int cx, int cy)
{
    PKChildWnd::onSize(type, cx, cy);
    m_state.setPage(computePage());
    updateScrollBar();
}

void ChildView::updateScrollBar()
{
    PKScrollInfo info;
    info.minimum = 0;
    // The range covers the rows left by the filter, not all rows.
    info.maximum = m_state.shownCount();
    info.page = m_state.page();
    info.position = m_state.topRow();
    setScrollInfo(pk::SB_VERT, info);
}

// Paints the label and the edit box and places the header below them. The label rectangle kept
// here is also what onLeftMouseButton() tests for a click that clears the filter.
void ChildView::drawFilterLine(XDC& dc, const CRect& client)
{
    const bool filtering = !m_state.filterText().isEmpty();
    const CSize label = measureIn(dc, filterFont(kWhite), kFilterLabel, std::max(int(client.Width()) - 4, 1));
    m_filterLabel = CRect(2, 2, int(label.cx) + 4, int(label.cy) + 4);
    if (filtering)
        dc.FillRect(&m_filterLabel, kFilterGreen);
    GFont labelFont = filterFont(filtering ? kBlack : kWhite);
    CFont previous = labelFont.select(dc);
    CRect labelText(m_filterLabel.left + 1, m_filterLabel.top + 1, m_filterLabel.right - 1, m_filterLabel.bottom - 1);
    dc.drawText(kFilterLabel, labelText, XDC_NOWRAP);
    dc.SelectObject(&previous);

    const CRect box(m_filterLabel.right + 2, m_filterLabel.top, client.right - 2, m_filterLabel.bottom);
    dc.FillRect(&box, kWhite);
    dc.FrameRect(&box, filtering ? kFilterGreen : kBlack);
    const CRect inner(box.left + 2, box.top + 1, box.right - 2, box.bottom - 1);
    GFont textFont = filterFont(kBlack);
    previous = textFont.select(dc);
    const VLString filter = trellis::toVLString(m_state.filterText());
    CRect textRect = inner;
    dc.drawText(filter, textRect, XDC_NOWRAP);
    // The caret stands after the text to its left, measured while the text font is still selected;
    // after the SelectObject below the extent would be that of another font.
    const int caretX = inner.left + int(dc.getTextExtent(filter.left(m_state.caret()), kListCellWidthLimit, XDC_NOWRAP).cx);
    dc.SelectObject(&previous);
    dc.MoveTo(caretX, inner.top + 1);
    dc.LineTo(caretX, inner.bottom - 1);
    // Must agree with measureColumns(), or the header would move between measuring and painting: a
    // label 14 high ends at 18 in both, which puts the header at 19.
    m_headerTop = box.bottom + 1;
}

void ChildView::drawHeader(XDC& dc, const CRect& client)
{
    const CRect band(client.left, m_headerTop, client.right, m_headerTop + m_headerHeight);
    dc.FillRect(&band, m_config.columnTitleBgColor);
    GFont titleFont = m_config.columnTitleFont();
    // Refilled on each paint for headerCellAt(), so before the first paint no click hits a header.
    m_headerCells.assign(m_widths.size(), CRect());
    int x = 0;
    for (int i = 0; i < int(m_widths.size()); ++i) {
        const int width = m_widths[size_t(i)];
        // Widths of 50 and 30 give cells from 2 to 52 and from 56 to 86; the gap of 4 belongs to
        // no column.
        const CRect cell(x + 2, m_headerTop, x + width + 2, m_headerTop + m_headerHeight);
        m_headerCells[size_t(i)] = cell;
        const bool sorted = i == m_state.sortColumn();
        titleFont.color(sorted ? m_config.columnTitleSelectedFontColor : m_config.columnTitleFontColor);
        const CFont previous = titleFont.select(dc);
        const VLString title = columnTitle(i);
        CRect textRect = cell;
        dc.drawText(title, textRect, XDC_NOWRAP);
        const int titleWidth = int(dc.getTextExtent(title, kListCellWidthLimit, XDC_NOWRAP).cx);
        dc.SelectObject(&previous);
        const CachedImageRef& arrow = m_state.descending() ? m_sortDescending : m_sortAscending;
        if (sorted && arrow && arrow->isLoaded()) {
            // A column is at least 12 wider than its title, and the next cell starts 4 further on.
            // The arrow ends 14 after the title, so it stays clear of that cell.
            const int left = cell.left + titleWidth + 4;
            const int top = cell.top + (int(cell.Height()) - kSortImageSize) / 2;
            arrow->draw(dc, CRect(left, top, left + kSortImageSize, top + kSortImageSize), XIMAGE_SCALE);
        }
        x += width + 4;
    }
}

void ChildView::onDraw(XDC& target)
{
    XMemDC dc(target);
    const CRect client = clientRect();
    dc.FillRect(&client, m_config.mainBgColor);
    if (m_state.hasFilter())
        drawFilterLine(dc, client);
    else
        m_headerTop = client.top;
    drawHeader(dc, client);

    // Starts at the top row and stops at the client's bottom edge, so the cost of a paint follows
    // the window height and not the length of the list.
    int y = firstRowTop();
    for (int index = m_state.topRow(); index < m_state.shownCount() && y < client.bottom; ++index) {
        ListRow* row = m_state.shownRow(index);
        // The rectangle reaches down to the client's bottom; the spacing of the rows comes from
        // adding m_rowHeight to y.
        const CRect rect(client.left, y, client.right, client.bottom);
        row->draw(dc, rect, m_widths, m_config.rowFont(row->getRowStyle()), m_config.style(row->getRowStyle()),
                  index == m_state.selection());
        y += m_rowHeight;
    }
    // The header position was set again during this paint, so the page and scroll bar are brought
    // in line with it.
    m_state.setPage(computePage());
    updateScrollBar();
}

// The common end of the input hooks: they call it only when the state reports a change, so input
// without effect causes no repaint.
void ChildView::changed()
{
    if (hasWindow()) {
        updateScrollBar();
        invalidate();
    }
}

void ChildView::onKey(int down, int key, int /*repeat*/, int /*flags*/)
{
    if (down == 1 && m_state.pressKey(key))
        changed();
}

void ChildView::onChar(int character, int /*repeat*/)
{
    // A negative value would turn into a huge code point in the cast, so it is dropped first.
    if (character >= 0 && m_state.typeCharacter(char32_t(character)))
        changed();
}

int ChildView::headerCellAt(CPoint point) const
{
    for (int i = 0; i < int(m_headerCells.size()); ++i) {
        if (m_headerCells[size_t(i)].PtInRect(point))
            return i;
    }
    return -1;
}

// Action 0 is ignored. Action 1 tries the header, then the filter label, then the rows; action 2
// goes straight to the rows and also opens the row it hits.
void ChildView::onLeftMouseButton(int action, CPoint point)
{
    if (action == 0)
        return;
    setFocus();
    if (action == 1) {
        if (const int column = headerCellAt(point); column >= 0) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_state.sortBy(column);
            QApplication::restoreOverrideCursor();
            changed();
            return;
        }
        if (m_state.hasFilter() && m_filterLabel.PtInRect(point)) {
            m_state.clearFilter();
            changed();
            return;
        }
    }
    const int index = m_state.drawnRowAt(point.y, firstRowTop(), m_rowHeight);
    if (index < 0)
        return;
    // The row is selected before the open command is sent, so the command finds the clicked row as
    // the selection.
    m_state.select(index);
    changed();
    if (action == 2)
        onCommand(openCommandId());
}

void ChildView::onRightMouseButton(int action, CPoint point)
{
    if (action == 0)
        return;
    setFocus();
    if (action != 1)
        return;
    const int index = m_state.drawnRowAt(point.y, firstRowTop(), m_rowHeight);
    if (index < 0)
        return;
    // The selection moves first, so the menu's commands meet the row under the pointer.
    m_state.select(index);
    changed();
    // popup() takes screen coordinates, hence the mapping, and returns without waiting for a
    // choice.
    if (m_contextMenu && widget())
        m_contextMenu->popup(widget()->mapToGlobal(QPoint(point.x, point.y)));
}

void ChildView::onMouseWheel(UINT /*keyFlags*/, int delta, CPoint /*point*/)
{
    if (m_state.wheel(delta))
        changed();
}

// The state decides whether the position is new; this and the scroll hooks below repaint only when
// it says the view moved.
void ChildView::onVScroll(int position)
{
    if (m_state.scrollTo(position))
        changed();
}

void ChildView::onScrollUp()
{
    if (m_state.lineUp())
        changed();
}

void ChildView::onScrollDown()
{
    if (m_state.lineDown())
        changed();
}

void ChildView::onScrollPageUp()
{
    if (m_state.pageUp())
        changed();
}

void ChildView::onScrollPageDown()
{
    if (m_state.pageDown())
        changed();
}

void ChildView::onScrollPageHome()
{
    if (m_state.scrollTop())
        changed();
}

void ChildView::onScrollPageEnd()
{
    if (m_state.scrollBottom())
        changed();
}

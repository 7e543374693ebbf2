// CStartPageLayout: the grid, its placement in an area, drawing and the mouse.
#include "startpagelayout.h"

#include <algorithm>

#include <Trellis/xdc.h>

namespace {

// Keeps the start page's pictures and a grid of plain pointers to them, and works in stages that
// build on each other. Adding only stores a picture; loadImages sorts the pictures into rows and
// columns, calculate turns the cells into rectangles, and render and the hit tests read those
// rectangles. An added picture therefore stays unseen until loadImages and calculate have run
// again. The mouse-over flag sits in the picture itself: onMouseMove writes it, render and
// getImageUnderMouse read it.
constexpr int kGap = 20;
constexpr int kMinCell = 50;
constexpr int kMaxCellWidth = 300;
constexpr COLORREF kHoverFrame = 0xFF0000; // blue
constexpr COLORREF kNotLoadedFill = 0xFAFAFA;

// Columns and rows for 0 to 20 pictures without row breaks.
constexpr int kColumnsByCount[21] = {0, 1, 2, 3, 2, 3, 3, 4, 4, 3, 5, 4, 4, 5, 5, 5, 6, 6, 6, 5, 5};
// Read at the same index as the table above. Columns times rows is never less than the count, so
// no picture is left without a cell: 7 pictures take 4 by 2 and leave one cell null.
constexpr int kRowsByCount[21] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 3, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4};

// An unplaced picture has the rectangle 0, 0, 0, 0. As the edges count as inside, it would hold
// the point 0, 0 without the empty test.
bool holds(const CRect& rect, CPoint point)
{
    return !rect.IsRectEmpty() && point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

} // namespace

// Takes ownership, so a picture that did not load is destroyed on return. Grid pointers survive an
// addition because the vector holds unique_ptrs: when it grows, the pictures themselves do not
// move.
bool CStartPageLayout::add(std::unique_ptr<CStartPageImage> picture, bool enabled)
{
    if (!picture->isLoaded())
        return false;
    picture->mouseover(false);
    picture->enabled(enabled);
    m_pictures.push_back(std::move(picture));
    return true;
}

bool CStartPageLayout::addPicture(const vell::VLString& path, unsigned id, bool enabled)
{
    auto picture = std::make_unique<CStartPageImage>();
    picture->load(path, id);
    return add(std::move(picture), enabled);
}

bool CStartPageLayout::addPicture(unsigned id, bool enabled)
{
    return add(std::make_unique<CStartPageImage>(id), enabled);
}

void CStartPageLayout::removeAllPictures()
{
    // The grid goes first, as its cells point at the pictures destroyed next.
    m_grid.clear();
    m_pictures.clear();
}

CStartPageImage* CStartPageLayout::getImage(int index) const noexcept
{
    return index >= 0 && index < getImageCount() ? m_pictures[size_t(index)].get() : nullptr;
}

CStartPageImage* CStartPageLayout::getImage(int column, int row) const noexcept
{
    if (row < 0 || row >= int(m_grid.size()) || column < 0 || column >= int(m_grid[size_t(row)].size()))
        return nullptr;
    return m_grid[size_t(row)][size_t(column)];
}

// Walks the filled cells row by row until visit returns false. The method is const, yet visit gets
// a mutable picture, because the grid holds plain pointers.
template <class Visit>
void CStartPageLayout::forEachPlaced(Visit visit) const
{
    for (const CStartPageImageRow& row : m_grid) {
        for (CStartPageImage* picture : row) {
            if (picture && !visit(*picture))
                return;
        }
    }
}

// Either arrangement overwrites the column and row counts given to the constructor or setLayout.
void CStartPageLayout::loadImages()
{
    for (auto& picture : m_pictures)
        picture->mouseover(false);
    m_grid.clear();
    const auto breaks = std::count_if(m_pictures.begin(), m_pictures.end(), [](const auto& p) { return p->id() == 0; });
    if (breaks > 0)
        arrangeByRowBreaks(int(breaks));
    else
        arrangeByCount();
}

void CStartPageLayout::arrangeByRowBreaks(int breaks)
{
    std::vector<CStartPageImageRow> rows(size_t(breaks) + 1);
    size_t current = 0;
    for (auto& picture : m_pictures) {
        if (picture->id() == 0)
            ++current;
        else
            rows[current].push_back(picture.get());
    }
    m_rows = breaks + 1;
    m_columns = 0;
    for (const auto& row : rows)
        m_columns = std::max(m_columns, int(row.size()));
    for (const auto& row : rows) {
        // Short rows stand centred: half the missing cells go before them.
        CStartPageImageRow cells(size_t((m_columns - int(row.size())) / 2), nullptr);
        // With 5 columns, a row of 2 gets (5 - 2) / 2 = 1 null cell before it and 2 after it.
        cells.insert(cells.end(), row.begin(), row.end());
        cells.resize(size_t(m_columns), nullptr);
        m_grid.push_back(std::move(cells));
    }
}

void CStartPageLayout::arrangeByCount()
{
    const int n = getImageCount();
    if (n <= 20) {
        m_columns = kColumnsByCount[n];
        m_rows = kRowsByCount[n];
    } else {
        // Enough columns for every picture (the plain n / rows would leave some out).
        m_rows = n / 5 + 1;
        // Rounds up: 21 pictures give 5 rows and 25 / 5 = 5 columns, where 21 / 5 would give 4
        // columns and only 20 cells.
        m_columns = (n + m_rows - 1) / m_rows;
    }
    int next = 0;
    for (int r = 0; r < m_rows; ++r) {
        CStartPageImageRow cells(size_t(m_columns), nullptr);
        for (int c = 0; c < m_columns && next < n; ++c)
            cells[size_t(c)] = m_pictures[size_t(next++)].get();
        m_grid.push_back(std::move(cells));
    }
}

void CStartPageLayout::calculate(const CRect& area)
{
    // Emptied first, so that neither an early return nor a row break, which has no cell, leaves a
    // rectangle from an earlier call.
    for (auto& picture : m_pictures)
        picture->setImageRect(CRect());
    if (m_pictures.empty() || m_columns <= 0 || m_rows <= 0 || !m_pictures.front()->isLoaded())
        return;
    const CSize first = m_pictures.front()->getImageSize();
    if (first.cx <= 0 || first.cy <= 0)
        return;
    const int columns = m_columns;
    const int rows = m_rows;

    // Each column needs a cell and a gap, and one more gap closes the row. An area 800 wide with 3
    // columns gives 780 / 3 - 20 = 240; a first picture of 400 by 300 then makes the cells 180
    // high.
    int cellWidth = std::clamp((area.Width() - kGap) / columns - kGap, kMinCell, kMaxCellWidth);
    int cellHeight = first.cy * cellWidth / first.cx;
    int totalHeight = rows * (cellHeight + kGap) + kGap;
    if (totalHeight > area.Height()) {
        // Now the height leads and the width follows. Two rows of 180 need 420; in an area 400
        // high the cells become 380 / 2 - 20 = 170 high and 400 * 170 / 300 = 226 wide.
        cellHeight = std::max((area.Height() - kGap) / rows - kGap, kMinCell);
        cellWidth = first.cx * cellHeight / first.cy;
        totalHeight = rows * (cellHeight + kGap) + kGap;
    }
    const int totalWidth = columns * (cellWidth + kGap) + kGap;
    const int xOffset = (area.Width() - totalWidth) / 2;
    const int yOffset = (area.Height() - totalHeight) / 2;

    for (int r = 0; r < int(m_grid.size()); ++r) {
        for (int c = 0; c < int(m_grid[size_t(r)].size()); ++c) {
            CStartPageImage* picture = m_grid[size_t(r)][size_t(c)];
            if (!picture)
                continue;
            const int left = area.left + c * (cellWidth + kGap) + xOffset + kGap;
            const int top = area.top + r * (cellHeight + kGap) + yOffset + kGap;
            picture->setImageRect(CRect(left, top, left + cellWidth, top + cellHeight));
        }
    }
}

void CStartPageLayout::render(XDC& dc, const CRect&) const
{
    XDCSave saved(dc);
    forEachPlaced([&dc](const CStartPageImage& picture) {
        CRect rect = picture.imageRect();
        if (rect.IsRectEmpty())
            return true;
        if (picture.enabled() && picture.mouseover())
            dc.FrameRect(&rect, kHoverFrame);
        // Keeps the picture off the outermost pixels, where the frame was just drawn.
        rect.DeflateRect(1, 1);
        if (picture.isLoaded())
            picture.draw(dc, rect);
        else
            dc.FillRect(&rect, kNotLoadedFill);
        return true;
    });
}

bool CStartPageLayout::onMouseMove(unsigned, CPoint point, bool hasFocus)
{
    bool changed = false;
    forEachPlaced([&](CStartPageImage& picture) {
        const bool inside = hasFocus && picture.enabled() && holds(picture.imageRect(), point);
        // The old flag must be compared before the next line overwrites it.
        changed = changed || inside != picture.mouseover();
        picture.mouseover(inside);
        return true;
    });
    return changed;
}

CStartPageImage* CStartPageLayout::getImageAt(CPoint point) const noexcept
{
    CStartPageImage* found = nullptr;
    forEachPlaced([&](CStartPageImage& picture) {
        if (holds(picture.imageRect(), point))
            found = &picture;
        return found == nullptr;
    });
    return found;
}

// Answers from the flags of the last onMouseMove, not from a point. Enabled is tested again
// because a picture can be disabled after its flag was set.
CStartPageImage* CStartPageLayout::getImageUnderMouse() const noexcept
{
    for (const auto& picture : m_pictures) {
        if (picture->mouseover() && picture->enabled())
            return picture.get();
    }
    return nullptr;
}

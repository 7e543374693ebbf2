// The tool bar window: its entries, their layout in one row, and drawing them.
#include "pktoolbarwnd.h"

#include <Trellis/xdc.h>

namespace {
// The width of a separator's own rectangle, not the distance to the next entry.
constexpr int kSeparatorWidth = 8;
} // namespace

PKToolBarWnd::PKToolBarWnd() : m_font(vell::VLString(u"Arial"), 7, 0, 0)
{
    setInitialSize(48, 32);
    setMinSize(48, 32);
}

PKToolBarWnd::~PKToolBarWnd()
{
    clearButtons();
}

void PKToolBarWnd::addButton(UINT id, const vell::VLString& imageFile, const vell::VLString& caption)
{
    assertOwningThread();
    // The entry's rectangle is set only by updateButtons(), so that call must follow the push.
    auto entry = std::make_unique<PKToolBarEntry>();
    entry->id = id;
    entry->caption = caption;
    entry->image.load(imageFile, 0);
    m_entries.push_back(std::move(entry));
    updateButtons();
}

void PKToolBarWnd::addSeparator()
{
    assertOwningThread();
    auto entry = std::make_unique<PKToolBarEntry>();
    entry->separator = true;
    m_entries.push_back(std::move(entry));
    updateButtons();
}

void PKToolBarWnd::clearButtons()
{
    // Destroys the entries, so pointers got from getEntry() must not be used afterwards.
    m_entries.clear();
}

const PKToolBarEntry* PKToolBarWnd::getEntry(int index) const
{
    return index >= 0 && index < getEntryCount() ? m_entries[size_t(index)].get() : nullptr;
}

void PKToolBarWnd::updateButtons()
{
    // One row from the left margin, whatever the window's width. With a margin of 4 and a cell
    // width of 40, entries start at 4, 48 and 92; a separator in second place covers 48 to 56.
    int x = m_margin.cx;
    for (const auto& entry : m_entries) {
        const int width = entry->separator ? kSeparatorWidth : m_cellSize.cx;
        entry->rect = CRect(x, m_margin.cy, x + width, m_margin.cy + m_cellSize.cy);
        // Every entry advances by a whole cell, separators too.
        x += m_cellSize.cx + m_margin.cx;
    }
}

void PKToolBarWnd::onDraw(XDC& dc)
{
    const CRect client = clientRect();
    dc.FillRect(&client, m_bgColor);
    const CFont previous = m_font.select(dc);
    for (const auto& entry : m_entries) {
        // A separator paints nothing; the background shows as the gap.
        if (entry->separator)
            continue;
        const CRect& r = entry->rect;
        // Centres the image across the cell: a 32 wide image in a 48 wide cell starts 8 in. It
        // sits at the cell's top, and the caption gets what remains below it, less one pixel.
        const int left = r.left + (r.Width() - m_imageSize.cx) / 2;
        const CRect imageBox(left, r.top, left + m_imageSize.cx, r.top + m_imageSize.cy);
        entry->image.draw(dc, imageBox, XIMAGE_HALIGN_CENTER | XIMAGE_VALIGN_MIDDLE, 255);
        CRect caption = r;
        caption.top = imageBox.bottom + 1;
        dc.drawText(entry->caption, caption, XDC_CENTER);
    }
    dc.SelectObject(&previous);
}

void PKToolBarWnd::onSize(UINT type, int cx, int cy)
{
    // Rectangles are set again before the base class handles the new size.
    updateButtons();
    PKChildWnd::onSize(type, cx, cy);
}

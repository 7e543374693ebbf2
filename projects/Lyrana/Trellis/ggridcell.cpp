// Grid columns and cells: the settings lookup of a cell, measuring a cell's text within its
// padding and its narrowest width, and drawing it.
#include <algorithm>
#include <cstdarg>

#include "ggrid.h"
#include "gtextmeasure.h"
#include "internal/gfontslot.h"
#include "xdc.h"

using trellis::internal::assignFont;
using trellis::internal::dropFont;

namespace {

/* The first colour of the chain that is not none; none when all are. */
COLORREF firstColor(std::initializer_list<COLORREF> chain)
{
    // The order of the list is the order of precedence. The whole list is evaluated before the
    // call, so callers guard each null object inside the list itself. Black is 0 and not CLR_NONE,
    // so it counts as a set colour.
    for (const COLORREF color : chain) {
        if (color != CLR_NONE)
            return color;
    }
    return CLR_NONE;
}

/* Padding given in screen pixels, as device units of dc. */
GPadding devicePadding(CDC* dc, const GPadding& padding)
{
    // Left and right scale with the horizontal resolution, top and bottom with the vertical one,
    // as the two can differ on a device. GPadding takes left, right, top, bottom, while
    // DeflateRect takes left, top, right, bottom.
    return GPadding(gScreenToDeviceX(dc, padding.left), gScreenToDeviceX(dc, padding.right),
                    gScreenToDeviceY(dc, padding.top), gScreenToDeviceY(dc, padding.bottom));
}

} // namespace

// ---- GGridColumn ----------------------------------------------------------------------------

GGridColumn::~GGridColumn()
{
    delete m_font;
}

void GGridColumn::setBorder(unsigned bits, COLORREF color) noexcept
{
    // Only the border bits are replaced, so alignment and other flags survive; bits outside
    // GOBJ_BORDER are dropped.
    flags((flags() & ~GOBJ_BORDER) | (bits & GOBJ_BORDER));
    m_border = color;
}

void GGridColumn::setFont(const GFont& font)
{
    assignFont(m_font, font);
}

void GGridColumn::useDefaultFont()
{
    dropFont(m_font);
}

int GGridColumn::fit(CDC* dc, CRect rect)
{
    CDCSave save(dc);
    // Only the column's own font is selected. Without one the text is measured in whatever font dc
    // already holds; the grid's font is not looked up here.
    if (m_font)
        m_font->select(dc);
    const int textWidth = gTextMeasure().extent(dc, m_text).cx;
    size(textWidth, 0);
    m_minWidth = textWidth;
    // The size keeps the full text width even when it exceeds the room; the result merely reports
    // it.
    return textWidth > rect.Width() ? GFIT_TOO_WIDE : GFIT_FITS;
}

int GGridColumn::draw(CDC*, CRect)
{
    return 0;
}

// ---- GGridCell ------------------------------------------------------------------------------

GGridCell::~GGridCell()
{
    delete m_contents;
    delete m_font;
}

GFont* GGridCell::font() const
{
    if (m_font)
        return m_font;
    // For fonts the column goes before the row, the reverse of the colour chains. Both return only
    // their own font, so null means unset and the search goes on.
    if (m_column && m_column->font())
        return m_column->font();
    if (m_row && m_row->font())
        return m_row->font();
    return m_grid ? m_grid->font() : nullptr;
}

COLORREF GGridCell::fgColor() const
{
    const int rowIndex = m_row ? m_row->index() : 0;
    const int columnIndex = m_column ? m_column->index() : 0;
    // The grid's own colour stands before the even and odd colours, so setting it hides them.
    // Indexes start at 0: the first row is even, the second odd.
    const COLORREF color = firstColor({m_foreground, m_row ? m_row->fgColor() : CLR_NONE,
                                       m_column ? m_column->fgColor() : CLR_NONE,
                                       m_grid ? m_grid->fgColor() : CLR_NONE,
                                       m_grid ? m_grid->rowParityForeground(rowIndex) : CLR_NONE,
                                       m_grid ? m_grid->columnParityForeground(columnIndex) : CLR_NONE,
                                       owner() ? owner()->fgColor() : CLR_NONE});
    // Text needs a real colour to be drawn, so the chain ends in the system's.
    return color != CLR_NONE ? color : gWindowTextColor();
}

COLORREF GGridCell::bgColor() const
{
    const int rowIndex = m_row ? m_row->index() : 0;
    const int columnIndex = m_column ? m_column->index() : 0;
    // There is no system colour at the end: a result of none makes draw skip the fill and leave
    // what is already painted visible.
    return firstColor({m_background, m_row ? m_row->bgColor() : CLR_NONE, m_column ? m_column->bgColor() : CLR_NONE,
                       m_grid ? m_grid->bgColor() : CLR_NONE,
                       m_grid ? m_grid->rowParityBackground(rowIndex) : CLR_NONE,
                       m_grid ? m_grid->columnParityBackground(columnIndex) : CLR_NONE,
                       owner() ? owner()->bgColor() : CLR_NONE});
}

COLORREF GGridCell::borderColor() const
{
    return firstColor({m_border, m_row ? m_row->borderColor() : CLR_NONE,
                       m_column ? m_column->borderColor() : CLR_NONE, m_grid ? m_grid->borderColor() : CLR_NONE,
                       owner() ? owner()->borderColor() : CLR_NONE});
}

int GGridCell::getHAlign(bool ownOnly) const
{
    const int own = int(flags() & GOBJ_HALIGN);
    // Zero means unset, so it falls through to the column and then the row. The grid's alignment
    // is not consulted, and 0 comes back when none of the three is set.
    if (own || ownOnly)
        return own;
    if (m_column && m_column->getHAlign())
        return m_column->getHAlign();
    return m_row ? m_row->getHAlign() : 0;
}

int GGridCell::getVAlign(bool ownOnly) const
{
    const int own = int(flags() & GOBJ_VALIGN);
    if (own || ownOnly)
        return own;
    if (m_column && m_column->getVAlign())
        return m_column->getVAlign();
    return m_row ? m_row->getVAlign() : 0;
}

void GGridCell::setText(UINT stringId)
{
    m_text = gLoadString(stringId);
}

void GGridCell::setTextFmt(UINT stringId, ...)
{
    // The converted string is held in a local so that the pointer from c_str() stays valid while
    // vformat runs. The caller's arguments must match the conversions in the resource text.
    const std::string format = gLoadString(stringId).toUtf8();
    va_list args;
    va_start(args, stringId);
    m_text = vell::VLString::vformat(format.c_str(), args);
    va_end(args);
}

void GGridCell::setContents(GObject* object)
{
    // Setting the same object again must return here, or the delete below would destroy the object
    // about to be stored.
    if (object == m_contents)
        return;
    delete m_contents;
    m_contents = object;
    // As owner, the cell answers the contents' requests for inherited font and colours, so those
    // follow the cell's own chains.
    if (m_contents)
        m_contents->owner(this);
}

void GGridCell::setBorder(unsigned bits, COLORREF color) noexcept
{
    flags((flags() & ~GOBJ_BORDER) | (bits & GOBJ_BORDER));
    m_border = color;
}

void GGridCell::setFont(const GFont& font)
{
    assignFont(m_font, font);
}

void GGridCell::useDefaultFont()
{
    dropFont(m_font);
}

bool GGridCell::mayShrink() const noexcept
{
    // Either flag is enough. Both fit and draw ask here, so text is wrapped when drawn exactly if
    // it was wrapped when measured.
    return shrink() || (m_column && m_column->shrink());
}

UINT GGridCell::alignmentFormat() const
{
    UINT format = 0;
    const int hAlign = getHAlign(false);
    if (hAlign == 2)
        format |= DT_CENTER;
    else if (hAlign == 3)
        format |= DT_RIGHT;
    // The vertical value 8 gets no format bit; draw centres such text by moving the rectangle.
    if (getVAlign(false) == 12)
        format |= DT_BOTTOM;
    return format;
}

int GGridCell::fit(CDC* dc, CRect rect)
{
    if (m_contents) {
        const int result = m_contents->fit(dc, rect);
        size(m_contents->size());
        // An object cannot be wrapped by the cell, so its fitted width is also its minimum. The
        // cell's padding is not added.
        m_minWidth = m_contents->width();
        return result;
    }
    CDCSave save(dc);
    if (GFont* cellFont = font())
        cellFont->select(dc);
    GTextMeasure& measure = gTextMeasure();
    const int lineHeight = measure.lineHeight(dc);
    const UINT format = DT_CALCRECT | DT_NOPREFIX | (mayShrink() ? DT_WORDBREAK : 0) | alignmentFormat();

    const GPadding pad = devicePadding(dc, m_padding);
    CRect textRect(rect);
    textRect.DeflateRect(pad.left, pad.top, pad.right, pad.bottom);
    // Empty text still takes one line's height, so a row of empty cells does not collapse.
    CSize text(0, lineHeight);
    if (!m_text.isEmpty()) {
        text = measure.wrappedBox(dc, m_text, textRect.Width(), format);
        text.cy = std::max(int(text.cy), lineHeight);
    }
    // With text of 50 by 16 and the default padding 4, 4, 1, 1 at a scale of one, the cell becomes
    // 58 by 18.
    const int cellWidth = text.cx + pad.left + pad.right;
    const int cellHeight = text.cy + pad.top + pad.bottom;

    if (mayShrink()) {
        // The narrowest the cell can be: its widest word. The padding is converted like the
        // text's, or at a high resolution the column would shrink below the word and its
        // unclipped text would run into the next cell.
        int widestWord = 0;
        for (const vell::VLString& word : gSplitWords(m_text))
            widestWord = std::max(widestWord, int(measure.extent(dc, word).cx));
        m_minWidth = widestWord + pad.left + pad.right;
    } else {
        // Text that may not wrap cannot get narrower than it was measured.
        m_minWidth = cellWidth;
    }
    // The width never falls below the minimum, even in a narrower room. With words 30 and 45 wide
    // and 4 units of padding on each side, the minimum is 53, so a room of 40 gives GFIT_TOO_WIDE.
    size(std::max(cellWidth, m_minWidth), cellHeight);
    return width() > rect.Width() ? GFIT_TOO_WIDE : GFIT_FITS;
}

int GGridCell::draw(CDC* dc, CRect rect)
{
    if (m_contents)
        return m_contents->draw(dc, rect);
    CDCSave save(dc);
    if (GFont* cellFont = font())
        cellFont->select(dc);
    const COLORREF background = bgColor();
    // The fill comes before the rectangle is deflated, so the background covers the padding too.
    if (dc && background != CLR_NONE)
        dc->FillSolidRect(&rect, background);
    if (dc) {
        // Transparent mode keeps the text from painting its own background over the fill.
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(fgColor());
    }
    const UINT format = DT_NOPREFIX | DT_NOCLIP | (mayShrink() ? DT_WORDBREAK : 0) | alignmentFormat();
    const GPadding pad = devicePadding(dc, m_padding);
    // This is the height from the last fit, padding included, so fit has to run before draw.
    const int fittedHeight = height();
    rect.DeflateRect(pad.left, pad.top, pad.right, pad.bottom);
    // The padding is added back because the fitted height contains it. In a rectangle 40 high with
    // padding 1 and 1 and a fitted height of 18, the shift is (38 + 2 - 18) / 2 = 11, so 16 units
    // of text get 12 above and 12 below.
    if (getVAlign(false) == 8)
        rect.top += (rect.Height() + pad.top + pad.bottom - fittedHeight) / 2;
    gTextMeasure().draw(dc, m_text, rect, format);
    return 0;
}

/* GBlockObject: a boxed page object (background, border of a width, padding) around contents
 * that a subclass fits and draws; tables and text boxes are built on it. Units are device units.
 * Window thread only. */
#ifndef TRELLIS_GBLOCKOBJECT_H
#define TRELLIS_GBLOCKOBJECT_H

#include "gobject.h"
#include "gpadding.h"

class GBlockObject : public GObject {
public:
    /* Alignments are stored as hAlign & 3 and vAlign & 0xC; the width percent starts at 0. */
    explicit GBlockObject(GObject* owner = nullptr, COLORREF background = CLR_NONE, COLORREF border = CLR_NONE,
                          int borderWidth = 0, const GPadding& padding = GPadding(2, 2, 2, 2), int hAlign = 2,
                          int vAlign = 8);

    /* Fits the contents inside border and padding; the box is at least the width percent of
     * rect wide. Returns -1 unless the box is narrower than rect, else the contents' result. */
    int fit(CDC* dc, CRect rect) override;
    /* Background, border, then the contents in the inner rectangle. */
    int draw(CDC* dc, CRect rect) override;

    /* Frames rect border-width times, one unit further in each time; nothing for colour none
     * or a width below 1. */
    virtual int drawBorder(CDC* dc, CRect rect);
    /* Fills rect unless the background is none. */
    virtual int drawBackground(CDC* dc, CRect rect);
    virtual int drawContents(CDC* dc, CRect rect) = 0;
    /* Fits the contents in the inner rectangle and stores their size as the object's size. */
    virtual int fitContents(CDC* dc, CRect rect) = 0;

    COLORREF getBackgroundColor() const noexcept { return m_background; }
    void setBackgroundColor(COLORREF color) noexcept { m_background = color; }
    COLORREF getBorderColor() const noexcept { return m_border; }
    int getBorderWidth() const noexcept { return m_borderWidth; }
    void setBorder(COLORREF color, int width) noexcept
    {
        m_border = color;
        m_borderWidth = width;
    }
    const GPadding& getPadding() const noexcept { return m_padding; }
    void setPadding(const GPadding& padding) noexcept { m_padding = padding; }
    void setPadding(int left, int right, int top, int bottom) noexcept { m_padding = GPadding(left, right, top, bottom); }
    void setWidthPercent(int percent) noexcept { m_widthPercent = percent; }
    int widthPercent() const noexcept { return m_widthPercent; }

protected:
    /* rect without border and padding. */
    CRect innerRect(const CRect& rect) const noexcept;

private:
    COLORREF m_background;
    COLORREF m_border;
    int m_borderWidth;
    GPadding m_padding;
    int m_widthPercent = 0;
};

#endif

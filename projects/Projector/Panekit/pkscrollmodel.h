/* The scrolling scheme of the framework's scrolling windows, without widgets: each axis maps
 * a contents extent onto a scroll bar, and the model turns the line, page, home and end steps
 * and thumb moves into how far the contents move. Windows scroll by moving their elements by
 * that amount, never by scrolling pixels.
 *
 * Units: a bar counts in units of `scale` pixels, scale = contents / 32768 + 1, so that its
 * range stays below 32768 units and its thumb position fits a 16-bit message field. Pixels
 * and units convert the same way on both axes. Moves are in pixels; a positive move shifts
 * the contents right or down (the view goes left or up).
 *
 * Threads: plain values, used on the window's thread. */
#ifndef PANEKIT_PKSCROLLMODEL_H
#define PANEKIT_PKSCROLLMODEL_H

#include <desktop/wintypes.h>

#include <Panekit/pkbasewnd.h>

class PKScrollAxis {
public:
    static constexpr int kUnitLimit = 32768;

    /* Maps contents of contentsPx onto a view of clientPx: maximum = contents / scale, page =
     * client / scale; the position is kept inside the new range. Returns the move that
     * keeping it inside caused. */
    int setExtents(int contentsPx, int clientPx) noexcept;
    /* No bar: everything 0; returns the move back to the start. */
    int reset() noexcept;
    /* Moves the position by distancePx (at least one unit when not 0), within the range. */
    int scrollBy(int distancePx) noexcept;
    /* Moves the position to targetPx, within the range. */
    int scrollTo(int targetPx) noexcept;
    /* Moves the position to a thumb position in units, within the range. */
    int thumbTo(int units) noexcept;

    int scale() const noexcept { return m_scale; }
    int maximum() const noexcept { return m_maximum; }
    int page() const noexcept { return m_page; }
    int position() const noexcept { return m_position; }
    /* The last position: the end of the contents at the end of the view. */
    int lastPosition() const noexcept { return m_maximum > m_page ? m_maximum - m_page : 0; }
    /* How far the contents are scrolled, in pixels. */
    int offset() const noexcept { return m_position * m_scale; }
    int contentsExtent() const noexcept { return m_contentsPx; }
    int clientExtent() const noexcept { return m_clientPx; }
    /* True while the contents are longer than the view. */
    bool needsBar() const noexcept { return m_maximum > m_page; }
    /* The bar's state in units. */
    PKScrollInfo info() const noexcept { return {0, m_maximum, m_page, m_position}; }

private:
    int moveTo(int units) noexcept;

    int m_contentsPx = 0;
    int m_clientPx = 0;
    int m_scale = 1;
    int m_maximum = 0;
    int m_page = 0;
    int m_position = 0;
};

/* Both axes of a scrolling window and its line step, with the steps of its scroll hooks. Each
 * step returns the move of the contents, (0, 0) when nothing moves. */
class PKScrollModel {
public:
    static constexpr int kHorizontalLine = 32;

    PKScrollAxis horizontal;
    PKScrollAxis vertical;
    /* The vertical line: the tallest row of the last layout. */
    int lineStep = 1;

    CPoint scrollBy(int dx, int dy) noexcept;
    CPoint scrollTo(const CPoint& target) noexcept;
    /* Where the view stands, in pixels. */
    CPoint offset() const noexcept { return CPoint(horizontal.offset(), vertical.offset()); }

    CPoint lineUp() noexcept { return scrollBy(0, -lineStep); }
    CPoint lineDown() noexcept { return scrollBy(0, lineStep); }
    CPoint lineLeft() noexcept { return scrollBy(-kHorizontalLine, 0); }
    CPoint lineRight() noexcept { return scrollBy(kHorizontalLine, 0); }
    /* The left and right edge; the vertical position stays. */
    CPoint home() noexcept;
    CPoint end() noexcept;
    /* A page leaves one line (vertically) or 32 pixels (horizontally) of the last in view. */
    CPoint pageUp() noexcept { return scrollBy(0, -verticalPage()); }
    CPoint pageDown() noexcept { return scrollBy(0, verticalPage()); }
    CPoint pageLeft() noexcept { return scrollBy(-horizontalPage(), 0); }
    CPoint pageRight() noexcept { return scrollBy(horizontalPage(), 0); }
    /* The top-left and the bottom-right corner of the contents. */
    CPoint pageHome() noexcept { return scrollTo(CPoint(0, 0)); }
    CPoint pageEnd() noexcept;
    /* A thumb moved to units on one bar (pk::SB_HORZ or SB_VERT). */
    CPoint thumb(int bar, int units) noexcept;

private:
    int verticalPage() const noexcept;
    int horizontalPage() const noexcept;
    int endOf(const PKScrollAxis& axis) const noexcept;
};

#endif

/* PKChildWnd, the base of every concrete framework window: creation at a position inside a
 * parent, or centred over a parent window. Threads: as PKBaseWnd (the owning thread; windows
 * are made on the UI thread). */
#ifndef PANEKIT_PKCHILDWND_H
#define PANEKIT_PKCHILDWND_H

#include <Panekit/pkbasewnd.h>

class PKChildWnd : public PKBaseWnd {
public:
    PKChildWnd();
    ~PKChildWnd() override;

    /* WS_CHILD | WS_VISIBLE, no extended style, the stored size; the scroll flags are not
     * looked at (scrolling windows make their bars when they first need them). */
    void getCreateStyle(DWORD& style, DWORD& exStyle, CSize& size) override;

    /* onPreCreate, getCreateStyle, then the window at (x, y) (in the parent's client
     * coordinates for a child style, on the screen otherwise) with the style's size, shown.
     * False when the window is not made. */
    bool createAt(int x, int y, PKParent parent);
    /* The same, centred over the parent's client area (see pk::centeredOver). False without
     * a parent. */
    bool createCenteredOver(PKParent parent);
};

namespace pk {

/* The top-left corner that centres a window of this size over an area, with integer division
 * truncating toward zero, so that a window larger than the area gets a negative offset and
 * stays centred. Any thread. */
constexpr CPoint centeredOver(const CRect& area, const CSize& size) noexcept
{
    return CPoint(area.left + (area.right - size.cx - area.left) / 2,
                  area.top + (area.bottom - size.cy - area.top) / 2);
}

} // namespace pk

#endif

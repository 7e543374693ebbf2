/* PKManagerWnd: a child window that owns framework child windows: it creates or places them,
 * lays them out in wrapping rows, scrolls them (window flags 0 and 1, PKScrollingWnd), and
 * closes and deletes them. With window flag 2 a close only hides it.
 * Threads: as PKBaseWnd (the owning thread). */
#ifndef PANEKIT_PKMANAGERWND_H
#define PANEKIT_PKMANAGERWND_H

#include <vector>

#include <Panekit/pkscrollingwnd.h>

class PKManagerWnd : public PKScrollingWnd {
public:
    PKManagerWnd();
    /* Closes and deletes every child still held. */
    ~PKManagerWnd() override;

    int getChildCount() const noexcept { return int(m_children.size()); }
    /* Null when index is outside 0 .. count - 1. */
    PKChildWnd* getChild(int index) const noexcept;
    /* Shows the window in its normal state and paints it at once; true. */
    bool display();

    /* Sends each child with a window WM_CLOSE, deletes it and forgets it, in list order. The
     * contents size and the scroll bars stay. */
    virtual void clear();
    /* For derived classes; nothing. */
    virtual void onRefresh();
    /* Places the children (their stored sizes) in wrapping rows at the current scroll
     * position and updates the contents size and the scroll bars. */
    virtual void onLayoutChildren();

    /* With flag 2: hides the window and nothing else. Otherwise clear(), then destroys the
     * window. */
    void onClose() override;
    /* Lays the children out again. */
    void onSize(UINT type, int cx, int cy) override;

protected:
    /* Takes a child (not null, not held yet) without creating its window; the manager owns
     * it from now on. */
    void addChildWnd(PKChildWnd* child);
    /* Takes a child and creates its window at (x, y) inside the manager; the contents grow to
     * hold it. No layout follows. */
    void createChildWnd(PKChildWnd* child, int x, int y);
    /* Moves a child's window to (x, y) with its stored size; the contents grow to hold it. */
    void placeChildWnd(PKChildWnd* child, int x, int y);
    /* Closes, deletes and forgets one child; nothing when it is not held. */
    void deleteChildWnd(PKChildWnd* child);
    void moveChildWindows(int dx, int dy);
    void moveContents(int dx, int dy) override { moveChildWindows(dx, dy); }

private:
    void growContents(int right, int bottom);
    /* Forgets a held child, closes its window and deletes it. */
    void closeAndDelete(PKChildWnd* child);

    std::vector<PKChildWnd*> m_children;
};

#endif

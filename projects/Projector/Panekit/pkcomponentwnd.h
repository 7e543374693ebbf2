/* PKComponentWnd: a child window that owns a list of windowless components, lays them out in
 * wrapping rows, paints them all through one off-screen buffer and passes mouse events to
 * them. Hidden and disabled components take no mouse input. Scrolling (window flags 0 and 1)
 * moves the components (PKScrollingWnd).
 * Threads: as PKBaseWnd (the owning thread); components are added and cleared there. */
#ifndef PANEKIT_PKCOMPONENTWND_H
#define PANEKIT_PKCOMPONENTWND_H

#include <memory>
#include <vector>

#include <Panekit/pkcomponent.h>
#include <Panekit/pkscrollingwnd.h>

class PKComponentWnd : public PKScrollingWnd {
public:
    /* bgColor 0xFFFFFFFF (CLR_NONE): no background fill. */
    explicit PKComponentWnd(DWORD bgColor = CLR_NONE);
    /* Closes and deletes every component. */
    ~PKComponentWnd() override;

    DWORD bgColor() const noexcept { return m_bgColor; }
    /* Sets the background colour; no repaint. */
    void bgColor(DWORD color) noexcept { m_bgColor = color; }

    /* Appends a component; the window owns it from now on (a null or already held component
     * is ignored). layout runs onLayoutComponents, redraw repaints the window. */
    void addComponent(PKComponent* component, bool layout, bool redraw);
    /* Closes the open components and deletes every component; no layout, no repaint. */
    void clearComponents();
    int getComponentCount() const noexcept { return int(m_components.size()); }
    /* Null when index is outside 0 .. count - 1. */
    PKComponent* getComponent(int index) const noexcept;
    /* The first component with the id; null when none. */
    PKComponent* getComponentByID(UINT id) const noexcept;
    /* The first component whose rectangle holds the point (right and bottom edges outside),
     * whatever its state; -1 when none. */
    int getComponentIndexAt(CPoint point) const noexcept;
    PKComponent* getComponentAt(CPoint point) const noexcept;

    /* Places the components in wrapping rows at the current scroll position and updates the
     * contents size and the scroll bars. */
    virtual void onLayoutComponents();
    /* Draws the visible components in list order. */
    virtual void drawComponents(XDC& dc);

    /* Closes the open components, then destroys the window; the components stay. */
    void onClose() override;
    /* Fills the background (unless none) and draws the components, through a buffer. */
    void onDraw(XDC& dc) override;
    /* Lays the components out again. */
    void onSize(UINT type, int cx, int cy) override;
    /* To the first visible, enabled component under the pointer at the last move. */
    void onLeftMouseButton(int action, CPoint point) override;
    void onRightMouseButton(int action, CPoint point) override;
    void onMiddleMouseButton(int action, CPoint point) override;
    /* Enter, move and leave for the components; hidden and disabled ones only leave. */
    void onMouseMove(UINT keyFlags, CPoint point) override;
    /* One line up or down per notch (120). */
    void onMouseWheel(UINT keyFlags, int delta, CPoint point) override;

protected:
    void moveComponents(int dx, int dy);
    void moveContents(int dx, int dy) override { moveComponents(dx, dy); }

private:
    /* The component that takes a button: the first one under the pointer that takes input. */
    PKComponent* buttonTarget() const noexcept;

    std::vector<std::unique_ptr<PKComponent>> m_components;
    DWORD m_bgColor;
};

#endif

/* Clickable elements: PKButton, a windowless component that turns a press and a release on it
 * into a WM_COMMAND with its id to its owner window and keeps the mouse-over and pressed flags
 * for drawing; PKButtonWnd, the same as a child window of its own that sends its command to
 * its parent window. Neither draws anything itself (the text and image buttons do).
 * Threads: the owning thread of the owner window. */
#ifndef PANEKIT_PKBUTTON_H
#define PANEKIT_PKBUTTON_H

#include <Panekit/pkchildwnd.h>
#include <Panekit/pkcomponent.h>

class PKButton : public PKComponent {
public:
    explicit PKButton(UINT id = 0, PKBaseWnd* owner = nullptr);
    PKButton(const PKButton& other) = default;
    PKButton& operator=(const PKButton& other) = default;
    ~PKButton() override;

    /* Action 0: clears pressed and repaints; when the button was pressed, is enabled and has
     * an owner, sends WM_COMMAND (wParam the id) to the owner at once. Actions 1 and 2 set
     * pressed. A click therefore counts only when the press happened on the button and the
     * pointer did not leave before the release. */
    void onLeftMouseButton(int action, CPoint point) override;
    void onMouseMove(UINT keyFlags, CPoint point) override;
    /* Sets mouse over and clears pressed. */
    void onMouseEnter() override;
    /* Clears mouse over and pressed. */
    void onMouseLeave() override;
};

class PKButtonWnd : public PKChildWnd {
public:
    explicit PKButtonWnd(UINT id);
    ~PKButtonWnd() override;

    UINT id() const { return m_id; }
    bool isEnabled() const { return !m_disabled; }
    bool isDisabled() const { return m_disabled; }
    bool isMouseOver() const { return m_mouseOver; }
    bool isPressed() const { return m_pressed; }
    bool isSelected() const { return m_selected; }

    /* Change the flag when it differs; after a change and with redraw, repaint the window.
     * These keep the window itself enabled (PKBaseWnd::enable(bool) switches the window). */
    using PKChildWnd::enable;
    void enable(bool enable, bool redraw);
    void disable(bool disable, bool redraw);
    void select(bool select, bool redraw);

    /* Action 0: clears pressed and repaints; when a press on the button came before, the
     * release lies on it and the button is enabled, sends WM_COMMAND (wParam the id) to the
     * parent framework window. Actions 1 and 2 (double click) set pressed. */
    void onLeftMouseButton(int action, CPoint point) override;
    /* Sets mouse over and asks to hear of the pointer leaving. */
    void onMouseMove(UINT keyFlags, CPoint point) override;
    /* Clears mouse over and pressed. */
    void onMouseLeave() override;

private:
    UINT m_id;
    bool m_disabled = false;
    bool m_mouseOver = false;
    bool m_pressed = false;
    bool m_selected = false;
};

#endif

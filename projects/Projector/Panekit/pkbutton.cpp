// Component and window buttons: the mouse sequence that makes a click, and their flags.
#include "pkbutton.h"

#include "pkbasewnd.h"

using namespace pk;

namespace {
constexpr UINT kLeaveHoverMs = 400;
}

// ---- PKButton ------------------------------------------------------------------------------

PKButton::PKButton(UINT id, PKBaseWnd* owner) : PKComponent(id, owner) {}

PKButton::~PKButton() = default;

void PKButton::onLeftMouseButton(int action, CPoint)
{
    assertOwningThread();
    const bool wasPressed = isPressed();
    if (action == 0) {
        clearFlags(kPressed);
        invalidate();
        // Last: the owner's command may delete this button.
        PKBaseWnd* owner = getOwner();
        if (wasPressed && !isDisabled() && owner)
            owner->sendMessage(WM_COMMAND, WPARAM(id()), 0);
    } else if (action == 1 || action == 2) {
        setFlags(kPressed);
        invalidate();
    }
}

void PKButton::onMouseMove(UINT, CPoint)
{
    if (!isMouseOver()) {
        setFlags(kMouseOver);
        invalidate();
    }
}

void PKButton::onMouseEnter()
{
    if (!isMouseOver()) {
        clearFlags(kPressed);
        setFlags(kMouseOver);
        invalidate();
    }
}

void PKButton::onMouseLeave()
{
    if (isMouseOver()) {
        clearFlags(kMouseOver | kPressed);
        invalidate();
    }
}

// ---- PKButtonWnd ---------------------------------------------------------------------------

PKButtonWnd::PKButtonWnd(UINT id) : m_id(id) {}

PKButtonWnd::~PKButtonWnd() = default;

void PKButtonWnd::enable(bool enable, bool redraw)
{
    disable(!enable, redraw);
}

void PKButtonWnd::disable(bool disable, bool redraw)
{
    assertOwningThread();
    if (m_disabled == disable)
        return;
    m_disabled = disable;
    if (redraw)
        invalidate();
}

void PKButtonWnd::select(bool select, bool redraw)
{
    assertOwningThread();
    if (m_selected == select)
        return;
    m_selected = select;
    if (redraw && hasWindow())
        invalidate();
}

void PKButtonWnd::onLeftMouseButton(int action, CPoint point)
{
    // The second press of a double click is a press too, so a double click gives a command
    // for each of its releases.
    if (action == 1 || action == 2) {
        m_pressed = true;
        invalidate();
        return;
    }
    if (action != 0)
        return;
    const bool wasPressed = m_pressed;
    m_pressed = false;
    invalidate();
    // A release counts only after a press on the button, and only on it: a press elsewhere
    // that ends here, or a press here dragged away, is no click.
    const bool onButton = !hasWindow() || clientRect().PtInRect(point);
    PKBaseWnd* parent = parentWindow();
    if (wasPressed && onButton && !m_disabled && parent)
        parent->sendMessage(WM_COMMAND, WPARAM(m_id), 0);
}

void PKButtonWnd::onMouseMove(UINT, CPoint)
{
    if (m_mouseOver)
        return;
    m_mouseOver = true;
    trackMouseEvents(TME_LEAVE, kLeaveHoverMs);
    invalidate();
}

void PKButtonWnd::onMouseLeave()
{
    if (!m_mouseOver)
        return;
    m_mouseOver = false;
    m_pressed = false;
    trackMouseEvents(TME_CANCEL | TME_LEAVE, kLeaveHoverMs);
    invalidate();
}

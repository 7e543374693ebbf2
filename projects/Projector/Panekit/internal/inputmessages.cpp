// Translation of Qt input events into the window messages of the framework.
#include "inputmessages.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace pk {
namespace {

// Turns one Qt event into a list of messages and sends nothing itself. inputMessages picks the
// translation by event type, and its static casts rely on that type matching the event's class. No
// state is kept between calls, so leave tracking comes in as an argument. An empty list means
// there is nothing to route, and WindowPeer::event then falls back on Qt's own handling.
CPoint clientPoint(const QPointF& position)
{
    return CPoint(position.toPoint());
}

/* The messages of one button: down, up and double click, or 0 for buttons without any. */
struct ButtonMessages {
    UINT down;
    UINT up;
    UINT doubleClick;
};

ButtonMessages buttonMessages(Qt::MouseButton button) noexcept
{
    switch (button) {
    case Qt::LeftButton: return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    case Qt::RightButton: return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
    case Qt::MiddleButton: return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
    default: return {0, 0, 0};
    }
}

std::vector<Message> mouseButton(const QMouseEvent& event)
{
    // button() is the one button that changed, while buttons() below is the set still held:
    // releasing the left button alone gives WM_LBUTTONUP without MK_LBUTTON.
    const ButtonMessages messages = buttonMessages(event.button());
    UINT message = 0;
    switch (event.type()) {
    case QEvent::MouseButtonPress: message = messages.down; break;
    case QEvent::MouseButtonRelease: message = messages.up; break;
    case QEvent::MouseButtonDblClick: message = messages.doubleClick; break;
    default: break;
    }
    if (message == 0)
        return {};
    return {mouseMessage(message, mouseKeyFlags(event.buttons(), event.modifiers()),
                         clientPoint(event.position()))};
}

// Key message first, then characters: Shift+A gives the key-down and then WM_CHAR 65, its release
// only the key-up. A key without a virtual code (vk 0) can still deliver its text.
std::vector<Message> key(const QKeyEvent& event)
{
    const bool down = event.type() == QEvent::KeyPress;
    const UINT vk = desktop::virtualKeyFromQtKey(event.key(),
                                                 event.modifiers().testFlag(Qt::KeypadModifier));
    const int repeat = event.count() > 0 ? event.count() : 1;
    int flags = 0;
    if (event.modifiers().testFlag(Qt::AltModifier))
        flags |= KF_ALTDOWN;
    // The flag says the key was already down, which holds for a release as much as for an
    // auto-repeat; only a first press goes without it.
    if (!down || event.isAutoRepeat())
        flags |= KF_REPEAT;
    if (!down)
        flags |= KF_UP;
    std::vector<Message> messages;
    if (vk != 0)
        messages.push_back(keyMessage(down, int(vk), repeat, flags));
    if (down) {
        // Delete has no character on the original platform; every other text character,
        // control characters included (Enter 13, Backspace 8, Escape 27), becomes WM_CHAR.
        for (const QChar c : event.text()) {
            // Each UTF-16 unit is sent by itself, so a character beyond U+FFFF arrives as two
            // WM_CHAR messages, high surrogate first.
            if (c.unicode() != 0x7F && c.unicode() != 0)
                messages.push_back(charMessage(c.unicode(), 1));
        }
    }
    return messages;
}

} // namespace

// The flags add up, so a left drag with Shift held gives MK_LBUTTON | MK_SHIFT; Alt and the side
// buttons leave no trace in the result.
UINT mouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) noexcept
{
    UINT flags = 0;
    if (buttons.testFlag(Qt::LeftButton))
        flags |= MK_LBUTTON;
    if (buttons.testFlag(Qt::RightButton))
        flags |= MK_RBUTTON;
    if (buttons.testFlag(Qt::MiddleButton))
        flags |= MK_MBUTTON;
    if (modifiers.testFlag(Qt::ShiftModifier))
        flags |= MK_SHIFT;
    if (modifiers.testFlag(Qt::ControlModifier))
        flags |= MK_CONTROL;
    return flags;
}

std::vector<Message> inputMessages(const QEvent& event, bool trackingLeave)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return mouseButton(static_cast<const QMouseEvent&>(event));
    case QEvent::MouseMove: {
        const auto& move = static_cast<const QMouseEvent&>(event);
        return {setCursorMessage(HTCLIENT, WM_MOUSEMOVE),
                mouseMessage(WM_MOUSEMOVE, mouseKeyFlags(move.buttons(), move.modifiers()),
                             clientPoint(move.position()))};
    }
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        // The message carries a signed 16-bit distance.
        const int delta = std::clamp(wheel.angleDelta().y(), -32768, 32767);
        if (delta == 0)
            return {};
        return {wheelMessage(mouseKeyFlags(wheel.buttons(), wheel.modifiers()), delta,
                             clientPoint(wheel.position()))};
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return key(static_cast<const QKeyEvent&>(event));
    case QEvent::Leave:
        // The flag is only read here; WindowPeer clears its own when it gets the message, so one
        // tracking request gives one leave report.
        if (trackingLeave)
            return {Message{WM_MOUSELEAVE, 0, 0}};
        return {};
    default:
        return {};
    }
}

} // namespace pk

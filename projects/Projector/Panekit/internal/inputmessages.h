/* The window messages that one Qt input event (mouse, wheel, keys, leave) becomes for a
 * framework window, so that the translation is tested without widgets. Any thread. */
#ifndef PANEKIT_INTERNAL_INPUTMESSAGES_H
#define PANEKIT_INTERNAL_INPUTMESSAGES_H

#include <vector>

#include <Qt>

#include <Panekit/pkmessages.h>

class QEvent;

namespace pk {

/* The key-state flags (MK_*) of a mouse message. */
UINT mouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) noexcept;

/* The messages for an event delivered to a window, in the order the hooks get them: a move
 * sets the cursor first, a key press with text gives WM_KEYDOWN and then one WM_CHAR per
 * character, a leave gives WM_MOUSELEAVE only while trackingLeave. Empty for every other
 * event (including horizontal wheel turns and other mouse buttons). Points are client
 * coordinates. */
std::vector<Message> inputMessages(const QEvent& event, bool trackingLeave);

} // namespace pk

#endif

/* What the posting code needs of the live-window registry: queueing an event to a window
 * while the registry's lock keeps the window from going. */
#ifndef DESKTOP_WINDOWREGISTRY_P_H
#define DESKTOP_WINDOWREGISTRY_P_H

#include <memory>

#include <QEvent>

#include "windowregistry.h"

namespace desktop::detail {

/* Queues event to the window's peer and returns true; returns false and deletes the event
 * (with whatever it carries) when the window is not registered. Any thread. */
bool postEventToWindow(WindowId id, std::unique_ptr<QEvent> event);

} // namespace desktop::detail

#endif

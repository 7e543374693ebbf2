// Posting application messages to registered windows as custom events, and handing them to
// the window's hooks.
#include "appmessage.h"

#include "windowregistry_p.h"

namespace desktop {

LRESULT AppMessageReceiver::onSentMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

AppMessageEvent::AppMessageEvent(WindowId window, UINT msg, WPARAM wParam, LPARAM lParam,
                                 std::shared_ptr<const void> data, Delivery delivery)
    : QEvent(eventType()), m_window(window), m_msg(msg), m_wParam(wParam), m_lParam(lParam),
      m_data(std::move(data)), m_delivery(delivery)
{
}

QEvent::Type AppMessageEvent::eventType()
{
    // Registered once for the process; thread-safe static initialisation.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool postAppMessage(WindowId window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!isAppMessage(msg))
        return false;
    return detail::postEventToWindow(
        window, std::make_unique<AppMessageEvent>(window, msg, wParam, lParam, nullptr));
}

bool postAppMessage(WindowId window, UINT msg, WPARAM wParam, std::shared_ptr<const void> data)
{
    if (!isAppMessage(msg))
        return false;
    const auto lParam = reinterpret_cast<LPARAM>(data.get());
    return detail::postEventToWindow(
        window, std::make_unique<AppMessageEvent>(window, msg, wParam, lParam, std::move(data)));
}

bool dispatchAppMessage(QEvent* event, AppMessageReceiver& receiver)
{
    if (!event || event->type() != AppMessageEvent::eventType())
        return false;
    auto* message = static_cast<AppMessageEvent*>(event);
    // A peer may outlive its registration for a moment (deleted later); what was posted to
    // the window before it went must not reach its hooks then. The lookup also checks, in
    // debug builds, that this is the window's thread.
    if (!windowPeer(message->window()))
        return true;
    if (message->delivery() == AppMessageEvent::Delivery::Sent)
        message->setResult(
            receiver.onSentMessage(message->message(), message->wParam(), message->lParam()));
    else
        receiver.onAppMessage(message->message(), message->wParam(), message->lParam());
    return true;
}

} // namespace desktop

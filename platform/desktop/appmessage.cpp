// Posting application messages to windows as custom events.
#include "appmessage.h"

#include <QCoreApplication>
#include <QObject>

namespace desktop {

AppMessageEvent::AppMessageEvent(UINT msg, WPARAM wParam, LPARAM lParam, std::shared_ptr<const void> data)
    : QEvent(eventType()), m_msg(msg), m_wParam(wParam), m_lParam(lParam), m_data(std::move(data))
{
}

QEvent::Type AppMessageEvent::eventType()
{
    // Registered once for the process; thread-safe static initialisation.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool postAppMessage(QObject* target, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!target || !isAppMessage(msg))
        return false;
    QCoreApplication::postEvent(target, new AppMessageEvent(msg, wParam, lParam, {}));
    return true;
}

bool postAppMessage(QObject* target, UINT msg, WPARAM wParam, std::shared_ptr<const void> data)
{
    if (!target || !isAppMessage(msg))
        return false;
    const LPARAM lParam = reinterpret_cast<LPARAM>(data.get());
    QCoreApplication::postEvent(target, new AppMessageEvent(msg, wParam, lParam, std::move(data)));
    return true;
}

bool dispatchAppMessage(QEvent* event, AppMessageReceiver& receiver)
{
    if (!event || event->type() != AppMessageEvent::eventType())
        return false;
    const auto* message = static_cast<const AppMessageEvent*>(event);
    receiver.onAppMessage(message->message(), message->wParam(), message->lParam());
    return true;
}

} // namespace desktop

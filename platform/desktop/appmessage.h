/* Application messages (0x8000-0xBFFF) from worker threads to window threads.
 * Posting: postAppMessage() queues a custom QEvent to a window; the window's event() hands it
 * to its AppMessageReceiver hook with dispatchAppMessage(). Posting is safe from any thread.
 * A message that points at data carries a counted reference, which lives until the hook has
 * returned, so lParam never points at a worker's stack. */
#ifndef DESKTOP_APPMESSAGE_H
#define DESKTOP_APPMESSAGE_H

#include <memory>

#include <QEvent>

#include <desktop/wintypes.h>

class QObject;

namespace desktop {

/* What a window implements to receive application messages. Called on the window's thread. */
class AppMessageReceiver {
public:
    virtual ~AppMessageReceiver() = default;
    virtual void onAppMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

/* The event that carries one posted application message. */
class AppMessageEvent : public QEvent {
public:
    AppMessageEvent(UINT msg, WPARAM wParam, LPARAM lParam, std::shared_ptr<const void> data);

    /* The registered event type of every application message. */
    static QEvent::Type eventType();

    UINT message() const noexcept { return m_msg; }
    WPARAM wParam() const noexcept { return m_wParam; }
    /* With data: the address of the data, valid while the event lives. */
    LPARAM lParam() const noexcept { return m_lParam; }
    const std::shared_ptr<const void>& data() const noexcept { return m_data; }

private:
    UINT m_msg;
    WPARAM m_wParam;
    LPARAM m_lParam;
    std::shared_ptr<const void> m_data;
};

/* Queues an application message to a window. False when the id is outside 0x8000-0xBFFF or
 * the target is null. Any thread. */
bool postAppMessage(QObject* target, UINT msg, WPARAM wParam, LPARAM lParam);

/* Queues a message whose lParam is the address of data; the event holds a counted reference
 * to the data until the receiver has handled (or the window has dropped) it. Any thread. */
bool postAppMessage(QObject* target, UINT msg, WPARAM wParam, std::shared_ptr<const void> data);

/* For a window's event(): hands an application message to the receiver and returns true;
 * returns false for every other event. Window thread. */
bool dispatchAppMessage(QEvent* event, AppMessageReceiver& receiver);

} // namespace desktop

#endif

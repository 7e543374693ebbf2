/* Application messages (0x8000-0xBFFF) from worker threads to window threads.
 * Posting: postAppMessage() queues a custom QEvent to a window named by its id in the live-window
 * registry (windowregistry.h); the window's peer hands it to its AppMessageReceiver hook with
 * dispatchAppMessage(). A post to a window that has gone returns false. A message that points at
 * data carries a counted reference, which lives until the hook has returned or the message is
 * dropped, so lParam never points at a worker's stack.
 * Threads: posting from any thread; dispatching on the window's thread. */
#ifndef DESKTOP_APPMESSAGE_H
#define DESKTOP_APPMESSAGE_H

#include <memory>

#include <QEvent>

#include <desktop/windowregistry.h>
#include <desktop/wintypes.h>

namespace desktop {

/* What a window implements to receive application messages. Called on the window's thread. */
class AppMessageReceiver {
public:
    virtual ~AppMessageReceiver() = default;
    /* A posted message. */
    virtual void onAppMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    /* A message that a worker sent synchronously (SyncHandover::sendAppMessage); the worker
     * gets the result. This is the window's own message map: posted messages never come here
     * and sent ones never reach onAppMessage. Default: not handled, 0. */
    virtual LRESULT onSentMessage(UINT msg, WPARAM wParam, LPARAM lParam);
};

/* The event that carries one application message to a window's peer. */
class AppMessageEvent : public QEvent {
public:
    enum class Delivery { Posted, Sent };

    AppMessageEvent(WindowId window, UINT msg, WPARAM wParam, LPARAM lParam,
                    std::shared_ptr<const void> data, Delivery delivery = Delivery::Posted);

    /* The registered event type of every application message. */
    static QEvent::Type eventType();

    WindowId window() const noexcept { return m_window; }
    UINT message() const noexcept { return m_msg; }
    WPARAM wParam() const noexcept { return m_wParam; }
    /* With data: the address of the data, valid while the event lives. */
    LPARAM lParam() const noexcept { return m_lParam; }
    const std::shared_ptr<const void>& data() const noexcept { return m_data; }
    Delivery delivery() const noexcept { return m_delivery; }
    /* A sent message's result, set by dispatchAppMessage(). */
    LRESULT result() const noexcept { return m_result; }
    void setResult(LRESULT result) noexcept { m_result = result; }

private:
    WindowId m_window;
    UINT m_msg;
    WPARAM m_wParam;
    LPARAM m_lParam;
    std::shared_ptr<const void> m_data;
    Delivery m_delivery;
    LRESULT m_result = 0;
};

/* Queues an application message to a window. False when the id is outside 0x8000-0xBFFF or
 * the window is not (or no longer) registered. Any thread. */
bool postAppMessage(WindowId window, UINT msg, WPARAM wParam, LPARAM lParam);

/* Queues a message whose lParam is the address of data; the event holds a counted reference
 * to the data until the receiver has handled it or the message is dropped (the window went
 * before handling it). On false the reference is released at once. Pass a copy or a shared
 * object, never the address of a worker's own variable. Any thread. */
bool postAppMessage(WindowId window, UINT msg, WPARAM wParam, std::shared_ptr<const void> data);

/* For a window peer's event(): hands an application message to the receiver and returns true
 * (a message for a window that has been unregistered meanwhile is dropped, also returning
 * true); returns false for every other event. The window's thread. */
bool dispatchAppMessage(QEvent* event, AppMessageReceiver& receiver);

} // namespace desktop

#endif

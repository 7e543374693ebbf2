/* The synchronous hand-over from a worker thread to a window thread: the worker queues a call
 * to the window thread and waits for its result in short steps, so that it can give up when it
 * is asked to stop, and the window thread cancels every waiting call when it shuts down. It
 * never blocks the window thread, unlike a blocking queued connection, so a window thread that
 * stops and joins a worker waiting here cannot deadlock. */
#ifndef DESKTOP_SYNCHANDOVER_H
#define DESKTOP_SYNCHANDOVER_H

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QObject>

#include <Basalt/vl_status.h>
#include <desktop/windowregistry.h>
#include <desktop/wintypes.h>

namespace desktop {

class SyncHandover : public QObject {
    Q_OBJECT
public:
    /* Lives on the thread that creates it (the window thread); calls run there. The object
     * lives until every worker that may call it has been joined. */
    explicit SyncHandover(QObject* parent = nullptr);
    /* Cancels every waiting call (as shutdown()). The window thread. */
    ~SyncHandover() override;

    SyncHandover(const SyncHandover&) = delete;
    SyncHandover& operator=(const SyncHandover&) = delete;

    /* Runs fn on the window thread and waits until it has returned; its result goes to *result
     * when result is not null. The wait is cut into steps of stepMs; between steps keepWaiting
     * (when given) is asked whether the worker may go on waiting.
     * Returns VL_STATUS_SUCCESS when fn ran; VL_STATUS_CLOSED when the hand-over was shut down
     * or keepWaiting said no before fn began (fn then never runs). A call that has begun is
     * always waited for: it runs on the window thread and ends. Called on the window thread,
     * fn runs at once. fn must not hold raw pointers to windows: it may run after a window has
     * gone; name windows by WindowId and look them up with windowPeer() inside fn. Any thread. */
    vl_status call(const std::function<LRESULT()>& fn, LRESULT* result = nullptr,
                   const std::function<bool()>& keepWaiting = {}, int stepMs = 100);

    /* Sends an application message synchronously to a window: on the window thread the
     * window's peer gets it as a sent AppMessageEvent, which dispatchAppMessage() hands to the
     * receiver's onSentMessage while the worker waits, so lParam may point at the worker's data
     * for the duration of the call. Its result goes to *result when result is not null.
     * VL_STATUS_INVALID_HANDLE when the window is not registered when the call runs (nothing
     * is delivered); otherwise the results of call(). Any thread. */
    vl_status sendAppMessage(WindowId window, UINT msg, WPARAM wParam, LPARAM lParam,
                             LRESULT* result = nullptr,
                             const std::function<bool()>& keepWaiting = {}, int stepMs = 100);

    /* Refuses further calls and wakes every worker whose call has not begun; those calls
     * return VL_STATUS_CLOSED and never run. Window thread. */
    void shutdown();
    /* Any thread. */
    bool isShutDown() const;

private:
    struct Call;
    void runQueued(const std::shared_ptr<Call>& call);
    void forget(const std::shared_ptr<Call>& call);

    mutable std::mutex m_mutex;
    bool m_shutDown = false;
    std::vector<std::shared_ptr<Call>> m_pending;
};

} // namespace desktop

#endif

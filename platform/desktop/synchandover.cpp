// Queued calls to the window thread that a worker waits for in short, cancellable steps.
#include "synchandover.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include <QCoreApplication>
#include <QThread>

#include "appmessage.h"
#include "threadcheck.h"

namespace desktop {

struct SyncHandover::Call {
    enum class State { Pending, Running, Done, Cancelled };

    std::function<LRESULT()> fn;
    std::mutex mutex;
    std::condition_variable cv;
    State state = State::Pending;
    LRESULT result = 0;
};

SyncHandover::SyncHandover(QObject* parent) : QObject(parent) {}

SyncHandover::~SyncHandover()
{
    shutdown();
}

vl_status SyncHandover::call(const std::function<LRESULT()>& fn, LRESULT* result,
                             const std::function<bool()>& keepWaiting, int stepMs)
{
    if (!fn)
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
    if (QThread::currentThread() == thread()) {
        if (isShutDown())
            return vl_status_setLastError(VL_STATUS_CLOSED);
        const LRESULT value = fn();
        if (result)
            *result = value;
        return vl_status_setLastError(VL_STATUS_SUCCESS);
    }

    auto pending = std::make_shared<Call>();
    pending->fn = fn;
    {
        std::lock_guard lock(m_mutex);
        if (m_shutDown)
            return vl_status_setLastError(VL_STATUS_CLOSED);
        m_pending.push_back(pending);
    }
    // A queued functor is dropped unrun when this object dies first; shutdown() in the
    // destructor has then already cancelled the call, so the worker does not wait forever.
    QMetaObject::invokeMethod(this, [this, pending] { runQueued(pending); }, Qt::QueuedConnection);

    const auto step = std::chrono::milliseconds(std::max(1, stepMs));
    std::unique_lock lock(pending->mutex);
    for (;;) {
        pending->cv.wait_for(lock, step, [&] {
            return pending->state == Call::State::Done || pending->state == Call::State::Cancelled;
        });
        if (pending->state == Call::State::Done) {
            if (result)
                *result = pending->result;
            return vl_status_setLastError(VL_STATUS_SUCCESS);
        }
        if (pending->state == Call::State::Cancelled)
            return vl_status_setLastError(VL_STATUS_CLOSED);
        if (pending->state == Call::State::Pending && keepWaiting && !keepWaiting()) {
            pending->state = Call::State::Cancelled;
            lock.unlock();
            forget(pending);
            return vl_status_setLastError(VL_STATUS_CLOSED);
        }
    }
}

vl_status SyncHandover::sendAppMessage(WindowId window, UINT msg, WPARAM wParam, LPARAM lParam,
                                       LRESULT* result, const std::function<bool()>& keepWaiting,
                                       int stepMs)
{
    if (window == WindowId::none || !isAppMessage(msg))
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
    bool delivered = false;
    const vl_status status = call(
        [&] {
            // Looked up on the window thread: the window may have gone since the worker
            // queued the call.
            QObject* peer = windowPeer(window);
            if (!peer)
                return LRESULT(0);
            AppMessageEvent event(window, msg, wParam, lParam, nullptr,
                                  AppMessageEvent::Delivery::Sent);
            QCoreApplication::sendEvent(peer, &event);
            delivered = true;
            return event.result();
        },
        result, keepWaiting, stepMs);
    if (status == VL_STATUS_SUCCESS && !delivered)
        return vl_status_setLastError(VL_STATUS_INVALID_HANDLE);
    return status;
}

void SyncHandover::runQueued(const std::shared_ptr<Call>& pending)
{
    {
        std::lock_guard lock(pending->mutex);
        if (pending->state != Call::State::Pending)
            return; // the worker gave up or the hand-over shut down
        pending->state = Call::State::Running;
    }
    forget(pending);
    const LRESULT value = pending->fn();
    {
        std::lock_guard lock(pending->mutex);
        pending->result = value;
        pending->state = Call::State::Done;
    }
    pending->cv.notify_all();
}

void SyncHandover::forget(const std::shared_ptr<Call>& pending)
{
    std::lock_guard lock(m_mutex);
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), pending), m_pending.end());
}

void SyncHandover::shutdown()
{
    DESKTOP_ASSERT_OBJECT_THREAD(this);
    std::vector<std::shared_ptr<Call>> cancelled;
    {
        std::lock_guard lock(m_mutex);
        m_shutDown = true;
        cancelled.swap(m_pending);
    }
    for (const auto& pending : cancelled) {
        {
            std::lock_guard lock(pending->mutex);
            if (pending->state == Call::State::Pending)
                pending->state = Call::State::Cancelled;
        }
        pending->cv.notify_all();
    }
}

bool SyncHandover::isShutDown() const
{
    std::lock_guard lock(m_mutex);
    return m_shutDown;
}

} // namespace desktop

/* A blocking queue handed between threads: producers add, consumers get with a time limit, and
 * close() wakes every waiting getter with VLQueueException. A capacity bounds the queue, so a
 * slow consumer (a subscriber that stopped reading) cannot make its producer grow without end.
 * Every operation may be called from any thread.
 *
 * The queue holds values; to hand over owned objects use std::unique_ptr<T> (or a counted
 * pointer). A queue of raw owning pointers must be emptied with drain() before it dies. */
#ifndef VELLRT_VLQUEUE_H
#define VELLRT_VLQUEUE_H

#include <Basalt/vl_status.h>
#include <vellrt/vlexception.h>
#include <vellrt/vlobject.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace vell {

template <typename T>
class VLQueue {
public:
    // capacity 0: unbounded.
    explicit VLQueue(size_t capacity = 0) : m_capacity(capacity) {}
    VLQueue(const VLQueue&) = delete;
    VLQueue& operator=(const VLQueue&) = delete;

    // Appends an item. Returns VL_STATUS_CLOSED after close() and VL_STATUS_BUSY when the
    // queue is full; the item is then not taken (a moved-in item is destroyed by the caller's
    // argument). Also stored as the thread's last status.
    vl_status add(T item)
    {
        {
            std::lock_guard guard(m_mutex);
            if (m_closed)
                return vl_status_setLastError(VL_STATUS_CLOSED);
            if (m_capacity != 0 && m_items.size() >= m_capacity)
                return vl_status_setLastError(VL_STATUS_BUSY);
            m_items.push_back(std::move(item));
        }
        m_changed.notify_one();
        return vl_status_setLastError(VL_STATUS_SUCCESS);
    }

    // Takes the oldest item, waiting at most timeoutMs (kWaitForever: no limit). Returns
    // false when the time ran out; throws VLQueueException when the queue is or becomes closed.
    bool get(T& item, int32_t timeoutMs = kWaitForever)
    {
        vl_status status = take(item, timeoutMs);
        if (status == VL_STATUS_CLOSED)
            VL_THROW(VLQueueException, "queue closed");
        return status == VL_STATUS_SUCCESS;
    }

    // As get, without exceptions: VL_STATUS_SUCCESS, VL_STATUS_TIMEOUT or VL_STATUS_CLOSED.
    vl_status take(T& item, int32_t timeoutMs = kWaitForever)
    {
        std::unique_lock guard(m_mutex);
        auto ready = [this] { return m_closed || !m_items.empty(); };
        if (timeoutMs < 0)
            m_changed.wait(guard, ready);
        else if (!m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready))
            return vl_status_setLastError(VL_STATUS_TIMEOUT);
        if (m_closed)
            return vl_status_setLastError(VL_STATUS_CLOSED);
        item = std::move(m_items.front());
        m_items.pop_front();
        return vl_status_setLastError(VL_STATUS_SUCCESS);
    }

    // Refuses every later add and wakes every getter, now and later, with the closed outcome.
    // Items still queued stay until drain() or the queue's destruction.
    void close()
    {
        {
            std::lock_guard guard(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
    }

    // Takes every queued item out, oldest first, whether the queue is closed or not.
    std::vector<T> drain()
    {
        std::lock_guard guard(m_mutex);
        std::vector<T> items;
        items.reserve(m_items.size());
        for (auto& item : m_items)
            items.push_back(std::move(item));
        m_items.clear();
        return items;
    }

    bool isClosed() const
    {
        std::lock_guard guard(m_mutex);
        return m_closed;
    }
    size_t size() const
    {
        std::lock_guard guard(m_mutex);
        return m_items.size();
    }
    bool isEmpty() const { return size() == 0; }
    size_t capacity() const { return m_capacity; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<T> m_items;
    size_t m_capacity;
    bool m_closed = false;
};

} // namespace vell

#endif

// The owner's (window) thread of the leader in the tests and the benchmark: a plain queue
// of tasks that the test's own thread drains.
#ifndef LEADERSYNC_TESTS_OWNERQUEUE_H
#define LEADERSYNC_TESTS_OWNERQUEUE_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace leadertest {

// Tasks queue here and run when the owner drains the queue.
class OwnerQueue {
public:
    bool post(std::function<void()> task)
    {
        std::lock_guard guard(m_mutex);
        if (m_gone)
            return false;
        m_tasks.push_back(std::move(task));
        return true;
    }
    // Runs what is queued now; the number of tasks run.
    size_t runPending()
    {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard guard(m_mutex);
            tasks.swap(m_tasks);
        }
        for (auto& task : tasks)
            task();
        return tasks.size();
    }
    // Runs tasks as they come until done() or timeoutMs passed.
    bool runUntil(const std::function<bool()>& done, int32_t timeoutMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            runPending();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    size_t pending() const
    {
        std::lock_guard guard(m_mutex);
        return m_tasks.size();
    }
    // The window has gone: posts fail from now on.
    void setGone()
    {
        std::lock_guard guard(m_mutex);
        m_gone = true;
        m_tasks.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
    bool m_gone = false;
};

} // namespace leadertest

#endif

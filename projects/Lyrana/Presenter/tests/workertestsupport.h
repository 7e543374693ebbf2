/* The application fake of the worker tests: records, from any thread, what the display threads
 * and the advert listener tell the application, and lets the test wait for it. */
#ifndef PRESENTER_TESTS_WORKERTESTSUPPORT_H
#define PRESENTER_TESTS_WORKERTESTSUPPORT_H

#include "presentertestsupport.h"

#include <TesselBase/connection.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace presentertest {

inline constexpr std::chrono::seconds kWorkerWait{20};

// Polls condition until it holds or the generous limit ran out.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWorkerWait)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class WorkerPresenter : public FakePresenter {
public:
    void notifyDisplayList(presenter::DisplayNotification what) override
    {
        std::lock_guard guard(m_mutex);
        m_notes.push_back(what);
        m_changed.notify_all();
    }
    void onDisplayConnected(presenter::RemoteDisplay&) override
    {
        std::lock_guard guard(m_mutex);
        ++m_connectedCalls;
    }
    void addLeader(const Connection& connection) override { record(std::string("+").append(connection.hostname().toUtf8())); }
    void removeLeader(const Connection& connection) override { record(std::string("-").append(connection.hostname().toUtf8())); }

    std::vector<int> notes() const
    {
        std::lock_guard guard(m_mutex);
        return m_notes;
    }
    std::vector<std::string> leaders() const
    {
        std::lock_guard guard(m_mutex);
        return m_leaders;
    }
    int onDisplayConnectedCalls() const
    {
        std::lock_guard guard(m_mutex);
        return m_connectedCalls;
    }
    // Waits until at least count notifications came.
    bool waitForNotes(size_t count)
    {
        std::unique_lock guard(m_mutex);
        return m_changed.wait_for(guard, kWorkerWait, [&] { return m_notes.size() >= count; });
    }

private:
    void record(std::string what)
    {
        std::lock_guard guard(m_mutex);
        m_leaders.push_back(std::move(what));
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_notes;
    std::vector<std::string> m_leaders;
    int m_connectedCalls = 0;
};

} // namespace presentertest

#endif

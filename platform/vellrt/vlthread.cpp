// The worker thread object: start, cooperative stop, join without time limit at destruction.
#include "vlthread.h"

#include <chrono>
#include <system_error>

namespace vell {

VLThread::VLThread() = default;

VLThread::VLThread(const VLThread& other) : VLLockableObject(other) {}

VLThread& VLThread::operator=(const VLThread& other)
{
    VLLockableObject::operator=(other);
    return *this;
}

VLThread::~VLThread()
{
    stop(false);
    std::lock_guard join(m_joinMutex);
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach(); // deleted by its own run(): nobody is left to join it
    else
        m_thread.join();
}

int32_t VLThread::run() { return 0; }

vl_status VLThread::start()
{
    std::lock_guard join(m_joinMutex);
    {
        std::lock_guard state(m_stateMutex);
        if (m_running)
            return vl_status_setLastError(VL_STATUS_ALREADY_STARTED);
    }
    if (m_thread.joinable())
        m_thread.join(); // an earlier run has ended; collect it before starting anew
    {
        std::lock_guard state(m_stateMutex);
        m_running = true;
        m_stopRequested = false;
    }
    m_runnable = true;
    m_exitCode = 0;
    try
    {
        m_thread = std::thread(&VLThread::trampoline, this);
    }
    catch (const std::system_error& error)
    {
        std::lock_guard state(m_stateMutex);
        m_running = false;
        m_runnable = false;
        return vl_status_setLastError(static_cast<vl_status>(error.code().value()));
    }
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

void VLThread::trampoline()
{
    {
        std::lock_guard state(m_stateMutex);
        m_threadId = std::this_thread::get_id();
    }
    int32_t result = -1;
    try
    {
        result = run();
    }
    catch (...)
    {
        // An exception must not end the process from a worker; the exit code tells of it.
        result = -1;
    }
    m_exitCode = result;
    std::lock_guard state(m_stateMutex);
    m_running = false;
    m_stateChanged.notify_all();
}

vl_status VLThread::stop(bool wait)
{
    m_runnable = false;
    {
        std::lock_guard state(m_stateMutex);
        m_stopRequested = true;
        m_stateChanged.notify_all();
    }
    if (!wait)
        return vl_status_setLastError(VL_STATUS_SUCCESS);
    vl_status status = waitUntilStopped(kWaitForever);
    return status == VL_STATUS_WOULD_DEADLOCK ? vl_status_setLastError(VL_STATUS_SUCCESS) : status;
}

bool VLThread::stopped() const
{
    std::lock_guard state(m_stateMutex);
    return !m_running;
}

vl_status VLThread::waitUntilStopped(int32_t timeoutMs)
{
    {
        std::unique_lock state(m_stateMutex);
        if (m_running && m_threadId == std::this_thread::get_id())
            return vl_status_setLastError(VL_STATUS_WOULD_DEADLOCK);
        if (timeoutMs < 0)
            m_stateChanged.wait(state, [this] { return !m_running; });
        else if (!m_stateChanged.wait_for(state, std::chrono::milliseconds(timeoutMs),
                                          [this] { return !m_running; }))
            return vl_status_setLastError(VL_STATUS_TIMEOUT);
    }
    joinIfEnded();
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

void VLThread::joinIfEnded()
{
    std::lock_guard join(m_joinMutex);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool VLThread::sleepUnlessStopped(int32_t timeoutMs)
{
    std::unique_lock state(m_stateMutex);
    m_stateChanged.wait_for(state, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                            [this] { return m_stopRequested; });
    return runnable();
}

void VLThread::sleep(int32_t ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace vell

// The worker thread object on the base layer's threads: start, cooperative stop, and a join
// without time limit before the object dies.
#include "vlthread.h"

#include <vellrt/vlexception.h>

#include <Basalt/vl_thread.h>

#include <chrono>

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
    // The derived part is already destroyed here; a run() still executing may be using it.
    VL_ASSERT_THREAD(stopped(), "a stopped VLThread (stop(true) in the subclass's destructor)");
    stop(false);
    bool ownThread = waitUntilStopped(kWaitForever) == VL_STATUS_WOULD_DEADLOCK;
    std::lock_guard start(m_startMutex);
    // Destroying the record joins the system thread. An object deleted by its own run() cannot
    // join itself; its record is then left to the process's end.
    if (m_handle && !ownThread)
        vl_thread_destroy(m_handle);
}

int32_t VLThread::run() { return 0; }

int32_t VLThread::entry(void* self) { return static_cast<VLThread*>(self)->trampoline(); }

vl_status VLThread::start()
{
    std::lock_guard start(m_startMutex);
    {
        std::lock_guard state(m_stateMutex);
        if (m_running)
            return vl_status_setLastError(VL_STATUS_ALREADY_STARTED);
        m_running = true;
        m_stopRequested = false;
    }
    m_runnable = true;
    m_exitCode = 0;
    if (!m_handle)
        m_handle = vl_thread_create_ex(&VLThread::entry, this, VL_THREAD_CREATE_STOPPED, 0);
    // An earlier run may still be between the end of run() and the end of its system thread;
    // wait for that (starting again then joins it), or the base layer would refuse the start.
    if (m_handle)
        vl_thread_waitUntilStopped(m_handle);
    vl_status status = m_handle ? vl_thread_start(m_handle) : vl_status_getLastError();
    if (status != VL_STATUS_SUCCESS)
    {
        std::lock_guard state(m_stateMutex);
        m_running = false;
        m_runnable = false;
        return vl_status_setLastError(status ? status : VL_STATUS_OPERATION_FAILED);
    }
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

int32_t VLThread::trampoline()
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
    return result; // nothing of the object is touched after the lock is released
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
    std::unique_lock state(m_stateMutex);
    if (m_running && m_threadId == std::this_thread::get_id())
        return vl_status_setLastError(VL_STATUS_WOULD_DEADLOCK);
    if (timeoutMs < 0)
        m_stateChanged.wait(state, [this] { return !m_running; });
    else if (!m_stateChanged.wait_for(state, std::chrono::milliseconds(timeoutMs),
                                      [this] { return !m_running; }))
        return vl_status_setLastError(VL_STATUS_TIMEOUT);
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

bool VLThread::isCurrentThread() const
{
    std::lock_guard state(m_stateMutex);
    return m_running && m_threadId == std::this_thread::get_id();
}

bool VLThread::sleepUnlessStopped(int32_t timeoutMs)
{
    VL_ASSERT_THREAD(isCurrentThread(), "the VLThread's own thread");
    std::unique_lock state(m_stateMutex);
    m_stateChanged.wait_for(state, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                            [this] { return m_stopRequested; });
    return runnable();
}

void VLThread::sleep(int32_t ms)
{
    if (ms > 0)
        vl_thread_sleep(ms);
}

} // namespace vell

/* The worker thread object of the suite: a lockable object whose run() loop executes on its
 * own system thread and tests runnable() on every pass so that stop() takes effect quickly.
 *
 * Threads: the object is controlled from any thread (start, stop, the state queries); run() and
 * sleepUnlessStopped() belong to the object's own system thread; the object is destroyed by a
 * thread other than its own.
 *
 * Lifetime rule: an object is never destroyed under its running thread. A subclass stops the
 * thread in its own destructor with stop(true), before its members are destroyed: by the time
 * the base destructor runs, the derived part is already gone while run() may still use it.
 * Debug builds end the process when the base destructor finds the thread still running; release
 * builds still stop and join it there, which is only safe for a run() that touches nothing of
 * the subclass. */
#ifndef VELLRT_VLTHREAD_H
#define VELLRT_VLTHREAD_H

#include <vellrt/vllockableobject.h>
#include <vellrt/vlthreadowner.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vell {

class VLThread : public VLLockableObject {
public:
    VLThread();
    // A copy is a new, unstarted thread object; nothing of the running thread is copied.
    VLThread(const VLThread& other);
    VLThread& operator=(const VLThread& other);
    ~VLThread() override;

    // Asks the thread to end: runnable() turns false and sleepUnlessStopped() wakes. With wait
    // true the call also joins the thread (unless called from the thread itself). Any thread.
    // Subclasses that block on a socket or queue override it to wake that wait, then call this.
    virtual vl_status stop(bool wait = false);
    // The thread's work; its result becomes exitCode(). Runs on the new thread.
    virtual int32_t run();

    // Starts run() on a new system thread. VL_STATUS_ALREADY_STARTED while one still runs;
    // a thread that has ended may be started again. Any thread.
    vl_status start();
    // False once stop() was called; every run loop tests it on each pass. Any thread.
    bool runnable() const { return m_runnable.load(); }
    // True when run() is not executing: before start() and after run() returned. Any thread.
    bool stopped() const;
    // True from a successful start() until run() has returned.
    bool running() const { return !stopped(); }
    // Waits until run() has returned: from then on the system thread touches nothing of this
    // object, and the destructor (or the next start) joins it. timeoutMs kWaitForever waits as
    // long as it takes. VL_STATUS_TIMEOUT when the time ran out,
    // VL_STATUS_WOULD_DEADLOCK when called from the thread itself. Any thread.
    vl_status waitUntilStopped(int32_t timeoutMs = kWaitForever);
    int32_t exitCode() const { return m_exitCode.load(); }

    // True when called on the system thread that runs run(). Any thread.
    bool isCurrentThread() const;

    // Sleeps up to timeoutMs but wakes at once when stop() is called; returns runnable().
    // Meant for run loops that wait in steps. The object's own thread.
    bool sleepUnlessStopped(int32_t timeoutMs);
    // Suspends the calling thread for the given time. Any thread.
    static void sleep(int32_t ms);

private:
    static int32_t entry(void* self);
    int32_t trampoline();

    std::atomic<bool> m_runnable{false};
    std::atomic<int32_t> m_exitCode{0};
    mutable std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    bool m_running = false;       // guarded by m_stateMutex
    bool m_stopRequested = false; // guarded by m_stateMutex; wakes sleepUnlessStopped
    std::thread::id m_threadId;   // guarded by m_stateMutex; the system thread of the latest run
    void* m_handle = nullptr;     // the base layer's thread record; guarded by m_startMutex
    std::mutex m_startMutex;
};

} // namespace vell

#endif

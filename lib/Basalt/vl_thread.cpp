// Threads: a record runs its function on a new pthread per start and keeps the run's state
// under its own lock, so a second start while one is starting or running is refused, and a
// join or destroy always waits for the run that is actually in progress. Every pthread is
// reaped (joined) before a new start or the record's release, so a record is never freed
// under a running thread.
#include "vl_thread.h"

#include "internal/priority_p.h"
#include "internal/record_p.h"
#include "internal/thread_id_p.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

using namespace basalt;

namespace {

struct ThreadRecord {
    uint32_t header = 0;
    uint32_t flags = 0;
    int32_t extra = 0;
    vl_thread_func function = nullptr;
    void* argument = nullptr;
    pthread_mutex_t lock;       // guards every field below
    pthread_cond_t changed;     // a run began or ended
    // Flags and id are also read without the lock by the queries (a snapshot).
    std::atomic<uint32_t> threadId{0};
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    int32_t exitCode = 0;
    bool active = false;        // from a successful start until the function has returned
    bool needsReap = false;     // a pthread of an earlier start that is not joined yet
    pthread_t system{};
};

class RecordLock {
public:
    explicit RecordLock(ThreadRecord* t) : m_thread(t) { pthread_mutex_lock(&t->lock); }
    ~RecordLock() { pthread_mutex_unlock(&m_thread->lock); }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    ThreadRecord* m_thread;
};

ThreadRecord* threadOf(vl_thread_t handle)
{
    return recordOf<ThreadRecord>(handle, VL_HANDLE_KIND_THREAD);
}

void* trampoline(void* argument)
{
    auto* t = static_cast<ThreadRecord*>(argument);
    {
        RecordLock lock(t);
        t->threadId.store(currentThreadId());
        t->stopped.store(false);
        t->started.store(true);
        pthread_cond_broadcast(&t->changed);
    }
    const int32_t result = t->function(t->argument);
    {
        RecordLock lock(t);
        t->exitCode = result;
        t->stopped.store(true);
        t->active = false;
        pthread_cond_broadcast(&t->changed);
    }
    // Nothing of the record is touched after this point; the joiner may release it.
    return nullptr;
}

// Waits (record lock held) until no run is in progress, then joins its pthread.
void finishRun(ThreadRecord* t)
{
    while (t->active)
        pthread_cond_wait(&t->changed, &t->lock);
    if (t->needsReap) {
        pthread_join(t->system, nullptr);
        t->needsReap = false;
    }
}

// Entry check of the queries: a null output is refused before the handle is looked at.
vl_status checkQuery(vl_thread_t thread, const void* output, ThreadRecord*& t)
{
    if (!output)
        return VL_STATUS_INVALID_POINTER;
    t = threadOf(thread);
    return t ? VL_STATUS_SUCCESS : VL_STATUS_INVALID_HANDLE;
}

// Runs a priority call on the kernel id of the run in progress, under the record lock: the
// id of an ended run may already name another thread, so that gives ESRCH instead.
template <typename Call>
vl_status withLiveRun(ThreadRecord* t, Call call)
{
    RecordLock lock(t);
    if (!t->active)
        return vl_status_getSystemErrorStatusForCode(ESRCH);
    return call(static_cast<id_t>(t->threadId.load()));
}

bool calledFromOwnRun(ThreadRecord* t)
{
    RecordLock lock(t);
    return t->active && t->threadId.load() == currentThreadId();
}

// A forked child keeps only the forking thread, under a new id.
void forgetThreadIdInChild()
{
    cachedThreadId() = 0;
}

[[maybe_unused]] const int g_atforkRegistered = pthread_atfork(nullptr, nullptr, forgetThreadIdInChild);

} // namespace

extern "C" {

vl_thread_t vl_thread_create(vl_thread_func function, void* argument)
{
    return vl_thread_create_ex(function, argument, 0, 0);
}

vl_thread_t vl_thread_create_ex(vl_thread_func function, void* argument, int32_t flags, int32_t extra)
{
    if (!function) {
        report(VL_STATUS_INVALID_ARGUMENT);
        return nullptr;
    }
    auto* t = newRecord<ThreadRecord>(VL_HANDLE_KIND_THREAD);
    if (!t) {
        report(VL_STATUS_OUT_OF_MEMORY);
        return nullptr;
    }
    t->flags = static_cast<uint32_t>(flags);
    t->extra = extra;
    t->function = function;
    t->argument = argument;
    int rc = pthread_mutex_init(&t->lock, nullptr);
    if (rc == 0) {
        rc = pthread_cond_init(&t->changed, nullptr);
        if (rc != 0)
            pthread_mutex_destroy(&t->lock);
    }
    if (rc != 0) {
        releaseRecord(t);
        report(vl_status_getSystemErrorStatusForCode(rc));
        return nullptr;
    }
    if (!(flags & VL_THREAD_CREATE_STOPPED) && vl_thread_start(t) != VL_STATUS_SUCCESS) {
        vl_thread_destroy(t);
        return nullptr;
    }
    return t;
}

vl_status vl_thread_start(vl_thread_t thread)
{
    auto* t = threadOf(thread);
    if (!t)
        return report(VL_STATUS_INVALID_HANDLE);
    RecordLock lock(t);
    if (t->active)
        return report(VL_STATUS_ALREADY_STARTED);
    finishRun(t);
    // The flags of an earlier run are cleared now, so nobody mistakes them for this run's.
    t->started.store(false);
    t->stopped.store(false);
    t->threadId.store(0);
    const int rc = pthread_create(&t->system, nullptr, trampoline, t);
    if (rc != 0)
        return report(vl_status_getSystemErrorStatusForCode(rc));
    t->active = true;
    t->needsReap = true;
    // Start answers once the new thread has its id, so "running" holds from here on.
    while (!t->started.load())
        pthread_cond_wait(&t->changed, &t->lock);
    return report(VL_STATUS_SUCCESS);
}

vl_status vl_thread_waitUntilStarted(vl_thread_t thread)
{
    auto* t = threadOf(thread);
    if (!t)
        return report(VL_STATUS_INVALID_HANDLE);
    RecordLock lock(t);
    while (t->active && !t->started.load())
        pthread_cond_wait(&t->changed, &t->lock);
    return report(t->started.load() ? VL_STATUS_SUCCESS : VL_STATUS_NOT_STARTED);
}

vl_status vl_thread_waitUntilStopped(vl_thread_t thread)
{
    auto* t = threadOf(thread);
    if (!t)
        return report(VL_STATUS_INVALID_HANDLE);
    if (calledFromOwnRun(t))
        return report(VL_STATUS_WOULD_DEADLOCK);
    RecordLock lock(t);
    while (t->active)
        pthread_cond_wait(&t->changed, &t->lock);
    return report(VL_STATUS_SUCCESS);
}

int vl_thread_started(vl_thread_t thread)
{
    auto* t = threadOf(thread);
    return t && t->started.load();
}

int vl_thread_stopped(vl_thread_t thread)
{
    auto* t = threadOf(thread);
    return t && t->stopped.load();
}

int vl_thread_running(vl_thread_t thread)
{
    auto* t = threadOf(thread);
    return t && t->threadId.load() != 0 && !t->stopped.load();
}

vl_status vl_thread_getExitCode(vl_thread_t thread, int32_t* exitCode)
{
    ThreadRecord* t = nullptr;
    if (const vl_status s = checkQuery(thread, exitCode, t); s != VL_STATUS_SUCCESS)
        return report(s);
    RecordLock lock(t);
    if (!t->stopped.load())
        return report(VL_STATUS_STILL_RUNNING);
    *exitCode = t->exitCode;
    return report(VL_STATUS_SUCCESS);
}

vl_status vl_thread_getThreadId(vl_thread_t thread, uint32_t* threadId)
{
    ThreadRecord* t = nullptr;
    if (const vl_status s = checkQuery(thread, threadId, t); s != VL_STATUS_SUCCESS)
        return report(s);
    *threadId = t->threadId.load();
    return report(VL_STATUS_SUCCESS);
}

// Stopping a thread at an arbitrary instruction is unsafe on Linux: it may hold the
// allocator's lock or any library's, and every other thread would then hang on it. There is
// no system call for it either, so the request is refused.
vl_status vl_thread_suspend(vl_thread_t thread)
{
    return report(threadOf(thread) ? VL_STATUS_NOT_SUPPORTED : VL_STATUS_INVALID_HANDLE);
}

vl_status vl_thread_resume(vl_thread_t thread)
{
    return report(threadOf(thread) ? VL_STATUS_NOT_SUPPORTED : VL_STATUS_INVALID_HANDLE);
}

vl_status vl_thread_setPriority(vl_thread_t thread, int32_t priority)
{
    const int nice = niceForPriority(priority);
    auto* t = threadOf(thread);
    if (!t)
        return report(VL_STATUS_INVALID_HANDLE);
    return report(withLiveRun(t, [nice](id_t id) {
        return setpriority(PRIO_PROCESS, id, nice) == 0 ? VL_STATUS_SUCCESS
                                                         : vl_status_getSystemErrorStatus();
    }));
}

vl_status vl_thread_getPriority(vl_thread_t thread, int32_t* priority)
{
    ThreadRecord* t = nullptr;
    if (const vl_status s = checkQuery(thread, priority, t); s != VL_STATUS_SUCCESS)
        return report(s);
    return report(withLiveRun(t, [priority](id_t id) {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, id);
        if (nice == -1 && errno != 0)
            return vl_status_getSystemErrorStatus();
        *priority = priorityForNice(nice);
        return VL_STATUS_SUCCESS;
    }));
}

void vl_thread_setConcurrency(int32_t)
{
}

int32_t vl_thread_getConcurrency(void)
{
    return 0;
}

vl_status vl_thread_yield(void)
{
    sched_yield();
    return report(VL_STATUS_SUCCESS);
}

void vl_thread_sleep(int32_t ms)
{
    if (ms <= 0)
        return;
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

uint32_t vl_thread_self(void)
{
    return currentThreadId();
}

vl_status vl_thread_destroy(vl_thread_t thread)
{
    auto* t = threadOf(thread);
    if (!t)
        return VL_STATUS_INVALID_HANDLE;
    if (calledFromOwnRun(t))
        return VL_STATUS_WOULD_DEADLOCK;
    {
        RecordLock lock(t);
        finishRun(t);
    }
    pthread_cond_destroy(&t->changed);
    pthread_mutex_destroy(&t->lock);
    releaseRecord(t);
    return VL_STATUS_SUCCESS;
}

} // extern "C"

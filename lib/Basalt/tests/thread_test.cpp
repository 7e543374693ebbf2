// Threads and thread-local slots: exit codes, starting and restarting, joins that wait for
// the run in progress, refused suspend, priority bands, per-thread slot values.
#include <Basalt/internal/priority_p.h>
#include <Basalt/vl_thread.h>
#include <Basalt/vl_tls.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A thread function that counts its runs and holds until released.
struct Gate {
    // Both fields are atomic because the test thread and the started thread use them at the same
    // time. The gate is passed by address, so it must outlive every run: each test opens it and
    // joins or destroys the thread before the gate leaves scope.
    std::atomic<int> runs{0};
    std::atomic<bool> open{false};

    static int32_t run(void* self)
    {
        auto* gate = static_cast<Gate*>(self);
        ++gate->runs;
        while (!gate->open)
            std::this_thread::sleep_for(1ms);
        // The result carries the number of the run, 41 for the first and 42 for the second, so a
        // test can tell which run an exit code belongs to.
        return 40 + gate->runs;
    }
};

TEST(Thread, ExitCodeAfterJoinAndStillRunningBefore)
{
    Gate gate;
    vl_thread_t t = vl_thread_create(Gate::run, &gate);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(vl_thread_running(t));
    int32_t code = 0;
    // The gate is still shut, so the function cannot have returned and this answer does not depend
    // on timing.
    EXPECT_EQ(vl_thread_getExitCode(t, &code), VL_STATUS_STILL_RUNNING);
    EXPECT_EQ(vl_thread_getExitCode(t, nullptr), VL_STATUS_INVALID_POINTER);
    uint32_t id = 0;
    EXPECT_EQ(vl_thread_getThreadId(t, &id), 0u);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, vl_thread_self());
    // Must come before the join, or the function would poll for ever and the join would never
    // return.
    gate.open = true;
    EXPECT_EQ(vl_thread_waitUntilStopped(t), 0u);
    EXPECT_TRUE(vl_thread_stopped(t));
    EXPECT_FALSE(vl_thread_running(t));
    EXPECT_EQ(vl_thread_getExitCode(t, &code), 0u);
    EXPECT_EQ(code, 41);
    EXPECT_EQ(vl_thread_destroy(t), 0u);
}

TEST(Thread, CreatedStoppedThenStartedAndRestarted)
{
    Gate gate;
    vl_thread_t t = vl_thread_create_ex(Gate::run, &gate, VL_THREAD_CREATE_STOPPED, 0);
    EXPECT_FALSE(vl_thread_started(t));
    EXPECT_FALSE(vl_thread_running(t));
    EXPECT_EQ(vl_thread_waitUntilStarted(t), VL_STATUS_NOT_STARTED);
    EXPECT_EQ(vl_thread_waitUntilStopped(t), 0u); // never started: nothing to wait for

    EXPECT_EQ(vl_thread_start(t), 0u);
    EXPECT_EQ(vl_thread_waitUntilStarted(t), 0u);
    // The first run is held at the gate, so the second start meets a run in progress.
    EXPECT_EQ(vl_thread_start(t), VL_STATUS_ALREADY_STARTED);
    gate.open = true;
    vl_thread_waitUntilStopped(t);

    // A restart's join waits for the new run, not the stopped flag of the earlier one.
    gate.open = false;
    EXPECT_EQ(vl_thread_start(t), 0u);
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        vl_thread_waitUntilStopped(t);
        joined = true;
    });
    // Gives a join that wrongly trusts the earlier stop time to return. A slow machine cannot make
    // the check fail, because the second run cannot end while the gate is shut.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(joined);
    gate.open = true;
    joiner.join();
    EXPECT_EQ(gate.runs, 2);
    int32_t code = 0;
    vl_thread_getExitCode(t, &code);
    // 40 + 2: the code of the second run has replaced the 41 of the first.
    EXPECT_EQ(code, 42);
    EXPECT_EQ(vl_thread_destroy(t), 0u);
}

TEST(Thread, ConcurrentStartsRunOneThread)
{
    // Which start comes first, and how closely they overlap, varies from round to round, so the
    // race is repeated.
    for (int round = 0; round < 20; ++round) {
        Gate gate;
        vl_thread_t t = vl_thread_create_ex(Gate::run, &gate, VL_THREAD_CREATE_STOPPED, 0);
        std::atomic<int> accepted{0};
        // Adds 1 for an accepted start and 0 for a refused one. The gate stays shut until both
        // callers are done, so the loser cannot succeed merely because the first run has already
        // ended.
        std::thread a([&] { accepted += vl_thread_start(t) == 0; });
        std::thread b([&] { accepted += vl_thread_start(t) == 0; });
        a.join();
        b.join();
        EXPECT_EQ(accepted, 1);
        gate.open = true;
        // Destroy joins the run in progress before releasing the record (ASan would see a
        // thread touching freed memory otherwise).
        EXPECT_EQ(vl_thread_destroy(t), 0u);
        // Read only after destroy has waited for the function; before that the new thread might
        // not have counted its run yet.
        EXPECT_EQ(gate.runs, 1);
    }
}

TEST(Thread, DestroyOfARunningThreadWaitsForItsFunction)
{
    // Static, so that the lambda needs no capture and still converts to a plain function pointer.
    // It keeps its value between runs of the test in one process, hence the reset below.
    static std::atomic<bool> finished;
    finished = false;
    vl_thread_t t = vl_thread_create([](void*) -> int32_t {
        std::this_thread::sleep_for(100ms);
        finished = true;
        return 0;
    }, nullptr);
    EXPECT_EQ(vl_thread_destroy(t), 0u);
    EXPECT_TRUE(finished);
}

TEST(Thread, ItsOwnThreadCannotJoinOrDestroyIt)
{
    struct Self {
        // Written by the creating thread after the new thread may already be running. The function
        // reads it only once it has seen go, which is set after this write.
        vl_thread_t handle = nullptr;
        std::atomic<bool> go{false};
        vl_status join = 0, destroy = 0;
    } self;
    self.handle = vl_thread_create([](void* p) -> int32_t {
        auto* s = static_cast<Self*>(p);
        while (!s->go)
            std::this_thread::sleep_for(1ms);
        s->join = vl_thread_waitUntilStopped(s->handle);
        // A refused destroy has to leave the record intact, since the test still joins and
        // destroys through the same handle.
        s->destroy = vl_thread_destroy(s->handle);
        return 0;
    }, &self);
    self.go = true;
    vl_thread_waitUntilStopped(self.handle);
    EXPECT_EQ(self.join, VL_STATUS_WOULD_DEADLOCK);
    EXPECT_EQ(self.destroy, VL_STATUS_WOULD_DEADLOCK);
    vl_thread_destroy(self.handle);
}

TEST(Thread, SuspendIsRefusedAndInvalidHandlesReported)
{
    Gate gate;
    vl_thread_t t = vl_thread_create(Gate::run, &gate);
    EXPECT_EQ(vl_thread_suspend(t), VL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(vl_thread_resume(t), VL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_NOT_SUPPORTED);
    gate.open = true;
    vl_thread_destroy(t);

    EXPECT_EQ(vl_thread_start(nullptr), VL_STATUS_INVALID_HANDLE);
    EXPECT_EQ(vl_thread_resume(nullptr), VL_STATUS_INVALID_HANDLE);
    // Clears what the calls above may have stored, so the check after the destroy can show that
    // its status was returned without being stored.
    vl_status_setLastError(0);
    EXPECT_EQ(vl_thread_destroy(nullptr), VL_STATUS_INVALID_HANDLE);
    EXPECT_EQ(vl_status_getLastError(), 0u); // returned, not reported
    EXPECT_FALSE(vl_thread_started(nullptr));
    uint32_t id = 0;
    EXPECT_EQ(vl_thread_getThreadId(nullptr, &id), VL_STATUS_INVALID_HANDLE);
}

TEST(ThreadPriority, BandsMapToLevelsAndBack)
{
    struct Case {
        int32_t set;
        int32_t readBack;
    };
    // Values between two levels move towards zero: -83 reads back as -42, 83 as 42 and 41 as 0.
    // Values beyond the ends are held at -84 and 84.
    const Case cases[] = {{-127, -84}, {-84, -84}, {-83, -42}, {-42, -42}, {-41, 0}, {41, 0},
                          {42, 42}, {83, 42}, {84, 84}, {500, 84}, {-500, -84}};
    for (const Case& c : cases) {
        EXPECT_EQ(basalt::priorityForNice(basalt::niceForPriority(c.set)), c.readBack) << c.set;
        // Setting the value that was read back gives the same nice value again, so a read followed
        // by a set does not drift.
        EXPECT_EQ(basalt::niceForPriority(c.readBack), basalt::niceForPriority(c.set)) << c.set;
    }

    // Lowering a thread's priority needs no privilege.
    Gate gate;
    vl_thread_t t = vl_thread_create(Gate::run, &gate);
    EXPECT_EQ(vl_thread_setPriority(t, -84), 0u);
    int32_t priority = 0;
    EXPECT_EQ(vl_thread_getPriority(t, &priority), 0u);
    EXPECT_EQ(priority, -84);
    EXPECT_EQ(vl_thread_getPriority(t, nullptr), VL_STATUS_INVALID_POINTER);
    gate.open = true;
    vl_thread_destroy(t);
}

TEST(ThreadLocalSlot, ValuesArePerThreadAndNullOutputIsRefused)
{
    vl_tls_t slot = vl_tls_create();
    ASSERT_NE(slot, nullptr);
    int mine = 1;
    EXPECT_EQ(vl_tls_setValue(slot, &mine), 0u);
    // Starts out non-null, so the null found afterwards must have been written by the call in the
    // other thread.
    void* seenElsewhere = &mine;
    std::thread([&] { vl_tls_getValue(slot, &seenElsewhere); }).join();
    EXPECT_EQ(seenElsewhere, nullptr);
    void* value = nullptr;
    EXPECT_EQ(vl_tls_getValue(slot, &value), 0u);
    EXPECT_EQ(value, &mine);
    EXPECT_EQ(vl_tls_getValue(slot, nullptr), VL_STATUS_INVALID_POINTER);
    EXPECT_EQ(vl_tls_getValue(nullptr, &value), VL_STATUS_INVALID_HANDLE);
    EXPECT_EQ(vl_tls_destroy(slot), 0u);
    EXPECT_EQ(vl_tls_destroy(nullptr), VL_STATUS_INVALID_HANDLE);
}

} // namespace

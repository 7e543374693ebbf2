// Mutexes: recursion, ownership, busy versus timed out, handle checks, named mutexes shared
// between records and between processes.
#include <Basalt/vl_mutex.h>
#include <Basalt/vl_thread.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs fn on another thread and hands back what it returned.
template <typename Fn>
auto onOtherThread(Fn fn)
{
    // The value-initialised result needs a return type that can be default constructed. Joining
    // before the return keeps the captured references alive and makes the other thread's write
    // visible here.
    decltype(fn()) result{};
    std::thread([&] { result = fn(); }).join();
    return result;
}

std::string uniqueName(const char* what)
{
    // std::rand is not seeded here, so the process id is what keeps two concurrent test runs
    // apart; the random part separates names within one run.
    return std::string("basalt-test-") + what + "-" + std::to_string(getpid()) + "-"
        + std::to_string(std::rand());
}

TEST(Mutex, NonRecursiveRefusesASecondLockByItsOwner)
{
    vl_mutex_t m = vl_mutex_create(0, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(vl_mutex_lock(m), 0u);
    // The owner gets its answer at once instead of blocking forever on itself, and the same status
    // is also stored as the thread's last error.
    EXPECT_EQ(vl_mutex_lock(m), VL_STATUS_WOULD_DEADLOCK);
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_WOULD_DEADLOCK);
    EXPECT_EQ(vl_mutex_unlock(m), 0u);
    EXPECT_FALSE(vl_mutex_isLocked(m));
    EXPECT_EQ(vl_mutex_unlock(m), VL_STATUS_NOT_OWNER);
    EXPECT_EQ(vl_mutex_destroy(m), 0u);
}

TEST(Mutex, RecursiveDepthForceUnlockAndRestore)
{
    vl_mutex_t m = vl_mutex_create(VL_MUTEX_RECURSIVE, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(vl_mutex_lock(m), 0u);
    // Three locks need three unlocks: after two the depth is still 1 and the caller remains the
    // owner.
    EXPECT_EQ(vl_mutex_unlock(m), 0u);
    EXPECT_EQ(vl_mutex_unlock(m), 0u);
    EXPECT_TRUE(vl_mutex_hasLock(m));
    EXPECT_EQ(vl_mutex_unlock(m), 0u);
    EXPECT_FALSE(vl_mutex_isLocked(m));

    for (int i = 0; i < 3; ++i)
        vl_mutex_lock(m);
    // forceUnlock drops all levels in one call and returns how many there were, the number
    // restoreLock needs to rebuild the same depth.
    EXPECT_EQ(vl_mutex_forceUnlock(m), 3);
    EXPECT_FALSE(vl_mutex_isLocked(m));
    // -1 means the caller does not hold the mutex, which keeps it distinct from a real depth.
    EXPECT_EQ(onOtherThread([&] { return vl_mutex_forceUnlock(m); }), -1);
    EXPECT_EQ(vl_mutex_restoreLock(m, 3), 0u);
    EXPECT_TRUE(vl_mutex_hasLock(m));
    EXPECT_EQ(vl_mutex_forceUnlock(m), 3);
    // Restoring a depth of 0 succeeds and takes nothing.
    EXPECT_EQ(vl_mutex_restoreLock(m, 0), 0u);
    EXPECT_FALSE(vl_mutex_isLocked(m));
    vl_mutex_destroy(m);
}

TEST(Mutex, HeldElsewhereGivesBusyOrTimeoutAndUnlockByOthersIsRefused)
{
    vl_mutex_t m = vl_mutex_create(0, nullptr);
    ASSERT_EQ(vl_mutex_lock(m), 0u);
    // A failed tryLock reports busy, while timedLock reports a time-out even with 0 milliseconds,
    // so callers must not treat the two as the same status.
    EXPECT_EQ(onOtherThread([&] { return vl_mutex_tryLock(m); }), VL_STATUS_BUSY);
    EXPECT_EQ(onOtherThread([&] { return vl_mutex_timedLock(m, 0); }), VL_STATUS_TIMEOUT);
    EXPECT_EQ(onOtherThread([&] { return vl_mutex_timedLock(m, 50); }), VL_STATUS_TIMEOUT);
    EXPECT_EQ(onOtherThread([&] { return vl_mutex_unlock(m); }), VL_STATUS_NOT_OWNER);
    EXPECT_TRUE(onOtherThread([&] { return vl_mutex_isLocked(m) && !vl_mutex_hasLock(m); }));
    vl_mutex_unlock(m);
    // Lock and unlock happen inside one lambda because a lock belongs to the thread that took it;
    // the status is saved before the unlock.
    EXPECT_EQ(onOtherThread([&] {
        const vl_status s = vl_mutex_timedLock(m, 1000);
        vl_mutex_unlock(m);
        return s;
    }), 0u);
    vl_mutex_destroy(m);
}

TEST(Mutex, InvalidHandlesAndNamesAreRefused)
{
    // A thread handle is non-null but of the wrong kind, so the loop covers the type check as well
    // as the null check. It has to stay alive until the loop is over.
    vl_thread_t thread = vl_thread_create_ex([](void*) { return 0; }, nullptr, VL_THREAD_CREATE_STOPPED, 0);
    for (void* bad : {static_cast<void*>(nullptr), thread}) {
        EXPECT_EQ(vl_mutex_lock(bad), VL_STATUS_INVALID_HANDLE);
        EXPECT_EQ(vl_mutex_unlock(bad), VL_STATUS_INVALID_HANDLE);
        EXPECT_EQ(vl_mutex_destroy(bad), VL_STATUS_INVALID_HANDLE);
        EXPECT_FALSE(vl_mutex_isLocked(bad));
        EXPECT_EQ(vl_mutex_forceUnlock(bad), -1);
    }
    vl_thread_destroy(thread);

    // Clearing the status first proves that the value read below was set by the failed creation.
    vl_status_setLastError(0);
    EXPECT_EQ(vl_mutex_create(VL_MUTEX_NAMED, nullptr), nullptr);
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(vl_mutex_create(VL_MUTEX_NAMED, std::string(300, 'n').c_str()), nullptr);

    // A successful creation leaves an earlier failure in place.
    vl_mutex_t ok = vl_mutex_create(0, "ignored without the named flag");
    EXPECT_NE(ok, nullptr);
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_INVALID_ARGUMENT);
    vl_mutex_destroy(ok);
}

TEST(NamedMutex, RecordsOfOneNameExcludeEachOtherAndNamesStayInTheirFolder)
{
    // A fresh folder per run makes the file count below meaningful, since only this test's mutexes
    // can put files there.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / uniqueName("rt");
    std::filesystem::create_directories(folder);
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards
    // oldRuntime serves only to tell an unset variable from an empty one.
    const std::string saved = oldRuntime ? oldRuntime : "";
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);

    // The slash and the leading dots would lead out of the folder if the name were used as a path
    // unchanged.
    const std::string name = "../escape/" + uniqueName("same");
    vl_mutex_t a = vl_mutex_create(VL_MUTEX_NAMED, name.c_str());
    vl_mutex_t b = vl_mutex_create(VL_MUTEX_NAMED, name.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(vl_mutex_lock(a), 0u);
    // a and b are separate records of one name, so locking a must make b busy for another thread.
    EXPECT_EQ(onOtherThread([&] { return vl_mutex_tryLock(b); }), VL_STATUS_BUSY);
    EXPECT_EQ(onOtherThread([&] { return vl_mutex_timedLock(b, 30); }), VL_STATUS_TIMEOUT);
    // Another thread using the same record is held off by the record itself.
    EXPECT_EQ(onOtherThread([&] { return vl_mutex_tryLock(a); }), VL_STATUS_BUSY);
    vl_mutex_unlock(a);
    // Releasing through a frees the lock for b, which the same thread can now take.
    EXPECT_EQ(vl_mutex_tryLock(b), 0u);
    vl_mutex_unlock(b);

    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        // rfind with position 0 matches only at the start, so this is a prefix test. Slashes
        // appear as %2F while dots stay as they are, which keeps the name a single path component.
        EXPECT_EQ(entry.path().filename().string().rfind("vl-mutex-..%2Fescape%2F", 0), 0u);
    }
    // Two records of one name share one file.
    EXPECT_EQ(files, 1u);
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape"));

    vl_mutex_destroy(a);
    vl_mutex_destroy(b);
    // The environment belongs to the whole process, so later tests would otherwise use a folder
    // that is deleted below.
    if (oldRuntime)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(folder);
}

TEST(NamedMutex, ExcludesAnotherProcess)
{
    const std::string name = uniqueName("process");
    vl_mutex_t held = vl_mutex_create(VL_MUTEX_NAMED, name.c_str());
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(vl_mutex_lock(held), 0u);

    // Child: 1 when busy while the parent holds it, then 0 once the parent has let go.
    auto runChild = [&](uint64_t timeoutMs) {
        // The child opens its own record by name instead of using the inherited handle, as an
        // unrelated process would.
        const pid_t child = fork();
        if (child == 0) {
            vl_mutex_t mine = vl_mutex_create(VL_MUTEX_NAMED, name.c_str());
            const vl_status s = mine ? vl_mutex_timedLock(mine, timeoutMs) : 99u;
            // _exit skips the exit handlers and stream buffers copied from the parent. Code 2
            // stands for any other outcome, including the 99 used when the creation failed.
            _exit(s == 0 ? 0 : s == VL_STATUS_TIMEOUT ? 1 : 2);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // -1 marks a child that did not exit normally, so a crash matches neither expected code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(runChild(50), 1);
    vl_mutex_unlock(held);
    // 5000 ms is only an upper limit; the mutex is already free, so the child need not wait.
    EXPECT_EQ(runChild(5000), 0);
    // The child ended holding the lock; the kernel released it with the process.
    EXPECT_EQ(vl_mutex_tryLock(held), 0u);
    vl_mutex_unlock(held);
    vl_mutex_destroy(held);
}

} // namespace

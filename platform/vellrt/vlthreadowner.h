/* Thread ownership checks: every object of the suite has one owning thread, and its entry points
 * say so with a debug-build check that costs one comparison (the check is compiled out with
 * NDEBUG; the recorded owner stays, so debug and release objects have the same layout). */
#ifndef VELLRT_VLTHREADOWNER_H
#define VELLRT_VLTHREADOWNER_H

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vell {

/* Records the thread that made an object; that thread owns it. A copy belongs to the thread
 * that makes it; assignment keeps the target's owner. */
class VLThreadOwner {
public:
    VLThreadOwner() noexcept : m_owner(std::this_thread::get_id()) {}
    VLThreadOwner(const VLThreadOwner&) noexcept : VLThreadOwner() {}
    VLThreadOwner& operator=(const VLThreadOwner&) noexcept { return *this; }

    bool isOwningThread() const noexcept { return m_owner == std::this_thread::get_id(); }

    /* Makes the calling thread the owner: the hand-over point of an object that one thread
     * makes and another drives (a worker's state, adopted where its thread begins). The
     * thread that handed it over must not touch it afterwards. */
    void adoptCurrentThread() noexcept { m_owner = std::this_thread::get_id(); }

private:
    std::thread::id m_owner;
};

/* Reports a call on the wrong thread and ends the process: such a call is a programming error
 * whose damage (a data race, a widget touched from a worker) shows up far from its cause. */
[[noreturn]] inline void threadCheckFailed(const char* expectedThread, const char* function,
                                           const char* file, int line) noexcept
{
    std::fprintf(stderr, "%s:%d: %s must be called on %s\n", file, line, function,
                 expectedThread);
    std::fflush(stderr);
    std::abort();
}

} // namespace vell

#ifndef NDEBUG
/* Debug builds: ends the process when onRightThread is false. expectedThread names the thread
 * in the message ("the owning thread", "the UI thread"). */
#define VL_ASSERT_THREAD(onRightThread, expectedThread)                                        \
    ((onRightThread) ? void(0)                                                                 \
                     : ::vell::threadCheckFailed(expectedThread, __func__, __FILE__, __LINE__))
#else
#define VL_ASSERT_THREAD(onRightThread, expectedThread) void(0)
#endif

/* Debug builds: the calling thread must own the object that holds owner (a VLThreadOwner). */
#define VL_ASSERT_OWNING_THREAD(owner) VL_ASSERT_THREAD((owner).isOwningThread(), "the owning thread")

#endif

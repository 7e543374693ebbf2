/* Time slices for latency-sensitive threads. On a busy machine a thread that wakes (a socket
 * read, a posted event) waits until a running task's slice ends, several milliseconds under
 * load; a thread that asks for a short slice gets an earlier deadline from the scheduler, so
 * its wake-up runs at once. Its share of the processor is unchanged: only when it runs moves.
 * For threads that sleep most of the time and answer in short bursts (a projector's window
 * and command threads), never for threads that compute for long. */
#ifndef VELLRT_VLTHREADSLICE_H
#define VELLRT_VLTHREADSLICE_H

#include <cstdint>

namespace vell {

// The slice asked for by latency-sensitive threads: long enough for a frame's drawing to finish
// in one, far shorter than the scheduler's default.
constexpr int32_t kLatencySliceUs = 1000;

/* Asks for a slice of sliceUs (the kernel clamps it to 100 us .. 100 ms) for the calling
 * thread only: threads and processes it starts later get the default slice. False where the
 * kernel has no per-thread slices (nothing changes then). Calling thread. */
bool requestTimeSlice(int32_t sliceUs = kLatencySliceUs);

} // namespace vell

#endif

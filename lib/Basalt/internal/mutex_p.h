// The mutex record, shared with the condition variable, which releases and retakes its
// guarding mutex around a wait.
#ifndef BASALT_INTERNAL_MUTEX_P_H
#define BASALT_INTERNAL_MUTEX_P_H

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <string>

namespace basalt {

struct MutexRecord {
    uint32_t header = 0;
    uint32_t flags = 0;
    std::string name;           // named mutexes only
    pthread_mutex_t system;     // exclusion between threads of this process
    int lockFd = -1;            // named: flock'ed lock file, exclusion between records/processes
    // Read without a lock by has-lock and is-locked; written only by the holder.
    std::atomic<uint32_t> owner{0};
    int32_t depth = 0;          // touched only by the owner
};

} // namespace basalt

#endif

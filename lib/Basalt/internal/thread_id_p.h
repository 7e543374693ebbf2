// The calling thread's kernel thread id, cached per thread: owner checks of every mutex
// operation need it. A forked child's only thread gets a new id, so the cache is forgotten
// in the child (see vl_thread.cpp).
#ifndef BASALT_INTERNAL_THREAD_ID_P_H
#define BASALT_INTERNAL_THREAD_ID_P_H

#include <cstdint>
#include <unistd.h>

namespace basalt {

inline uint32_t& cachedThreadId()
{
    thread_local uint32_t id = 0;
    return id;
}

inline uint32_t currentThreadId()
{
    uint32_t& id = cachedThreadId();
    if (id == 0)
        id = static_cast<uint32_t>(gettid());
    return id;
}

} // namespace basalt

#endif

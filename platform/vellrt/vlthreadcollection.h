/* Owns a set of started worker threads and ends them together: shutdown() asks every thread
 * to stop first, so that they wind down in parallel, then joins and deletes each. */
#ifndef VELLRT_VLTHREADCOLLECTION_H
#define VELLRT_VLTHREADCOLLECTION_H

#include <vellrt/vlthread.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace vell {

class VLThreadCollection {
public:
    VLThreadCollection() = default;
    VLThreadCollection(const VLThreadCollection&) = delete;
    VLThreadCollection& operator=(const VLThreadCollection&) = delete;
    // Shuts down whatever is still held.
    ~VLThreadCollection();

    // Takes ownership of the thread (started or not). A null pointer is ignored. Any thread.
    void add(VLThread* thread);
    // Stops every thread (their own stop(), so overrides wake their waits), waits without time
    // limit until each has ended, then deletes them, newest first. Not from a held thread.
    void shutdown();
    size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<VLThread>> m_threads;
};

} // namespace vell

#endif

// A set of owned worker threads stopped and joined together.
#include "vlthreadcollection.h"

namespace vell {

VLThreadCollection::~VLThreadCollection() { shutdown(); }

void VLThreadCollection::add(VLThread* thread)
{
    if (!thread)
        return;
    std::lock_guard guard(m_mutex);
    m_threads.emplace_back(thread);
}

void VLThreadCollection::shutdown()
{
    // Swapping the list out lets the waits run without m_mutex, so add() and size() never block on
    // them; a repeated call finds nothing left.
    std::vector<std::unique_ptr<VLThread>> threads;
    {
        std::lock_guard guard(m_mutex);
        threads.swap(m_threads);
    }
    for (auto& thread : threads)
        thread->stop(false);
    for (auto& thread : threads)
        thread->waitUntilStopped(kWaitForever);
    // Popping from the back fixes the newest-first order, which the vector's own destructor does
    // not promise.
    while (!threads.empty())
        threads.pop_back();
}

size_t VLThreadCollection::size() const
{
    std::lock_guard guard(m_mutex);
    return m_threads.size();
}

} // namespace vell

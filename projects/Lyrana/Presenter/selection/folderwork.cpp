// The folder views' workers: one reads folders, a few make thumbnails.
#include <Presenter/selection/folderwork.h>

#include <QMetaObject>
#include <QObject>

#include <algorithm>

namespace presenter {

// Reads folders on one thread and makes thumbnails on others, then hands each result to the window
// thread as a queued call. Requests wait in a single slot for the listing and in a queue for
// thumbnails, both guarded by one mutex and announced through one condition variable. A request
// taken by a worker stays marked as in progress until its queued call runs.
FolderWork::FolderWork(Listed listed, Thumbnailed thumbnailed)
    : m_receiver(std::make_unique<QObject>()), m_listed(std::move(listed)), m_thumbnailed(std::move(thumbnailed))
{
}

FolderWork::~FolderWork()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a worker either sees it before it waits or is already waiting
        // when the wake-up comes.
        m_stopping = true;
        m_listJob.reset();
        m_thumbnails.clear();
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    m_receiver.reset();
}

void FolderWork::startWorkers()
{
    // Started at the first need, with m_mutex held: a view never shown reads nothing.
    if (!m_workers.empty())
        return;
    m_workers.emplace_back([this] { listWork(); });
    for (unsigned i = 0; i < kThumbnailWorkers; ++i)
        m_workers.emplace_back([this] { thumbnailWork(); });
}

void FolderWork::list(unsigned ticket, FolderSelectionItem::Kind kind, const vell::VLString& root,
                      const vell::VLString& current, CheckedFiles checked)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_listJob = ListJob{ticket, kind, root, current, std::move(checked)};
        startWorkers();
    }
    // Both kinds of worker wait on this one variable; waking a single thread could pick a
    // thumbnail worker, which would go back to sleep.
    m_wake.notify_all();
}

void FolderWork::wantThumbnails(const std::vector<Thumbnail>& wanted, QSize box)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_box = box;
        m_thumbnails.clear();
        // With a being made and a, b, c wanted, the queue becomes b, c.
        for (const Thumbnail& thumbnail : wanted)
            if (std::find(m_making.begin(), m_making.end(), thumbnail.path) == m_making.end())
                m_thumbnails.push_back(thumbnail);
        if (!m_thumbnails.empty())
            startWorkers();
    }
    m_wake.notify_all();
}

bool FolderWork::listing() const
{
    std::lock_guard lock(m_mutex);
    return m_listJob.has_value() || m_reading;
}

void FolderWork::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(m_receiver.get(), std::move(call), Qt::QueuedConnection);
}

void FolderWork::listWork()
{
    for (;;) {
        ListJob job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_listJob; });
            if (m_stopping)
                return;
            job = std::move(*m_listJob);
            m_listJob.reset();
            // Set under the same lock that empties the slot, so listing() cannot turn false
            // between the two.
            m_reading = true;
        }
        // Read without the lock, so calls from the window thread do not wait for the drive.
        Listing listing = readFolder(job.kind, job.root, job.current, job.checked);
        // Held through post, so the destructor cannot set m_stopping between the check and the
        // post.
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        // Still reading until the window thread took the result.
        post([this, ticket = job.ticket, listing = std::move(listing)] {
            {
                std::lock_guard taken(m_mutex);
                m_reading = false;
            }
            // Called after the lock is released: the callback may call list or wantThumbnails,
            // which take the same non-recursive mutex.
            m_listed(ticket, listing);
        });
    }
}

void FolderWork::thumbnailWork()
{
    for (;;) {
        Thumbnail wanted;
        QSize box;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_thumbnails.empty(); });
            if (m_stopping)
                return;
            wanted = m_thumbnails.front();
            m_thumbnails.pop_front();
            m_making.push_back(wanted.path);
            box = m_box;
        }
        QImage thumbnail = loadThumbnail(wanted.path, box);
        ++m_made;
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        // Still being made until the window thread took it: a paint meanwhile asks for it not again.
        post([this, wanted, thumbnail = std::move(thumbnail)] {
            {
                std::lock_guard taken(m_mutex);
                // Looked up by path because the workers may finish in another order than they
                // started.
                m_making.erase(std::find(m_making.begin(), m_making.end(), wanted.path));
            }
            m_thumbnailed(wanted.path, wanted.stamp, thumbnail);
        });
    }
}

} // namespace presenter

// The bound of the pictures prepared for the displays, in the process's image cache, and the
// workers that prepare them beside the operator's work.
#include <Presenter/models/picturesfordisplays.h>

#include <Beamlink/beamlink.h>

#include <vellrt/vlmsgcodec.h>

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <filesystem>

namespace presenter {

namespace {

// The one that prepares pictures asked for by pictureSoon: the first made and still there.
// Window thread only.
PicturesForDisplays* g_soon = nullptr;

} // namespace

PicturesForDisplays::PicturesForDisplays() : m_receiver(std::make_unique<QObject>())
{
    if (g_soon == nullptr)
        g_soon = this;
    theImageMgr.setPreparedBound(CSize(kDefaultWidth, kDefaultHeight),
                                 vell::VLMsgCodec::kMaxFrameBytes - Beamlink::kImageFrameReserve);
}

PicturesForDisplays::~PicturesForDisplays()
{
    if (g_soon == this)
        g_soon = nullptr;
    stop();
    // Results posted but not delivered go with their target.
    m_receiver.reset();
}

void PicturesForDisplays::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
        m_queued.clear();
        m_uncounted.clear();
        m_pixelQueue.clear();
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
}

CachedImageRef PicturesForDisplays::pictureSoon(const vell::VLString& file)
{
    if (file.isEmpty())
        return nullptr;
    if (g_soon == nullptr)
        return theImageMgr.findOrCreate(file);
    CachedImageRef image = theImageMgr.preparedOrPending(file);
    if (!image->pending())
        return image;
    // A file that is not there is told missing at once, as a picture row's is: finding that out
    // reads nothing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file.toUtf8(), error))
        return theImageMgr.add(file);
    g_soon->prepareUncounted(file);
    return image;
}

void PicturesForDisplays::displayConnected(CSize size)
{
    if (size.cx > 0 && size.cy > 0)
        theImageMgr.widenPreparedBound(size);
}

void PicturesForDisplays::setPrepared(Prepared prepared)
{
    m_prepared = std::move(prepared);
}

void PicturesForDisplays::setPixelsDecoded(std::function<void()> decoded)
{
    m_pixelsDecoded = std::move(decoded);
}

void PicturesForDisplays::decodePixels(const CachedImageRef& image)
{
    if (!image)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || std::find(m_pixelsAsked.begin(), m_pixelsAsked.end(), image.get()) != m_pixelsAsked.end())
            return;
        m_pixelQueue.push_back(image);
        m_pixelsAsked.push_back(image.get());
        startWorkers();
    }
    m_wake.notify_all();
}

void PicturesForDisplays::prepare(const std::vector<vell::VLString>& files)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        for (const vell::VLString& file : files) {
            // A set of the names queued: a playlist of hundreds of photos is queued at once.
            if (file.isEmpty() || m_queued.count(file) != 0
                || std::find(m_running.begin(), m_running.end(), file) != m_running.end())
                continue;
            m_queue.push_back(file);
            m_queued.insert(file);
            ++m_progress.total;
        }
        startWorkers();
    }
    m_wake.notify_all();
}

void PicturesForDisplays::prepareUncounted(const vell::VLString& file)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_queued.count(file) != 0
            || std::find(m_running.begin(), m_running.end(), file) != m_running.end())
            return;
        m_queue.push_back(file);
        m_queued.insert(file);
        m_uncounted.insert(file);
        startWorkers();
    }
    m_wake.notify_all();
}

void PicturesForDisplays::prepareFirst(const vell::VLString& file)
{
    if (file.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || std::find(m_running.begin(), m_running.end(), file) != m_running.end())
            return;
        if (m_queued.count(file) != 0)
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), file));
        else
            ++m_progress.total;
        m_queue.push_front(file);
        m_queued.insert(file);
        startWorkers();
    }
    m_wake.notify_all();
}

void PicturesForDisplays::forgetQueued()
{
    std::lock_guard lock(m_mutex);
    // A background's or the logo's picture stays queued: its holders wait for it.
    std::erase_if(m_queue, [this](const vell::VLString& file) { return m_uncounted.count(file) == 0; });
    m_queued = std::unordered_set<vell::VLString>(m_queue.begin(), m_queue.end());
    const auto counted = std::count_if(m_running.begin(), m_running.end(),
                                       [this](const vell::VLString& file) { return m_uncounted.count(file) == 0; });
    m_progress.total = m_progress.done + int(counted);
}

PicturesForDisplays::Progress PicturesForDisplays::progress() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

bool PicturesForDisplays::pending(const vell::VLString& file) const
{
    std::lock_guard lock(m_mutex);
    return m_queued.count(file) != 0
           || std::find(m_running.begin(), m_running.end(), file) != m_running.end();
}

void PicturesForDisplays::startWorkers()
{
    // Started at the first need: a Presenter that shows no picture runs no worker.
    while ((!m_queue.empty() || !m_pixelQueue.empty()) && m_workers.size() < kWorkers)
        m_workers.emplace_back([this] { work(); });
}

void PicturesForDisplays::work()
{
    for (;;) {
        vell::VLString file;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty() || !m_pixelQueue.empty(); });
            if (m_stopping)
                return;
            if (!m_pixelQueue.empty()) {
                CachedImageRef image = std::move(m_pixelQueue.front());
                m_pixelQueue.pop_front();
                lock.unlock();
                decoded(std::move(image));
                continue;
            }
            file = m_queue.front();
            m_queue.pop_front();
            m_queued.erase(file);
            m_running.push_back(file);
        }
        // A file changed since it was read is read again; one prepared before is a cache hit.
        CachedImageRef image = theImageMgr.findOrCreate(file);
        finished(file, image);
    }
}

void PicturesForDisplays::decoded(CachedImageRef image)
{
    (void)image->image(); // decodes the pixels, which the picture keeps while its budget allows
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return;
    // The handle goes with the call: the picture is asked for again only once this was told.
    QMetaObject::invokeMethod(
        m_receiver.get(),
        [this, image] {
            {
                std::lock_guard told(m_mutex);
                m_pixelsAsked.erase(std::find(m_pixelsAsked.begin(), m_pixelsAsked.end(), image.get()));
            }
            if (m_pixelsDecoded)
                m_pixelsDecoded();
        },
        Qt::QueuedConnection);
}

void PicturesForDisplays::finished(const vell::VLString& file, const CachedImageRef& image)
{
    {
        std::lock_guard lock(m_mutex);
        m_running.erase(std::find(m_running.begin(), m_running.end(), file));
        if (m_uncounted.erase(file) == 0)
            m_progress.done = std::min(m_progress.done + 1, m_progress.total);
        if (m_stopping)
            return;
    }
    // The call carries copies of the name and the counted handle, never this worker's own.
    QMetaObject::invokeMethod(
        m_receiver.get(),
        [this, file, image] {
            if (m_prepared)
                m_prepared(file, image);
            std::lock_guard lock(m_mutex);
            if (m_queue.empty() && m_running.empty() && m_progress.done >= m_progress.total)
                m_progress = Progress();
        },
        Qt::QueuedConnection);
}

} // namespace presenter

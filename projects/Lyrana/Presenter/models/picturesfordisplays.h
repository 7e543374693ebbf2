// How the Presenter's pictures are prepared for its displays: no larger than the largest
// display shows them (a Full HD screen until a display says it is larger), and never more than
// one request to a projector carries. Set before anything loads a picture.
//
// Pictures are prepared beside the operator's work, never on the window thread: prepare()
// queues files for a few worker threads, which load each into the process's image cache
// (theImageMgr) and hand the result to the window thread as a queued call that carries the
// file's name and a counted handle to its image. A file the operator needs now (a row taken
// live) goes to the front of the queue. Opening another playlist drops what was queued for the
// one before; a picture being prepared then is finished, and its result finds no row that waits
// for it.
//
// Threads: the functions are called on the window thread (the one that owns the object); the
// workers touch no widget and no playlist item. The destructor stops the workers and waits for
// the pictures they are preparing; a result posted before that is dropped unread.
#ifndef PRESENTER_MODELS_PICTURESFORDISPLAYS_H
#define PRESENTER_MODELS_PICTURESFORDISPLAYS_H

#include <Trellis/cachedimage.h>
#include <desktop/wintypes.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

class QObject;

namespace presenter {

class PicturesForDisplays {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;
    // Pictures prepared at once: a few, so that the displays' own threads and the window keep
    // their share of the machine.
    static constexpr unsigned kWorkers = CachedImageManager::kPrepareThreads;

    // Window thread, with the picture's file and its image (loaded or not, as the cache gave it).
    using Prepared = std::function<void(const vell::VLString& file, const CachedImageRef& image)>;

    // Pictures loaded from now on are prepared within the default size.
    PicturesForDisplays();
    ~PicturesForDisplays();
    PicturesForDisplays(const PicturesForDisplays&) = delete;
    PicturesForDisplays& operator=(const PicturesForDisplays&) = delete;

    // Window thread: the picture of file for a background or the logo, never read here: the
    // prepared image when it is there, else a stand-in (CachedImage::pending) while the workers
    // of the PicturesForDisplays that exists prepare it; its Prepared tells when, and holders
    // then take theImageMgr.current(). Without one (a model used on its own), the picture is
    // loaded at once.
    static CachedImageRef pictureSoon(const vell::VLString& file);

    // Any thread: a display of size connected; pictures loaded from now on are prepared
    // within it too.
    static void displayConnected(CSize size);

    // Where each prepared picture is told, on the window thread (the calling one).
    void setPrepared(Prepared prepared);
    // What is told, on the window thread, when pixels asked for by decodePixels are decoded.
    void setPixelsDecoded(std::function<void()> decoded);
    // Decodes the pixels of a prepared picture beside the work (a view draws it larger than its
    // preview), before the files queued; one asked for already is not asked again.
    void decodePixels(const CachedImageRef& image);
    // Queues the files not queued yet, in their order, after those queued before.
    void prepare(const std::vector<vell::VLString>& files);
    // Puts file first in the queue (queuing it when it is not).
    void prepareFirst(const vell::VLString& file);
    // Drops the files not started yet, and the count of what was done (a new playlist).
    void forgetQueued();
    // Stops the workers once the pictures they are preparing are done; nothing is prepared or
    // told from then on. Also the destructor's.
    void stop();

    // How far the preparing is: pictures done of those queued since the queue was last empty
    // (0 of 0 when nothing is being prepared).
    struct Progress {
        int done = 0;
        int total = 0;
    };
    Progress progress() const;
    // Whether file waits in the queue or is being prepared now.
    bool pending(const vell::VLString& file) const;

private:
    // Queues file, not counted in progress(), unless it is queued or being prepared.
    void prepareUncounted(const vell::VLString& file);
    // With m_mutex held.
    void startWorkers();
    void work();
    void finished(const vell::VLString& file, const CachedImageRef& image);
    void decoded(CachedImageRef image);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<vell::VLString> m_queue;
    std::unordered_set<vell::VLString> m_queued; // the names in m_queue
    // Queued for a background or the logo (pictureSoon): not counted in the rows' progress.
    std::unordered_set<vell::VLString> m_uncounted;
    // Pictures whose pixels are asked for (queued or being decoded).
    std::deque<CachedImageRef> m_pixelQueue;
    std::vector<const CachedImage*> m_pixelsAsked;
    std::vector<vell::VLString> m_running;
    Progress m_progress;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
    // The window thread's target of the workers' results; deleted after the workers ended, which
    // drops the results not delivered yet.
    std::unique_ptr<QObject> m_receiver;
    Prepared m_prepared;
    std::function<void()> m_pixelsDecoded;
};

} // namespace presenter

#endif

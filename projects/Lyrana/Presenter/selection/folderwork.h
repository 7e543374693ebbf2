// The image and media views' work beside the window: reading the shown folder (names, sizes,
// times and each new picture's header) and making the thumbnails of the cells drawn, on worker
// threads. Files may sit on a slow drive: the window thread never opens or reads one, it draws
// what has come and a placeholder for the rest. Each result comes back to the window thread as
// a queued call that carries copies (a listing of plain values, a thumbnail's implicitly shared
// pixels).
//
// Threads: the functions are called on the window thread (the one that owns the object); the
// workers touch no widget and no entry. The destructor stops the workers and waits for what
// they are reading; results posted before that are dropped unread.
#ifndef PRESENTER_SELECTION_FOLDERWORK_H
#define PRESENTER_SELECTION_FOLDERWORK_H

#include <Presenter/selection/folderlisting.h>

#include <QImage>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QObject;

namespace presenter {

class FolderWork {
public:
    // Window thread: the listing asked for with ticket.
    using Listed = std::function<void(unsigned ticket, const Listing& listing)>;
    // Window thread: the thumbnail of the file at path as it was with stamp (empty when it did
    // not decode).
    using Thumbnailed = std::function<void(const vell::VLString& path, int64_t stamp, const QImage& thumbnail)>;

    struct Thumbnail {
        vell::VLString path;
        int64_t stamp = 0;
    };
    // Thumbnails made at once: one file that takes long to read leaves the others going.
    static constexpr unsigned kThumbnailWorkers = 2;

    FolderWork(Listed listed, Thumbnailed thumbnailed);
    ~FolderWork();
    FolderWork(const FolderWork&) = delete;
    FolderWork& operator=(const FolderWork&) = delete;

    // Reads folder (current inside root); a listing asked for before and not started yet is
    // dropped, one being read is told but its ticket is older.
    void list(unsigned ticket, FolderSelectionItem::Kind kind, const vell::VLString& root,
              const vell::VLString& current, CheckedFiles checked);
    // The thumbnails within box wanted now (the cells drawn), in their order: they replace those
    // asked for before and not started yet; one being made now is not asked for again.
    void wantThumbnails(const std::vector<Thumbnail>& wanted, QSize box);
    // Whether a listing is asked for or being read.
    bool listing() const;
    // Thumbnails made so far (a repaint makes none).
    int thumbnailsMade() const noexcept { return m_made.load(); }

private:
    struct ListJob {
        unsigned ticket = 0;
        FolderSelectionItem::Kind kind = FolderSelectionItem::kImageFile;
        vell::VLString root;
        vell::VLString current;
        CheckedFiles checked;
    };
    void startWorkers();
    void listWork();
    void thumbnailWork();
    void post(std::function<void()> call);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::optional<ListJob> m_listJob;
    bool m_reading = false;
    std::deque<Thumbnail> m_thumbnails;
    std::vector<vell::VLString> m_making;
    QSize m_box;
    std::atomic<int> m_made{0};
    std::vector<std::thread> m_workers;
    // The window thread's target of the workers' results; deleted after the workers ended, which
    // drops the results not delivered yet.
    std::unique_ptr<QObject> m_receiver;
    Listed m_listed;
    Thumbnailed m_thumbnailed;
};

} // namespace presenter

#endif

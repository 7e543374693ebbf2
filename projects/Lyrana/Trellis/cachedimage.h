/* The process-wide image cache, theImageMgr: background, foreground and logo images are looked
 * up by file, loaded once and shared by every window and thread of the process.
 *
 * Reference rule: every image the cache hands out is a counted handle (CachedImageRef). Each
 * handle is one reference: findOrCreate and add(file) give a new one each call, add(handle)
 * gives one more, and dropping a handle or passing it to remove() gives one back. Holding a
 * handle keeps the image alive and unchanged, whatever the cache does afterwards.
 *
 * Memory rule: an image somebody holds is never freed. The cache keeps images nobody holds for
 * the next request, the most recently used first, while together they fit in the memory
 * budget (and their count in a fixed limit); beyond that it frees the least recently used.
 *
 * Files: entries are keyed by the file's canonical path, so two names of one file share one
 * image. A file that fails to load gives a handle to an image that is not loaded (id 0); the
 * next request of that file loads it again once it has appeared or its modification time or
 * size has changed. So does a loaded one whose file is still there with another modification
 * time or size (the operator saved a new version): the next request prepares it again, while
 * the handles given before keep the old image. Ids run from 1 in the order of successful loads
 * and are never reused.
 * Pictures are prepared for the screens they go to (setPreparedBound): one larger than the
 * bound is decoded at the size it takes within it (a JPEG scaled while it is decoded, never
 * held at its full size), turned as its file says (EXIF orientation), and kept as the bytes
 * that go to a display: the file's own bytes when the picture fits the bound and the byte
 * limit and is stored as it is shown in a type every display takes (JPEG, PNG, GIF, BMP), else
 * the picture encoded again at that size and upright (PNG where it has transparency or only its
 * type was not taken, as for an icon, a PPM or an SVG; else JPEG), under a name whose extension
 * names its format. The file is checked before it is decoded
 * (a kind of picture the suite reads, a size within the limits, a JPEG not cut short): what
 * fails tells why in loadStatus (pictureProblem). A loaded image keeps those bytes, and so
 * shows and sends what it was read as, whether or not the file is still there (a drive pulled,
 * a file moved); its pixels are decoded from them when drawn and let go again when other
 * pictures were drawn since (trellis::PreparedPicture). It also keeps a small copy of the
 * picture, made while it is prepared (preview), which the operator's lists and sample boxes draw
 * without decoding anything.
 *
 * Threads: every operation is thread-safe. A file is decoded outside the cache's lock, once
 * even when several threads ask for it at the same time; holders only read and draw the
 * images (they are const). */
#ifndef TRELLIS_CACHEDIMAGE_H
#define TRELLIS_CACHEDIMAGE_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <Trellis/preparedpicture.h>
#include <Trellis/ximage.h>
#include <vellrt/vlstring.h>

class CachedImageManager;

/* Why a picture file did not load (its loadStatus), as words that follow its name: "is not
 * there", "is not a picture this suite reads", "is too large". */
vell::VLString pictureProblem(vl_status status);

/* An XImage kept by the cache; only the cache creates one. Its size is the prepared size. */
class CachedImage final : public XImage {
public:
    ~CachedImage() = default;

    /* The picture as it goes to a display: the file's bytes as they were read, or the picture
     * encoded again at its prepared size; empty when it did not load. */
    const std::vector<std::uint8_t>& preparedBytes() const noexcept;
    /* The name those bytes go under: the file's name, with the extension of their format
     * added when the file's own does not name it (".jfif", none, a PNG named ".jpg"). */
    const vell::VLString& preparedName() const noexcept { return m_preparedName; }
    /* Whether this is a stand-in for a picture still being prepared (preparedOrPending): it is
     * not loaded, names the file, and is never kept by the cache. */
    bool pending() const noexcept { return m_pending; }
    /* The picture's size in its file; (0, 0) when it did not load. */
    CSize fileSize() const noexcept { return m_fileSize; }
    /* Whether the pixels are decoded now: drawing the image then decodes nothing. */
    bool holdsPixels() const { return m_prepared && m_prepared->holdsPixels(); }
    /* The picture within kPreviewSize, its proportions kept, made while it was prepared and
     * held as long as the image: what a small box shows without decoding. Empty when it did
     * not load. */
    const XImage& preview() const noexcept { return m_preview; }
    /* The pixels when they are decoded now, else a null image: never decodes. */
    QImage heldPixels() const { return m_prepared ? m_prepared->heldPixels() : QImage(); }
    static constexpr int kPreviewWidth = 160;
    static constexpr int kPreviewHeight = 120;

private:
    friend class CachedImageManager;
    CachedImage() = default;
    /* Reads the file once and prepares what was read within bound (0 x 0: at its own size);
     * bytes past maxBytes are encoded again. */
    bool prepare(const vell::VLString& file, CSize bound, std::size_t maxBytes);

    std::shared_ptr<const trellis::PreparedPicture> m_prepared;
    XImage m_preview;
    bool m_pending = false;
    vell::VLString m_preparedName;
    CSize m_fileSize;
};

using CachedImageRef = std::shared_ptr<const CachedImage>;

class CachedImageManager {
public:
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t(256) << 20;
    /* Images nobody holds that are kept at most, whatever their size. */
    static constexpr std::size_t kMaxUnheldEntries = 1024;

    explicit CachedImageManager(std::size_t budgetBytes = kDefaultBudgetBytes);
    ~CachedImageManager();
    CachedImageManager(const CachedImageManager&) = delete;
    CachedImageManager& operator=(const CachedImageManager&) = delete;

    /* A handle to the image of file, loaded on first use (or again, after a failed load, once
     * the file has changed); null for an empty name. */
    CachedImageRef findOrCreate(const vell::VLString& file);
    CachedImageRef add(const vell::VLString& file) { return findOrCreate(file); }
    /* One more reference to an image already held (null passes through). */
    CachedImageRef add(const CachedImageRef& image) { return image; }
    /* findOrCreate of every file, several loaded at once (up to kPrepareThreads threads, the
     * calling one among them): a handle to each, in the order of files. */
    std::vector<CachedImageRef> prepareAll(const std::vector<vell::VLString>& files);
    static constexpr unsigned kPrepareThreads = 4;
    /* The cached image of file without loading anything; null when it is not cached. */
    CachedImageRef find(const vell::VLString& file);
    /* The image of file as the next request would give it, without loading anything: null
     * when it is not cached, still loading, or would be loaded again (its file changed since).
     * A failed load is given while its file stays as it was. */
    CachedImageRef findPrepared(const vell::VLString& file);
    /* Never reads the file: the image of file as findPrepared gives it, else a stand-in that
     * names the file until it is prepared (CachedImage::pending); null for an empty name. Who
     * asks has it prepared elsewhere (findOrCreate on a worker) and then takes current(). */
    CachedImageRef preparedOrPending(const vell::VLString& file);
    /* The prepared image a stand-in stands for once it is there; any other image (and a
     * stand-in whose picture is not prepared yet) as it is. Reads no file. */
    CachedImageRef current(const CachedImageRef& image);
    /* Whether the file of a loaded image was changed on disk since it was read (it is there
     * with another modification time or size): the next request prepares it again. False for
     * null, for an image that did not load and for one the cache no longer keeps. */
    bool changedOnDisk(const CachedImageRef& image);
    /* Gives the reference back (the handle becomes null) and frees what the budget no longer
     * allows. */
    void remove(CachedImageRef& image);

    /* References held outside the cache to the image of file; 0 when none or not cached. */
    long holders(const vell::VLString& file);
    void setMemoryBudget(std::size_t bytes);
    std::size_t memoryBudget() const;
    /* Bytes of the images nobody holds that the cache keeps. */
    std::size_t unheldBytes() const;
    /* Entries (files) the cache knows. */
    std::size_t size() const;
    /* Frees unheld images beyond the budget. */
    void trim();

    /* Pictures loaded from now on are prepared within bound (0 x 0, the default: each at its
     * own size) and their bytes kept at most maxBytes (larger ones are encoded again; the
     * default keeps every file's own). Images loaded before keep how they were prepared. */
    void setPreparedBound(CSize bound, std::size_t maxBytes);
    /* Widens a bound that is set to take in size (the largest display's), keeping maxBytes;
     * pictures kept at their own size stay so. */
    void widenPreparedBound(CSize size);
    CSize preparedBound() const;
    std::size_t preparedMaxBytes() const;

private:
    struct FileStamp {
        bool exists = false;
        std::int64_t modifiedNs = 0;
        std::int64_t bytes = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Entry {
        std::shared_ptr<CachedImage> image; // null while the first load runs
        bool loading = false;
        FileStamp stamp;                    // taken before the last load
        std::size_t bytes = 0;
        std::uint64_t lastUse = 0;
        vell::VLString key;                 // the canonical path
        std::vector<vell::VLString> aliases; // absolute names that lead here
    };

    static vell::VLString canonicalKey(const vell::VLString& file);
    static FileStamp stampOf(const vell::VLString& path);
    bool isHeld(const Entry& entry) const;
    bool needsReload(const Entry& entry) const;
    CachedImageRef hit(Entry& entry);
    Entry* lookupLocked(const vell::VLString& file, const vell::VLString& key);
    void rememberAlias(const vell::VLString& file, Entry& entry);
    void trimLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_loaded;
    std::unordered_map<vell::VLString, std::unique_ptr<Entry>> m_entries; // by canonical path
    std::unordered_map<vell::VLString, Entry*> m_aliases;                 // absolute name as given
    std::size_t m_budgetBytes;
    CSize m_preparedBound;
    std::size_t m_preparedMaxBytes = SIZE_MAX;
    unsigned m_nextId = 1;
    std::uint64_t m_tick = 0;
};

/* The process's image cache, built when the toolkit loads. */
extern CachedImageManager theImageMgr;

#endif

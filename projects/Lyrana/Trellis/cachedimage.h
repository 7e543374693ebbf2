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
 * size has changed. Ids run from 1 in the order of successful loads and are never reused.
 * A loaded image keeps the bytes its file held when it was read: what it shows can be sent on
 * as it is shown, whether or not the file is still there (a drive pulled, a file moved).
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

#include <Trellis/ximage.h>
#include <vellrt/vlstring.h>

class CachedImageManager;

/* An XImage kept by the cache; only the cache creates one. */
class CachedImage : public XImage {
public:
    ~CachedImage() = default;

    /* The bytes of the file the image was decoded from, as they were read; empty when it did
     * not load. */
    const std::vector<std::uint8_t>& fileBytes() const noexcept { return m_fileBytes; }

private:
    friend class CachedImageManager;
    CachedImage() = default;
    /* Reads the file once, decodes what was read and keeps it. */
    bool loadKeepingBytes(const vell::VLString& file);

    std::vector<std::uint8_t> m_fileBytes;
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
    /* The cached image of file without loading anything; null when it is not cached. */
    CachedImageRef find(const vell::VLString& file);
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
    unsigned m_nextId = 1;
    std::uint64_t m_tick = 0;
};

/* The process's image cache, built when the toolkit loads. */
extern CachedImageManager theImageMgr;

#endif

// The image cache: counted handles, canonical keys, a memory budget and reloads of failed files.
#include "cachedimage.h"

#include <vellrt/vlfile.h>

#include <QByteArray>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace {

// A name used in many spellings (from outside input) must not grow the alias table forever.
constexpr std::size_t kMaxAliasesPerEntry = 16;

bool isAbsolute(const vell::VLString& file)
{
    return file.length() > 0 && file.utf16()[0] == u'/';
}

} // namespace

bool CachedImage::loadKeepingBytes(const vell::VLString& file)
{
    std::vector<std::uint8_t> bytes;
    if (vell::VLFile::readAll(file, bytes) != VL_STATUS_SUCCESS)
        return load(file, 0); // which tells why it does not load
    const QByteArray read = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (!loadFileBytes(read, file, 0))
        return false;
    m_fileBytes = std::move(bytes);
    return true;
}

CachedImageManager::CachedImageManager(std::size_t budgetBytes) : m_budgetBytes(budgetBytes) {}

CachedImageManager::~CachedImageManager() = default;

vell::VLString CachedImageManager::canonicalKey(const vell::VLString& file)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path given(file.toUtf8());
    fs::path absolute = fs::absolute(given, error);
    if (error)
        absolute = given;
    // weakly_canonical also serves files that do not exist yet (a later retry finds them).
    fs::path canonical = fs::weakly_canonical(absolute, error);
    if (error)
        canonical = absolute.lexically_normal();
    return vell::VLString(canonical.string());
}

CachedImageManager::FileStamp CachedImageManager::stampOf(const vell::VLString& path)
{
    struct stat info {};
    if (::stat(path.toUtf8().c_str(), &info) != 0)
        return {};
    return {true, std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            std::int64_t(info.st_size)};
}

bool CachedImageManager::isHeld(const Entry& entry) const
{
    return entry.loading || (entry.image && entry.image.use_count() > 1);
}

bool CachedImageManager::needsReload(const Entry& entry) const
{
    return entry.image && !entry.image->isLoaded() && stampOf(entry.key) != entry.stamp;
}

CachedImageRef CachedImageManager::hit(Entry& entry)
{
    entry.lastUse = ++m_tick;
    return entry.image;
}

CachedImageManager::Entry* CachedImageManager::lookupLocked(const vell::VLString& file, const vell::VLString& key)
{
    if (const auto alias = m_aliases.find(file); alias != m_aliases.end())
        return alias->second;
    if (key.isEmpty())
        return nullptr;
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second.get();
}

void CachedImageManager::rememberAlias(const vell::VLString& file, Entry& entry)
{
    if (!isAbsolute(file) || entry.aliases.size() >= kMaxAliasesPerEntry || m_aliases.count(file))
        return;
    m_aliases.emplace(file, &entry);
    entry.aliases.push_back(file);
}

CachedImageRef CachedImageManager::findOrCreate(const vell::VLString& file)
{
    if (file.isEmpty())
        return {};
    {
        // The fast path: a name seen before whose image is ready.
        std::lock_guard lock(m_mutex);
        if (Entry* entry = lookupLocked(file, vell::VLString());
            entry && !entry->loading && entry->image && !needsReload(*entry))
            return hit(*entry);
    }
    const vell::VLString key = canonicalKey(file);
    std::unique_lock lock(m_mutex);
    Entry* entry = nullptr;
    for (;;) {
        const auto it = m_entries.find(key);
        if (it == m_entries.end()) {
            entry = m_entries.emplace(key, std::make_unique<Entry>()).first->second.get();
            entry->key = key;
            break;
        }
        entry = it->second.get();
        if (entry->loading) {
            m_loaded.wait(lock);
            continue;
        }
        rememberAlias(file, *entry);
        if (!needsReload(*entry))
            return hit(*entry);
        break;
    }
    rememberAlias(file, *entry);
    entry->loading = true;
    lock.unlock();

    // The stamp is taken first, so that a change during the load causes another one later.
    const FileStamp stamp = stampOf(key);
    std::shared_ptr<CachedImage> image;
    try {
        image.reset(new CachedImage());
        image->loadKeepingBytes(file);
    } catch (...) {
        lock.lock();
        entry->loading = false;
        m_loaded.notify_all();
        throw;
    }

    lock.lock();
    if (image->isLoaded())
        image->id(m_nextId++);
    entry->image = std::move(image);
    entry->stamp = stamp;
    entry->bytes = entry->image->isLoaded()
                       ? std::size_t(entry->image->image().sizeInBytes()) + entry->image->fileBytes().size()
                       : 0;
    entry->loading = false;
    CachedImageRef handle = hit(*entry);
    m_loaded.notify_all();
    trimLocked();
    return handle;
}

CachedImageRef CachedImageManager::find(const vell::VLString& file)
{
    if (file.isEmpty())
        return {};
    const vell::VLString key = canonicalKey(file);
    std::lock_guard lock(m_mutex);
    Entry* entry = lookupLocked(file, key);
    if (!entry || entry->loading || !entry->image)
        return {};
    return hit(*entry);
}

void CachedImageManager::remove(CachedImageRef& image)
{
    if (!image)
        return;
    image.reset();
    std::lock_guard lock(m_mutex);
    trimLocked();
}

long CachedImageManager::holders(const vell::VLString& file)
{
    if (file.isEmpty())
        return 0;
    const vell::VLString key = canonicalKey(file);
    std::lock_guard lock(m_mutex);
    const Entry* entry = lookupLocked(file, key);
    return entry && entry->image ? entry->image.use_count() - 1 : 0;
}

void CachedImageManager::setMemoryBudget(std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_budgetBytes = bytes;
    trimLocked();
}

std::size_t CachedImageManager::memoryBudget() const
{
    std::lock_guard lock(m_mutex);
    return m_budgetBytes;
}

std::size_t CachedImageManager::unheldBytes() const
{
    std::lock_guard lock(m_mutex);
    std::size_t total = 0;
    for (const auto& [key, entry] : m_entries) {
        if (!isHeld(*entry))
            total += entry->bytes;
    }
    return total;
}

std::size_t CachedImageManager::size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void CachedImageManager::trim()
{
    std::lock_guard lock(m_mutex);
    trimLocked();
}

void CachedImageManager::trimLocked()
{
    std::vector<Entry*> unheld;
    std::size_t bytes = 0;
    for (const auto& [key, entry] : m_entries) {
        if (!isHeld(*entry)) {
            unheld.push_back(entry.get());
            bytes += entry->bytes;
        }
    }
    if (bytes <= m_budgetBytes && unheld.size() <= kMaxUnheldEntries)
        return;
    std::sort(unheld.begin(), unheld.end(), [](const Entry* a, const Entry* b) { return a->lastUse < b->lastUse; });
    std::size_t count = unheld.size();
    for (Entry* entry : unheld) {
        if (bytes <= m_budgetBytes && count <= kMaxUnheldEntries)
            break;
        bytes -= entry->bytes;
        --count;
        for (const vell::VLString& alias : entry->aliases)
            m_aliases.erase(alias);
        m_entries.erase(entry->key);
    }
}

CachedImageManager theImageMgr;

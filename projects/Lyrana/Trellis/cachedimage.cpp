// The image cache: counted handles, canonical keys, a memory budget and reloads of failed files.
#include "cachedimage.h"

#include <Trellis/internal/imageload.h>

#include <vellrt/vlfile.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>
#include <thread>
#include <initializer_list>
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

// A picture file larger than this is not read at all.
constexpr std::size_t kMaxPictureFileBytes = std::size_t(512) << 20;
// The quality of a picture encoded again as JPEG: at its display size it looks as the original.
constexpr int kPreparedJpegQuality = 90;

bool hasExtension(const vell::VLString& file, std::initializer_list<const char*> extensions)
{
    const QString name = QString::fromStdString(file.toUtf8());
    for (const char* extension : extensions)
        if (name.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    return false;
}

// The name bytes of format go under: file's own when its extension names the format as every
// display knows it, else with that extension added ("photo.jfif.jpg", "download.jpg.png"), so
// that a display that goes by the name takes them as what they are.
vell::VLString nameOfFormat(const vell::VLString& file, const QByteArray& format)
{
    if (format == "jpeg")
        return hasExtension(file, {".jpg", ".jpeg"}) ? file : file + vell::VLString(".jpg");
    for (const char* known : {"png", "gif", "bmp"}) {
        const std::string extension = std::string(".") + known;
        if (format == known)
            return hasExtension(file, {extension.c_str()}) ? file : file + vell::VLString(extension);
    }
    return file;
}

// Whether every display takes bytes of format as they are: the types a projector stores by
// their content. Any other picture this suite reads (an icon, a PPM, an SVG) goes encoded again.
bool isSentAsItIs(const QByteArray& format)
{
    return format == "jpeg" || format == "png" || format == "gif" || format == "bmp";
}

} // namespace

vell::VLString pictureProblem(vl_status status)
{
    switch (status) {
    case VL_STATUS_SUCCESS: return vell::VLString();
    case VL_STATUS_TOO_LARGE:
    case VL_STATUS_OUT_OF_MEMORY: return vell::VLString("is too large");
    case VL_STATUS_PARSE_ERROR:
    case VL_STATUS_NOT_SUPPORTED: return vell::VLString("is not a picture this suite reads (or its file is cut short)");
    default: return vell::VLString("is not there");
    }
}

const std::vector<std::uint8_t>& CachedImage::preparedBytes() const noexcept
{
    static const std::vector<std::uint8_t> none;
    return m_prepared ? m_prepared->bytes() : none;
}

bool CachedImage::prepare(const vell::VLString& file, CSize bound, std::size_t maxBytes)
{
    std::vector<std::uint8_t> bytes;
    // Prepared beside the window thread: a file slow to open (under another process's lease)
    // is waited for, never taken for one that is not there.
    const vl_status read =
        vell::VLFile::readAll(file, bytes, kMaxPictureFileBytes, vell::VLAtomicFile::LeaseWait::untilGiven);
    if (read != VL_STATUS_SUCCESS)
        return loadFailed(file, read == VL_STATUS_TOO_LARGE ? VL_STATUS_TOO_LARGE : VL_STATUS_NOT_FOUND);
    const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    trellis::internal::BoundedDecode decoded = trellis::internal::decodeWithin(view, QSize(bound.cx, bound.cy));
    if (decoded.status != VL_STATUS_SUCCESS)
        return loadFailed(file, decoded.status);

    QByteArray format = decoded.format;
    const bool resized = decoded.image.size() != decoded.fileSize || bytes.size() > maxBytes;
    if (resized || decoded.turned || !isSentAsItIs(format)) {
        // Encoded again at the size the displays need: what goes is what they show, never more
        // than one message holds. A photo whose file says to turn it goes turned, without the
        // tag, so that every display shows it upright and none turns it twice. A picture of a
        // type the displays do not take goes as a PNG, as it is shown here (a photo made
        // smaller goes as a JPEG unless it has transparency).
        const bool png = decoded.transparent || (!resized && !isSentAsItIs(format));
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        if (!decoded.image.save(&buffer, png ? "PNG" : "JPEG", png ? -1 : kPreparedJpegQuality))
            return loadFailed(file, VL_STATUS_OUT_OF_MEMORY);
        if (std::size_t(encoded.size()) > maxBytes)
            return loadFailed(file, VL_STATUS_TOO_LARGE);
        // A vector of its own: the file's bytes (far more) go instead of staying as its capacity.
        bytes = std::vector<std::uint8_t>(encoded.begin(), encoded.end());
        format = png ? "png" : "jpeg";
    }
    const CSize prepared(decoded.image.width(), decoded.image.height());
    const QSize previewBox(kPreviewWidth, kPreviewHeight);
    const QSize shown = decoded.image.size();
    m_preview.adoptPixels(shown.width() > previewBox.width() || shown.height() > previewBox.height()
                              ? decoded.image.scaled(previewBox, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : decoded.image);
    m_fileSize = CSize(decoded.fileSize.width(), decoded.fileSize.height());
    m_preparedName = nameOfFormat(file, format);
    m_prepared = trellis::PreparedPicture::make(std::move(bytes), std::move(decoded.image));
    loadDeferred(m_prepared, prepared, file, 0);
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
    if (!entry.image)
        return false;
    // A loaded picture whose file went (a drive pulled) keeps what it was read as.
    const FileStamp now = stampOf(entry.key);
    return now != entry.stamp && (now.exists || !entry.image->isLoaded());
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
    const CSize bound = m_preparedBound;
    const std::size_t maxBytes = m_preparedMaxBytes;
    lock.unlock();

    // The stamp is taken first, so that a change during the load causes another one later.
    const FileStamp stamp = stampOf(key);
    std::shared_ptr<CachedImage> image;
    try {
        image.reset(new CachedImage());
        image->prepare(file, bound, maxBytes);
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
    // The pixels are counted by the prepared pictures' own budget.
    entry->bytes = entry->image->isLoaded() ? entry->image->preparedBytes().size() : 0;
    entry->loading = false;
    CachedImageRef handle = hit(*entry);
    m_loaded.notify_all();
    trimLocked();
    return handle;
}

std::vector<CachedImageRef> CachedImageManager::prepareAll(const std::vector<vell::VLString>& files)
{
    std::vector<CachedImageRef> handles(files.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++)
            handles[i] = findOrCreate(files[i]);
    };
    const std::size_t helpers = std::min<std::size_t>(kPrepareThreads, files.size()) - (files.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    return handles;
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

CachedImageRef CachedImageManager::findPrepared(const vell::VLString& file)
{
    if (file.isEmpty())
        return {};
    const vell::VLString key = canonicalKey(file);
    std::lock_guard lock(m_mutex);
    Entry* entry = lookupLocked(file, key);
    if (!entry || entry->loading || !entry->image || needsReload(*entry))
        return {};
    return hit(*entry);
}

CachedImageRef CachedImageManager::preparedOrPending(const vell::VLString& file)
{
    if (file.isEmpty())
        return {};
    if (CachedImageRef prepared = findPrepared(file))
        return prepared;
    std::shared_ptr<CachedImage> standIn(new CachedImage());
    // Not loaded, with no pixels to come: only its file's name.
    standIn->loadDeferred(nullptr, CSize(), file, 0);
    standIn->m_pending = true;
    return standIn;
}

CachedImageRef CachedImageManager::current(const CachedImageRef& image)
{
    if (!image || !image->pending())
        return image;
    CachedImageRef prepared = findPrepared(image->filename());
    return prepared ? prepared : image;
}

bool CachedImageManager::changedOnDisk(const CachedImageRef& image)
{
    if (!image || !image->isLoaded())
        return false;
    const vell::VLString key = canonicalKey(image->filename());
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || it->second->loading)
        return false;
    const FileStamp now = stampOf(key);
    const Entry& entry = *it->second;
    // The image given before the entry was loaded again is older still.
    return entry.image != image || (now.exists && now != entry.stamp);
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

void CachedImageManager::setPreparedBound(CSize bound, std::size_t maxBytes)
{
    std::lock_guard lock(m_mutex);
    m_preparedBound = bound;
    m_preparedMaxBytes = maxBytes;
}

void CachedImageManager::widenPreparedBound(CSize size)
{
    std::lock_guard lock(m_mutex);
    if (m_preparedBound.cx > 0 && m_preparedBound.cy > 0)
        m_preparedBound = CSize(std::max(m_preparedBound.cx, size.cx), std::max(m_preparedBound.cy, size.cy));
}

CSize CachedImageManager::preparedBound() const
{
    std::lock_guard lock(m_mutex);
    return m_preparedBound;
}

std::size_t CachedImageManager::preparedMaxBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_preparedMaxBytes;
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

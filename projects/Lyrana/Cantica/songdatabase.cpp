// The song database: open, scan of the Song Files folder, look-ups, removal, reload, sorting
// and the index file. Imports are in songdatabaseimport.cpp.
#include <Cantica/songdatabase.h>

#include <Cantica/canticalog.h>
#include <Cantica/songconfig.h>
#include <Cantica/songsearch.h>

#include "internal/songfilehelpers.h"

#include <Tallydb/dbdatabase.h>
#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>
#include <vellrt/vluuid.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

using vell::VLString;

namespace cantica {

namespace {

std::u16string uuidKey(const VLString& uuid)
{
    return SongDBTextEntry::foldCase(uuid.utf16());
}

// Whether the index's "YYYYMMDDhhmmss" stamp names the file time (seconds since 1970) in
// local time; without formatting text, as it runs once per song file at every open.
bool stampMatches(const VLString& stamp, int64_t seconds)
{
    time_t time = static_cast<time_t>(seconds);
    tm parts{};
    if (stamp.length() != 14 || !localtime_r(&time, &parts))
        return false;
    const int fields[] = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
    const int widths[] = {4, 2, 2, 2, 2, 2};
    int position = 0;
    for (size_t i = 0; i < std::size(fields); ++i) {
        int value = 0;
        for (int digit = 0; digit < widths[i]; ++digit, ++position) {
            char16_t c = stamp[position];
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        if (value != fields[i])
            return false;
    }
    return true;
}

// The line before the first section that marks an index whose sections are sealed.
const VLString kFormatKey("version");
const VLString kFormat("2");

// A file name from the folder as text; the plain ASCII names most files have are widened
// directly, without a converted copy to copy again.
std::u16string nameOf(const char* utf8)
{
    const size_t length = std::strlen(utf8);
    if (std::any_of(utf8, utf8 + length, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return VLString(utf8, length).utf16();
    return std::u16string(utf8, utf8 + length);
}

// The regular files of a folder (links followed) by name, with their modification times in
// seconds and their stamps: one directory read and one stat per name, where asking per file
// would take three.
template <class ListedFile>
std::unordered_map<std::u16string, ListedFile> listRegularFiles(const VLString& folder)
{
    std::unordered_map<std::u16string, ListedFile> files;
    DIR* directory = ::opendir(folder.toUtf8().c_str());
    if (!directory)
        return files;
    int fd = ::dirfd(directory);
    while (dirent* item = ::readdir(directory)) {
        struct stat status;
        if (::fstatat(fd, item->d_name, &status, 0) == 0 && S_ISREG(status.st_mode))
        {
            SongFileStamp stamp;
            stamp.bytes = static_cast<int64_t>(status.st_size);
            stamp.modifiedNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
            stamp.identified = true;
            stamp.device = static_cast<uint64_t>(status.st_dev);
            stamp.inode = static_cast<uint64_t>(status.st_ino);
            files.emplace(nameOf(item->d_name), ListedFile{static_cast<int64_t>(status.st_mtim.tv_sec), stamp});
        }
    }
    ::closedir(directory);
    return files;
}

} // namespace

SongDatabase::SongDatabase() : m_db(std::make_unique<db::DBDatabase>())
{
    m_index.setCaseSensitive(false); // sections are named by UUIDs, which match without case
}

SongDatabase::~SongDatabase()
{
    close();
}

VLString SongDatabase::indexFileName()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        std::snprintf(host, sizeof host, "localhost");
    // A host name is one name already; cleaning keeps a strange one from leaving the folder.
    return "songdb-" + vell::VLFilename::makeSafeFileName(VLString(host), "localhost") + VLString(".ini");
}

vl_status SongDatabase::open()
{
    return open(theAppConfig().getSongDatabaseDir());
}

vl_status SongDatabase::open(const VLString& databaseDir)
{
    close();
    if (databaseDir.isEmpty()) {
        // No folder yet (the configuration not read): every path would be taken from the
        // current folder, and the index written there. The database stays closed and empty.
        m_databaseDir = m_filesDir = m_indexPath = VLString();
        m_index.clear();
        canticaLog().warning("the song database was opened without a folder; it stays empty");
        return VL_STATUS_INVALID_ARGUMENT;
    }
    m_databaseDir = databaseDir;
    m_filesDir = vell::VLFilename::concatPaths(databaseDir, "Song Files");
    m_indexPath = vell::VLFilename::concatPaths(databaseDir, indexFileName());
    // Saves killed half-way leave their temporary files in the folders the database writes
    // in; nothing else would remove them if no song or index is saved there again.
    vell::VLAtomicFile::removeStaleTemporaries(m_databaseDir);
    vell::VLAtomicFile::removeStaleTemporaries(m_filesDir);
    m_changed = false;
    m_index.clear();
    m_listing = listRegularFiles<ListedFile>(m_filesDir);
    m_listingValid = true;
    bool indexRead = false;
    if (vell::VLFileInfo::exists(m_indexPath)) {
        indexRead = m_index.load(m_indexPath) == VL_STATUS_SUCCESS;
        if (!indexRead)
            canticaLog().warning("song index \"%s\" could not be read: status 0x%08X; it is built again",
                                 m_indexPath.toUtf8().c_str(), m_index.status());
    }

    const IndexForm form = indexForm();
    std::unordered_map<std::u16string, VLString> retaken;
    const int unsealed = readIndexSections(retaken, form);
    if (indexRead && (form == IndexForm::damaged || unsealed > 0))
        logIndexDamage(form, unsealed);
    // Files whose sealed sections were damaged are read again before the scan, under the
    // UUIDs their sections named.
    for (const auto& [filename, uuid] : retaken) {
        if (findEntryByFilename(VLString(filename)))
            continue;
        if (SongDBFileEntry* entry = addFileEntry(vell::VLFilename::concatPaths(m_filesDir, VLString(filename)), uuid))
            entry->m_song.reset(); // read again when asked for, as after an open from the index
    }
    const bool rebuild = form != IndexForm::sealed;
    scanSongFolder();
    m_listing.clear();
    m_listingValid = false;
    takeInLeftNewSongs();
    if (rebuild)
        rebuildIndex(); // stray lines dropped, or an index of the earlier form sealed
    sortTextEntries();
    // The filter's buffer is made here, with the rest of the open, so that the first
    // keystroke finds it ready.
    searchIndex();
    if (!m_changed)
        return VL_STATUS_SUCCESS;
    const vl_status status = saveDatabaseFiles();
    // An open that wrote the index read song files (a first open, or files that changed) and
    // let each song go again: the heap they took is handed back to the system, so that a
    // large library's first start does not hold more memory than every start after it.
    ::malloc_trim(0);
    return status;
}

SongDatabase::IndexForm SongDatabase::indexForm() const
{
    if (!indexHasStrayLines() && m_index.getString(VLString(), kFormatKey) == kFormat)
        return IndexForm::sealed;
    // Only an index of the earlier form starts with its first section and has no seal
    // anywhere; anything else lost or changed its format line, whatever it says now.
    bool preamble = false;
    m_index.forEachLine(VLString(), [&preamble](std::u16string_view, std::u16string_view, bool) { preamble = true; });
    bool sections = false;
    bool sealLines = false;
    m_index.forEachSection([&](const VLString& section) {
        sections = true;
        sealLines = sealLines || SongDBFileEntry::sectionHasSeal(m_index, section);
    });
    return !preamble && sections && !sealLines ? IndexForm::earlier : IndexForm::damaged;
}

void SongDatabase::logIndexDamage(IndexForm form, int unsealed) const
{
    std::string reasons;
    if (form == IndexForm::damaged)
        reasons = "its first line is not \"" + kFormatKey.toUtf8() + "=" + kFormat.toUtf8() + "\"";
    if (unsealed > 0)
        reasons += (reasons.empty() ? "" : ", ") + std::to_string(unsealed) +
                   (unsealed == 1 ? " section fails its seal" : " sections fail their seals");
    canticaLog().warning("song index \"%s\" is damaged (%s); it is built again from the song files",
                         m_indexPath.toUtf8().c_str(), reasons.c_str());
}

int SongDatabase::readIndexSections(std::unordered_map<std::u16string, VLString>& retaken, IndexForm form)
{
    // An index of the sealed form is taken section by section as far as the seals hold. One
    // whose format line is damaged is not trusted at all: every section is taken again from
    // its song file, its name and UUID only saying which file and, for a file without a UUID
    // of its own, under which UUID. Only the earlier form is read by the section rules alone.
    const bool sealed = form != IndexForm::earlier;
    const bool trusted = form == IndexForm::sealed;
    int unsealed = 0;
    std::vector<VLString> dropped;
    std::vector<VLString> repeated;
    // Names match without case, so a second section whose name differs only in case reads
    // (and would be removed) as the first: such names are mended after the loop. The index
    // compares its names so too, and knows whether any repeats; only then are the names
    // looked up in a set of their own (an index without them makes none).
    const bool repeats = m_index.hasRepeatedSectionNames();
    std::unordered_set<std::u16string> seen;
    bool seenNameless = false;
    size_t sectionCount = 0;
    m_index.forEachSection([&sectionCount](const VLString&) { ++sectionCount; });
    // Room for every song at once (texts: mostly two or three a song): the lists would
    // otherwise be copied as they grow, and a new process pays for every page it touches, not
    // for room it leaves untouched.
    m_files.reserve(sectionCount);
    m_textEntries.reserve(sectionCount * 3);
    m_byUuid.reserve(sectionCount);
    m_byFilename.reserve(sectionCount);
    m_index.forEachSection([&](const VLString& section) {
        if (section.isEmpty() ? std::exchange(seenNameless, true) : repeats && !seen.insert(uuidKey(section)).second) {
            repeated.push_back(section);
            return;
        }
        const bool sealHolds = !sealed || section.isEmpty() || SongDBFileEntry::sectionIsSealed(m_index, section);
        unsealed += sealHolds ? 0 : 1;
        if (sealed && !section.isEmpty() && (!trusted || !sealHolds)) {
            // Damaged: its values cannot be trusted, but its file name and UUID say which
            // file to read again and under which UUID.
            VLString filename;
            VLString uuid;
            SongDBFileEntry::sectionIdentity(m_index, section, filename, uuid);
            if (SongDBFileEntry::isPlainFileName(filename) && songFileExists(filename))
                retaken.emplace(filename.utf16(), uuid);
            m_changed = true;
            dropped.push_back(section);
            return;
        }
        auto entry = std::make_unique<SongDBFileEntry>(*this);
        bool loaded = !section.isEmpty() && entry->load(m_index, section);
        // A second section for a file or UUID already taken (an index edited by hand) is
        // dropped: the scan adds the file again under a UUID of its own.
        if (loaded && (findEntryByUUID(entry->uuid()) || findEntryByFilename(entry->filename()))) {
            removeTextEntriesForFile(entry.get());
            loaded = false;
        }
        if (!loaded) {
            m_changed = true;
            dropped.push_back(section);
            return;
        }
        m_files.push_back(entry.get());
        indexEntry(entry.release());
    });
    for (const VLString& section : dropped)
        m_index.removeSection(section);
    for (const VLString& section : repeated) {
        while (m_index.removeSection(section))
            m_changed = true;
        if (SongDBFileEntry* entry = findEntryByUUID(section)) {
            entry->song();
            rewriteSection(entry);
            entry->m_song.reset();
        }
    }
    return unsealed;
}

bool SongDatabase::indexHasStrayLines() const
{
    bool stray = false;
    m_index.forEachLine(VLString(), [&stray](std::u16string_view key, std::u16string_view value, bool comment) {
        stray = stray || comment || !VLString(key.data(), key.size()).equalsNoCase(kFormatKey) || value != kFormat.utf16();
    });
    return stray;
}

void SongDatabase::rebuildIndex()
{
    vell::VLIniFile clean;
    clean.setCaseSensitive(false);
    clean.setString(VLString(), kFormatKey, kFormat);
    for (const SongDBFileEntry* entry : m_files) {
        m_index.forEachValue(entry->uuid(), [&](std::u16string_view key, std::u16string_view value) {
            clean.setString(entry->uuid(), VLString(key.data(), key.size()), VLString(value.data(), value.size()));
        });
        SongDBFileEntry::sealSection(clean, entry->uuid());
    }
    m_index = clean;
    m_changed = true;
}

// A changed file gets its section written anew from the song and its texts taken again from
// that section (which is how they read at every later open). Texts are dropped in one pass for
// all changed files, so a folder of files that all changed is refreshed in linear time.
void SongDatabase::scanSongFolder()
{
    std::unordered_map<std::u16string, ListedFile> ownListing;
    if (!m_listingValid)
        ownListing = listRegularFiles<ListedFile>(m_filesDir);
    const std::unordered_map<std::u16string, ListedFile>& listed = m_listingValid ? m_listing : ownListing;
    static const std::u16string kExtension = u".song";
    auto isSongFile = [](const std::u16string& name) {
        if (name.size() < kExtension.size())
            return false;
        for (size_t i = 0; i < kExtension.size(); ++i)
            if (vell::vl_foldCaseChar(name[name.size() - kExtension.size() + i]) != kExtension[i])
                return false;
        return true;
    };
    std::vector<const std::pair<const std::u16string, ListedFile>*> songFiles;
    for (const auto& item : listed)
        if (isSongFile(item.first))
            songFiles.push_back(&item);
    // A fixed order: of two copies of one song that are both new, the first keeps the UUID.
    std::sort(songFiles.begin(), songFiles.end(), [](const auto* a, const auto* b) { return a->first < b->first; });

    std::vector<SongDBFileEntry*> refreshed;
    for (const auto* file : songFiles) {
        auto known = m_byFilename.find(file->first);
        if (known == m_byFilename.end()) {
            // Indexed, the song is read again when asked for, as after an open from the index:
            // a folder of ten thousand new songs is not held in memory at once.
            if (SongDBFileEntry* added = addFileEntry(vell::VLFilename::concatPaths(m_filesDir, VLString(file->first))))
                added->m_song.reset();
            continue;
        }
        SongDBFileEntry* entry = known->second;
        // A file is the one indexed while its time, and its size, time to the nanosecond and
        // identity where the section has them, agree.
        if (stampMatches(entry->updatedStamp(), file->second.modifiedSeconds) &&
            entry->m_fileStamp.matches(file->second.stamp))
            continue;
        VLString path = vell::VLFilename::concatPaths(m_filesDir, VLString(file->first));
        // Read the file again: a new song object, so holders of the old one keep theirs.
        VLString oldUuid = entry->uuid();
        SongRef oldSong = std::move(entry->m_song);
        entry->m_song.reset();
        std::vector<SongDBTextEntry*> oldTexts;
        oldTexts.swap(entry->m_textEntries);
        unindexEntry(entry);
        if (!entry->load(path)) {
            // A file that no longer loads keeps its entry and section as they were and is
            // tried again at the next open.
            entry->m_textEntries.swap(oldTexts);
            entry->m_song = std::move(oldSong);
            indexEntry(entry);
            continue;
        }
        m_index.removeSection(oldUuid);
        entry->updated(vell::VLLocalTime(vell::VLTime::fromSeconds(vell::VLFileInfo::getModifiedTime(path))));
        // As listed before the read: a file changed since is read again at the next open.
        entry->m_fileStamp = file->second.stamp;
        indexEntry(entry);
        rewriteSection(entry);
        entry->m_song.reset();
        // The texts load made and the old ones both go; the section gives the texts again.
        entry->m_textEntries.insert(entry->m_textEntries.end(), oldTexts.begin(), oldTexts.end());
        refreshed.push_back(entry);
    }
    if (refreshed.empty())
        return;
    removeTextEntriesForFiles({refreshed.begin(), refreshed.end()});
    for (SongDBFileEntry* entry : refreshed)
        entry->load(m_index, entry->uuid());
}

SongDBFileEntry* SongDatabase::addFileEntry(const VLString& path, const VLString& knownUuid)
{
    auto entry = std::make_unique<SongDBFileEntry>(*this);
    entry->m_uuid = knownUuid;
    if (!entry->load(path)) {
        removeTextEntriesForFile(entry.get());
        return nullptr;
    }
    int64_t modified = vell::VLFileInfo::getModifiedTime(path);
    if (modified >= 0)
        entry->updated(vell::VLLocalTime(vell::VLTime::fromSeconds(modified)));
    entry->m_fileStamp = SongFileStamp::of(path);
    SongDBFileEntry* added = entry.release();
    m_files.push_back(added);
    indexEntry(added);
    rewriteSection(added);
    return added;
}

SongDBTextEntry* SongDatabase::addTextEntry(SongDBFileEntry* entry, int type, VLString text)
{
    auto* added = new SongDBTextEntry(entry, type, std::move(text));
    m_textEntries.push_back(added);
    entry->m_textEntries.push_back(added);
    m_searchIndex.reset();
    return added;
}

void SongDatabase::rewriteSection(SongDBFileEntry* entry)
{
    m_index.removeSection(entry->uuid());
    entry->save(m_index, entry->uuid());
    m_changed = true;
}

size_t SongDatabase::UuidHash::operator()(std::u16string_view uuid) const noexcept
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char16_t c : uuid)
        hash = (hash ^ vell::vl_foldCaseChar(c)) * 0x100000001B3ull;
    return static_cast<size_t>(hash);
}

bool SongDatabase::UuidEqual::operator()(std::u16string_view a, std::u16string_view b) const noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && vell::vl_foldCaseChar(a[i]) != vell::vl_foldCaseChar(b[i]))
            return false;
    return true;
}

void SongDatabase::indexEntry(SongDBFileEntry* entry)
{
    if (!entry->uuid().isEmpty())
        m_byUuid.emplace(entry->uuid().utf16(), entry);
    m_byFilename.emplace(entry->filename().utf16(), entry);
}

void SongDatabase::unindexEntry(SongDBFileEntry* entry)
{
    auto byUuid = m_byUuid.find(std::u16string_view(entry->uuid().utf16()));
    if (byUuid != m_byUuid.end() && byUuid->second == entry)
        m_byUuid.erase(byUuid);
    auto byName = m_byFilename.find(entry->filename().utf16());
    if (byName != m_byFilename.end() && byName->second == entry)
        m_byFilename.erase(byName);
}

bool SongDatabase::songFileExists(const VLString& filename) const
{
    if (m_listingValid)
        return m_listing.count(filename.utf16()) != 0;
    return vell::VLFileInfo::isFile(vell::VLFilename::concatPaths(m_filesDir, filename));
}

SongDBFileEntry* SongDatabase::findEntryByUUID(const VLString& uuid) const
{
    auto found = m_byUuid.find(std::u16string_view(uuid.utf16()));
    return found == m_byUuid.end() ? nullptr : found->second;
}

SongDBFileEntry* SongDatabase::findEntryByFilename(const VLString& filename) const
{
    auto found = m_byFilename.find(filename.utf16());
    return found == m_byFilename.end() ? nullptr : found->second;
}

VLString SongDatabase::unusedUuid() const
{
    VLString uuid;
    do
        uuid = vell::VLUUID::generate().toString();
    while (findEntryByUUID(uuid));
    return uuid;
}

void SongDatabase::removeTextEntriesForFile(SongDBFileEntry* entry)
{
    removeTextEntriesForFiles({entry});
}

void SongDatabase::removeTextEntriesForFiles(const std::unordered_set<const SongDBFileEntry*>& entries)
{
    std::vector<SongDBTextEntry*> texts;
    for (const SongDBFileEntry* constEntry : entries) {
        auto* entry = const_cast<SongDBFileEntry*>(constEntry);
        texts.insert(texts.end(), entry->m_textEntries.begin(), entry->m_textEntries.end());
        entry->m_textEntries.clear();
    }
    deleteTexts(texts);
}

void SongDatabase::deleteTexts(const std::vector<SongDBTextEntry*>& texts)
{
    if (texts.empty())
        return;
    m_searchIndex.reset();
    std::unordered_set<const SongDBTextEntry*> doomed(texts.begin(), texts.end());
    std::erase_if(m_textEntries, [&doomed](SongDBTextEntry* text) { return doomed.count(text) != 0; });
    for (SongDBTextEntry* text : texts)
        delete text;
}

const SongSearchIndex& SongDatabase::searchIndex() const
{
    if (!m_searchIndex)
        m_searchIndex = std::make_unique<SongSearchIndex>(m_textEntries);
    return *m_searchIndex;
}

// Most comparisons are settled by the first four units of the keys, packed into a number that
// sits beside the entry in one array; only equal beginnings reach the keys themselves, which
// lie scattered in memory.
void SongDatabase::sortTextEntries()
{
    m_searchIndex.reset();
    struct Keyed {
        uint64_t prefix;
        SongDBTextEntry* entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_textEntries.size());
    for (SongDBTextEntry* entry : m_textEntries) {
        const std::u16string& key = entry->sortKey();
        uint64_t prefix = 0;
        for (size_t i = 0; i < 4; ++i)
            prefix = (prefix << 16) | (i < key.size() ? key[i] : 0u);
        keyed.push_back({prefix, entry});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.entry->sortsBefore(*b.entry);
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_textEntries[i] = keyed[i].entry;
}

vl_status SongDatabase::removeEntry(SongDBFileEntry* entry, IndexWrite indexWrite)
{
    auto position = std::find(m_files.begin(), m_files.end(), entry);
    if (!entry || position == m_files.end())
        return VL_STATUS_INVALID_ARGUMENT;
    // The file goes first: a song whose file stays would come back at the next start, so
    // when it cannot be deleted the song stays in the database too.
    const VLString path = entry->path();
    if (SongDBFileEntry::isPlainFileName(entry->filename()) && vell::VLFilename::isInside(m_filesDir, path)) {
        const vl_status removed = vell::VLFile::remove(path);
        if (removed != VL_STATUS_SUCCESS) {
            canticaLog().warning("song file \"%s\" could not be deleted: status 0x%08X", path.toUtf8().c_str(), removed);
            return removed;
        }
    }
    // Removing the section does not set the changed flag: without an index write now the
    // removal reaches the index file with the next write.
    bool changed = m_changed;
    m_index.removeSection(entry->uuid());
    m_changed = changed;
    removeTextEntriesForFile(entry);
    unindexEntry(entry);
    m_files.erase(position);
    delete entry;
    return indexWrite == IndexWrite::now ? saveDatabaseFiles() : VL_STATUS_SUCCESS;
}

vl_status SongDatabase::reload(SongDBFileEntry* entry)
{
    if (!entry || std::find(m_files.begin(), m_files.end(), entry) == m_files.end())
        return VL_STATUS_INVALID_ARGUMENT;
    VLString path = entry->path();
    VLString oldUuid = entry->uuid();
    std::vector<SongDBTextEntry*> oldTexts;
    oldTexts.swap(entry->m_textEntries);
    unindexEntry(entry);
    // A new song object: holders of the old one keep theirs.
    SongRef oldSong = std::move(entry->m_song);
    entry->m_song.reset();
    if (!entry->load(path)) {
        // An edit that left a file which does not load changes nothing here.
        entry->m_textEntries.swap(oldTexts);
        entry->m_song = std::move(oldSong);
        indexEntry(entry);
        return VL_STATUS_PARSE_ERROR;
    }
    deleteTexts(oldTexts);
    m_index.removeSection(oldUuid);
    indexEntry(entry);
    rewriteSection(entry);
    sortTextEntries();
    return flush();
}

vl_status SongDatabase::flush()
{
    return saveDatabaseFiles();
}

vl_status SongDatabase::saveDatabaseFiles()
{
    // Not logged here: the destructor may get here after the log has gone at process exit.
    vl_status status = m_index.save(m_indexPath);
    if (status == VL_STATUS_SUCCESS)
        m_changed = false;
    return status;
}

vl_status SongDatabase::close()
{
    vl_status status = VL_STATUS_SUCCESS;
    if (m_changed && !m_indexPath.isEmpty())
        status = saveDatabaseFiles();
    m_searchIndex.reset();
    for (SongDBTextEntry* text : m_textEntries)
        delete text;
    m_textEntries.clear();
    for (SongDBFileEntry* entry : m_files) {
        entry->m_textEntries.clear();
        delete entry;
    }
    m_files.clear();
    m_byUuid.clear();
    m_byFilename.clear();
    return status;
}

} // namespace cantica

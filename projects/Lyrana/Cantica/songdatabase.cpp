// The song database: open, scan of the Song Files folder, look-ups, removal, reload, sorting
// and the index file. Imports are in songdatabaseimport.cpp.
#include <Cantica/songdatabase.h>

#include <Cantica/canticalog.h>
#include <Cantica/songconfig.h>

#include "internal/songfilehelpers.h"

#include <Tallydb/dbdatabase.h>
#include <vellrt/vlfile.h>
#include <vellrt/vluuid.h>

#include <algorithm>
#include <unistd.h>

using vell::VLString;

namespace cantica {

namespace {

// Whole seconds: the index keeps no more, so finer times would refresh every file each open.
int64_t wholeSeconds(const vell::VLLocalTime& time)
{
    return time.toTime().seconds();
}

std::u16string uuidKey(const VLString& uuid)
{
    return SongDBTextEntry::foldCase(uuid.utf16());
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
    return open(theAppConfig.getSongDatabaseDir());
}

vl_status SongDatabase::open(const VLString& databaseDir)
{
    close();
    m_databaseDir = databaseDir;
    m_filesDir = vell::VLFilename::concatPaths(databaseDir, "Song Files");
    m_indexPath = vell::VLFilename::concatPaths(databaseDir, indexFileName());
    m_changed = false;
    m_index.clear();
    if (vell::VLFileInfo::exists(m_indexPath) && m_index.load(m_indexPath) != VL_STATUS_SUCCESS)
        canticaLog().warning("song index \"%s\" could not be read: status 0x%08X; it is built again",
                             m_indexPath.toUtf8().c_str(), m_index.status());

    std::vector<VLString> dropped;
    vell::VLStringArray sections = m_index.getSections();
    for (int i = 0; i < sections.size(); ++i) {
        auto entry = std::make_unique<SongDBFileEntry>(*this);
        bool loaded = !sections[i].isEmpty() && entry->load(m_index, sections[i]);
        // A second section for a file or UUID already taken (an index edited by hand) is
        // dropped: the scan adds the file again under a UUID of its own.
        if (loaded && (findEntryByUUID(entry->uuid()) || findEntryByFilename(entry->filename()))) {
            removeTextEntriesForFile(entry.get());
            loaded = false;
        }
        if (!loaded) {
            m_changed = true;
            dropped.push_back(sections[i]);
            continue;
        }
        m_files.push_back(entry.get());
        indexEntry(entry.release());
    }
    for (const VLString& section : dropped)
        m_index.removeSection(section);

    scanSongFolder();
    sortTextEntries();
    return m_changed ? saveDatabaseFiles() : VL_STATUS_SUCCESS;
}

// A changed file gets its section written anew from the song and its texts taken again from
// that section (which is how they read at every later open). Texts are dropped in one pass for
// all changed files, so a folder of files that all changed is refreshed in linear time.
void SongDatabase::scanSongFolder()
{
    if (!vell::VLFileInfo::isFolder(m_filesDir))
        return;
    vell::VLStringArray names = vell::VLFolder::list(m_filesDir, true, false);
    std::vector<SongDBFileEntry*> refreshed;
    for (int i = 0; i < names.size(); ++i) {
        const VLString& name = names[i];
        if (!name.endsWith(".song", false))
            continue;
        VLString path = vell::VLFilename::concatPaths(m_filesDir, name);
        SongDBFileEntry* entry = findEntryByFilename(name);
        if (!entry) {
            addFileEntry(path);
            continue;
        }
        int64_t modified = vell::VLFileInfo::getModifiedTime(path);
        if (modified < 0 || modified == wholeSeconds(entry->updated()))
            continue;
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
        indexEntry(entry);
        rewriteSection(entry);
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

SongDBFileEntry* SongDatabase::addFileEntry(const VLString& path)
{
    auto entry = std::make_unique<SongDBFileEntry>(*this);
    if (!entry->load(path)) {
        removeTextEntriesForFile(entry.get());
        return nullptr;
    }
    int64_t modified = vell::VLFileInfo::getModifiedTime(path);
    if (modified >= 0)
        entry->updated(vell::VLLocalTime(vell::VLTime::fromSeconds(modified)));
    SongDBFileEntry* added = entry.release();
    m_files.push_back(added);
    indexEntry(added);
    rewriteSection(added);
    return added;
}

SongDBTextEntry* SongDatabase::addTextEntry(SongDBFileEntry* entry, int type, const VLString& text)
{
    auto made = std::make_unique<SongDBTextEntry>(entry, type, text);
    m_textEntries.reserve(m_textEntries.size() + 1);
    entry->m_textEntries.reserve(entry->m_textEntries.size() + 1);
    SongDBTextEntry* added = made.release();
    m_textEntries.push_back(added);
    entry->m_textEntries.push_back(added);
    return added;
}

void SongDatabase::rewriteSection(SongDBFileEntry* entry)
{
    m_index.removeSection(entry->uuid());
    entry->save(m_index, entry->uuid());
    m_changed = true;
}

void SongDatabase::indexEntry(SongDBFileEntry* entry)
{
    if (!entry->uuid().isEmpty())
        m_byUuid.emplace(uuidKey(entry->uuid()), entry);
    m_byFilename.emplace(entry->filename().utf16(), entry);
}

void SongDatabase::unindexEntry(SongDBFileEntry* entry)
{
    auto byUuid = m_byUuid.find(uuidKey(entry->uuid()));
    if (byUuid != m_byUuid.end() && byUuid->second == entry)
        m_byUuid.erase(byUuid);
    auto byName = m_byFilename.find(entry->filename().utf16());
    if (byName != m_byFilename.end() && byName->second == entry)
        m_byFilename.erase(byName);
}

SongDBFileEntry* SongDatabase::findEntryByUUID(const VLString& uuid) const
{
    auto found = m_byUuid.find(uuidKey(uuid));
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
    std::unordered_set<const SongDBTextEntry*> doomed(texts.begin(), texts.end());
    std::erase_if(m_textEntries, [&doomed](SongDBTextEntry* text) { return doomed.count(text) != 0; });
    for (SongDBTextEntry* text : texts)
        delete text;
}

void SongDatabase::sortTextEntries()
{
    std::stable_sort(m_textEntries.begin(), m_textEntries.end(),
                     [](const SongDBTextEntry* a, const SongDBTextEntry* b) { return a->sortsBefore(*b); });
}

vl_status SongDatabase::removeEntry(SongDBFileEntry* entry, bool save)
{
    auto position = std::find(m_files.begin(), m_files.end(), entry);
    if (!entry || position == m_files.end())
        return VL_STATUS_INVALID_ARGUMENT;
    // Removing the section does not set the changed flag: without save the removal reaches
    // the index file with the next write.
    bool changed = m_changed;
    m_index.removeSection(entry->uuid());
    m_changed = changed;
    removeTextEntriesForFile(entry);
    unindexEntry(entry);
    m_files.erase(position);
    VLString path = entry->path();
    if (SongDBFileEntry::isPlainFileName(entry->filename()) && vell::VLFilename::isInside(m_filesDir, path)) {
        vl_status removed = vell::VLFile::remove(path);
        if (removed != VL_STATUS_SUCCESS)
            canticaLog().warning("song file \"%s\" could not be deleted: status 0x%08X", path.toUtf8().c_str(), removed);
    }
    delete entry;
    return save ? saveDatabaseFiles() : VL_STATUS_SUCCESS;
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
    vl_status status = m_index.save(m_indexPath);
    if (status != VL_STATUS_SUCCESS) {
        canticaLog().error("song index \"%s\" could not be written: status 0x%08X", m_indexPath.toUtf8().c_str(), status);
        return status;
    }
    m_changed = false;
    return VL_STATUS_SUCCESS;
}

vl_status SongDatabase::close()
{
    vl_status status = VL_STATUS_SUCCESS;
    if (m_changed && !m_indexPath.isEmpty())
        status = saveDatabaseFiles();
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

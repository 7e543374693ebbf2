// Importing song files into the song database: one file, or a folder with its sub-folders,
// and the dialogs that choose them.
#include <Cantica/songdatabase.h>

#include <Cantica/canticalog.h>
#include <Cantica/filefilter.h>
#include <Cantica/guihooks.h>
#include <Cantica/songfiletype.h>

#include <vellrt/vlfile.h>

#include <filesystem>

using vell::VLString;

namespace cantica {

VLString SongDatabase::freeFileName(const VLString& name) const
{
    VLString base = vell::VLFilename::makeSafeFileName(name, "Song");
    auto inUse = [this](const VLString& candidate) {
        return findEntryByFilename(candidate) != nullptr ||
               vell::VLFileInfo::exists(vell::VLFilename::concatPaths(m_filesDir, candidate));
    };
    VLString candidate = base + VLString(".song");
    for (int n = 2; inUse(candidate); ++n)
        candidate = base + VLString(" ") + VLString::number(n) + VLString(".song");
    return candidate;
}

SongDBFileEntry* SongDatabase::importFile(const VLString& path, bool save, bool nameByTitle)
{
    Song song;
    if (song.loadFromFile(path) != VL_STATUS_SUCCESS)
        return nullptr;
    if (!song.hasUUID())
        song.uuid(unusedUuid());
    else if (findEntryByUUID(song.uuid()))
        return nullptr; // the song is in the database already

    VLString name = nameByTitle ? song.info().title().trimmed() : VLString();
    if (name.isEmpty())
        name = vell::VLFilename::getBaseName(path);
    if (vell::VLFolder::create(m_filesDir) != VL_STATUS_SUCCESS)
        return nullptr;
    VLString target = vell::VLFilename::concatPaths(m_filesDir, freeFileName(name));
    vl_status status = song.saveToFile(target, kSongFileSong);
    if (status != VL_STATUS_SUCCESS) {
        canticaLog().warning("song \"%s\" could not be written to \"%s\": status 0x%08X", path.toUtf8().c_str(),
                             target.toUtf8().c_str(), status);
        return nullptr;
    }
    SongDBFileEntry* entry = addFileEntry(target);
    if (entry && save)
        flush();
    return entry;
}

bool SongDatabase::importFolder(const VLString& folder)
{
    WaitCursorScope waitCursor;
    std::unordered_set<std::string> visited;
    return importFolder(folder, visited);
}

bool SongDatabase::importFolder(const VLString& folder, std::unordered_set<std::string>& visited)
{
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(folder.toUtf8(), error);
    if (error || !visited.insert(real.string()).second)
        return false;
    static const char* const kExtensions[] = {".song", ".sng", ".xml", ".txt"};
    bool imported = false;
    vell::VLStringArray names = vell::VLFolder::list(folder, true, true);
    for (int i = 0; i < names.size(); ++i) {
        VLString path = vell::VLFilename::concatPaths(folder, names[i]);
        if (vell::VLFileInfo::isFolder(path)) {
            imported = importFolder(path, visited) || imported;
            continue;
        }
        for (const char* extension : kExtensions)
            if (names[i].endsWith(extension, false)) {
                imported = importFile(path, false, false) != nullptr || imported;
                break;
            }
    }
    return imported;
}

void SongDatabase::setImportDialogs(ChooseFilesHook chooseFiles, ChooseFolderHook chooseFolder)
{
    m_chooseFiles = std::move(chooseFiles);
    m_chooseFolder = std::move(chooseFolder);
}

int SongDatabase::selectAndImportFiles()
{
    if (!m_chooseFiles)
        return 0;
    const vell::VLStringArray paths = m_chooseFiles(VLString(kSongOpenFilter));
    if (paths.size() == 0)
        return 0;
    WaitCursorScope waitCursor;
    int imported = 0;
    for (const VLString& path : paths)
        imported += importFile(path, false, false) ? 1 : 0;
    // A failed write leaves the changed flag set, so the index goes out with the next write.
    if (imported > 0)
        flush();
    return imported;
}

bool SongDatabase::selectAndImportFolder()
{
    if (!m_chooseFolder)
        return false;
    const VLString folder = m_chooseFolder(VLString("Select Folder for Import"));
    if (folder.isEmpty() || !importFolder(folder))
        return false;
    flush();
    return true;
}

} // namespace cantica

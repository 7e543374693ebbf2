// The songs being created: a file of their own in the "New Songs" folder while the editor has
// them open, taken into the database once it has ended, by the program that started it or by
// the next open.
#include <Cantica/songdatabase.h>

#include <Cantica/canticalog.h>
#include <Cantica/song.h>
#include <Cantica/songeditlock.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>
#include <vellrt/vltempfile.h>

using vell::VLString;

namespace cantica {

namespace {

// Whether the file is a song without a title or a line, as the empty song made for the editor
// stays when it is never saved.
bool holdsNothingToList(const VLString& path)
{
    Song song;
    return song.loadFromFile(path) == VL_STATUS_SUCCESS && !SongDBFileEntry::hasListedText(song);
}

} // namespace

VLString SongDatabase::newSongsDir() const
{
    return m_databaseDir.isEmpty() ? VLString() : vell::VLFilename::concatPaths(m_databaseDir, "New Songs");
}

VLString SongDatabase::newSongsDirForSongFile(const VLString& songPath)
{
    const VLString folder = vell::VLFilename::getFolder(vell::VLFilename::optimizePath(songPath));
    if (vell::VLFilename::getFileName(folder) != VLString("Song Files"))
        return VLString();
    return vell::VLFilename::concatPaths(vell::VLFilename::getFolder(folder), "New Songs");
}

VLString SongDatabase::makeNewSongFile() const
{
    const VLString folder = newSongsDir();
    if (folder.isEmpty() || vell::VLFolder::create(folder) != VL_STATUS_SUCCESS)
        return VLString();
    const VLString path = vell::VLTempFile::getTempFileName(VLString("tmp"), VLString(".song"), folder);
    if (path.isEmpty())
        return VLString();
    Song song;
    if (song.saveToFile(path, 1) != VL_STATUS_SUCCESS) {
        vell::VLFile::remove(path);
        return VLString();
    }
    return path;
}

bool SongDatabase::isArgumentOfARunningProcess(const VLString& filePath)
{
    // The editor's lock beside the song says so, for an editor on this computer or another one
    // that shares the folder.
    return SongEditLock::isOpenElsewhere(filePath);
}

SongDBFileEntry* SongDatabase::takeInNewSong(const VLString& path, IndexWrite indexWrite)
{
    // Claimed into a folder of this process's first (the file keeps its name, which an untitled
    // song is named after), so that two programs that open the database at once never both
    // import it.
    const VLString claims = vell::VLFilename::concatPaths(vell::VLFilename::getFolder(path),
                                                          VLString(".taking-") + VLString::number(vell::VLProcess::currentPid()));
    const VLString claimed = vell::VLFilename::concatPaths(claims, vell::VLFilename::getFileName(path));
    if (vell::VLFolder::create(claims) != VL_STATUS_SUCCESS || vell::VLFile::rename(path, claimed) != VL_STATUS_SUCCESS) {
        vell::VLFolder::remove(claims);
        return nullptr;
    }
    VLString refusal;
    SongDBFileEntry* entry = importFile(claimed, indexWrite, ImportName::fromTitle, &refusal);
    if (entry || holdsNothingToList(claimed)) {
        vell::VLFile::remove(claimed);
    } else {
        // The user's words exist nowhere else: the file stays where it was.
        vell::VLFile::rename(claimed, path);
        canticaLog().warning("the new song \"%s\" could not be taken into the database: %s", path.toUtf8().c_str(),
                             refusal.toUtf8().c_str());
    }
    vell::VLFolder::remove(claims);
    return entry;
}

void SongDatabase::takeInLeftNewSongs()
{
    const VLString folder = newSongsDir();
    if (!vell::VLFileInfo::isFolder(folder))
        return;
    const vell::VLStringArray names = vell::VLFolder::list(folder, true, false);
    for (int i = 0; i < names.size(); ++i) {
        const VLString path = vell::VLFilename::concatPaths(folder, names[i]);
        if (names[i].endsWith(".song", false) && !isArgumentOfARunningProcess(path))
            takeInNewSong(path, IndexWrite::later);
    }
}

} // namespace cantica

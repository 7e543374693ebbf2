// The songs being created: a file of their own in the "New Songs" folder while the editor has
// them open, taken into the database once it has ended, by the program that started it or by
// the next open, each claimed first so that it is taken in once (internal/newsongclaim.h).
#include <Cantica/songdatabase.h>

#include <Cantica/canticalog.h>
#include <Cantica/song.h>
#include <Cantica/songeditlock.h>

#include "internal/newsongclaim.h"

#include <vellrt/vlfile.h>
#include <vellrt/vltempfile.h>

#include <vector>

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

bool SongDatabase::isNewSongOpenInEditor(const VLString& path)
{
    // The editor's lock beside the song says so, for an editor on this computer or another one
    // that shares the folder.
    return SongEditLock::isOpenElsewhere(path);
}

SongDBFileEntry* SongDatabase::takeInNewSong(const VLString& path, IndexWrite indexWrite)
{
    NewSongClaim claim(vell::VLFilename::getFolder(path));
    VLString claimed;
    if (!claim.make() || !claim.take(path, claimed))
        return nullptr;
    return takeInClaimedSong(claim, claimed, indexWrite);
}

SongDBFileEntry* SongDatabase::takeInClaimedSong(NewSongClaim& claim, const VLString& claimed, IndexWrite indexWrite)
{
    VLString refusal;
    NewSongImport newSong;
    SongDBFileEntry* entry = importSong(claimed, indexWrite, ImportName::fromTitle, false, refusal, &newSong);
    if (entry || newSong.alreadyIn || holdsNothingToList(claimed)) {
        vell::VLFile::remove(claimed);
        return entry;
    }
    // The user's words exist nowhere else: the file goes back where it was.
    const VLString name = vell::VLFilename::getFileName(claimed);
    if (claim.giveBack(claimed))
        canticaLog().warning("the new song \"%s\" in \"%s\" could not be taken into the database: %s", name.toUtf8().c_str(),
                             newSongsDir().toUtf8().c_str(), refusal.toUtf8().c_str());
    else
        canticaLog().warning("the new song \"%s\" could not be taken into the database (%s) and stays in \"%s\"",
                             name.toUtf8().c_str(), refusal.toUtf8().c_str(), claim.folder().toUtf8().c_str());
    return nullptr;
}

void SongDatabase::takeInLeftNewSongs()
{
    const VLString folder = newSongsDir();
    if (!vell::VLFileInfo::isFolder(folder))
        return;
    NewSongClaim claim(folder);
    std::vector<VLString> waiting;
    for (const VLString& name : vell::VLFolder::list(folder, true, false)) {
        const VLString path = vell::VLFilename::concatPaths(folder, name);
        if (name.endsWith(".song", false) && !isNewSongOpenInEditor(path))
            waiting.push_back(path);
    }
    if (waiting.empty() && !claim.staleClaimsExist())
        return;
    if (!claim.make())
        return;
    std::vector<VLString> claimed = claim.takeOverStaleClaims();
    // A program ended while it took these in may have written some into Song Files already:
    // the folder is looked at again, so that such a song is known and not imported twice.
    if (!claimed.empty())
        scanSongFolder();
    for (const VLString& path : waiting) {
        VLString taken;
        if (claim.take(path, taken))
            claimed.push_back(taken);
    }
    for (const VLString& path : claimed)
        takeInClaimedSong(claim, path, IndexWrite::later);
}

} // namespace cantica

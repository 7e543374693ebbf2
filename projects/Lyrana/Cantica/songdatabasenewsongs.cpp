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

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using vell::VLString;

namespace cantica {

namespace {

namespace fs = std::filesystem;

bool sameFile(const struct stat& file, const std::string& path)
{
    struct stat other {};
    return ::stat(path.c_str(), &other) == 0 && other.st_dev == file.st_dev && other.st_ino == file.st_ino;
}

// Whether a process of this computer has the file among its arguments (however its path is
// written), as the editor has the new song it is started on from its start, before it has
// written its lock beside the song.
bool isArgumentOfARunningProcess(const VLString& filePath)
{
    const std::string path = filePath.toUtf8();
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return false;
    const std::string name = fs::path(path).filename().string();
    std::error_code error;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (!std::all_of(pid.begin(), pid.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        std::ifstream commandLine(process.path() / "cmdline", std::ios::binary);
        std::string argument;
        while (std::getline(commandLine, argument, '\0')) {
            if (argument.ends_with(name) && sameFile(file, argument))
                return true;
        }
    }
    return false;
}

// Whether the file is a song without a title or a line, as the empty song made for the editor
// stays when it is never saved.
bool holdsNothingToList(const VLString& path)
{
    Song song;
    return song.loadFromFile(path) == VL_STATUS_SUCCESS && !SongDBFileEntry::hasListedText(song);
}

// The draft whose editor's lock the file name is (".<draft>.editing", SongEditLock::lockPathOf),
// empty for any other name.
VLString draftOfLock(const VLString& folder, const VLString& name)
{
    static const VLString kLockEnd(".editing");
    if (!name.startsWith(VLString(".")) || !name.endsWith(kLockEnd) || name.length() <= 1 + kLockEnd.length())
        return VLString();
    const VLString draft = name.mid(1, name.length() - 1 - kLockEnd.length());
    if (!draft.endsWith(".song", false))
        return VLString();
    const VLString path = vell::VLFilename::concatPaths(folder, draft);
    return SongEditLock::lockPathOf(path) == vell::VLFilename::concatPaths(folder, name) ? path : VLString();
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
    // that shares the folder. An editor of this computer that has not written its lock yet (it
    // is starting) has the song among its arguments from its start.
    return SongEditLock::isOpenElsewhere(path) || isArgumentOfARunningProcess(path);
}

SongDBFileEntry* SongDatabase::takeInNewSong(const VLString& path, IndexWrite indexWrite)
{
    NewSongClaim claim(vell::VLFilename::getFolder(path));
    VLString claimed;
    if (!claim.make() || !claim.take(path, claimed))
        return nullptr;
    SongEditLock::removeIfStale(path);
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
        else if (const VLString draft = draftOfLock(folder, name); !draft.isEmpty() && !vell::VLFileInfo::exists(draft))
            SongEditLock::removeIfStale(draft); // its draft was taken in after its editor was killed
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
        if (claim.take(path, taken)) {
            claimed.push_back(taken);
            // The lock an editor killed while it had the draft open goes with the draft.
            SongEditLock::removeIfStale(path);
        }
    }
    for (const VLString& path : claimed)
        takeInClaimedSong(claim, path, IndexWrite::later);
}

} // namespace cantica

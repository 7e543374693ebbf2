// The module object's song file services that need no window: recognising song files, a
// file's song title, the machine-wide settings, the save-path rule and where the song
// programs live.
#include <Cantica/cantica.h>

#include <Cantica/song.h>
#include <Cantica/songfiletype.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlregistry.h>

using vell::VLString;

namespace cantica {

namespace {

const VLString kSettingsKey("Software/Lyrana/Settings");

} // namespace

bool Cantica::isSongFile(const VLString& path) const
{
    return path.endsWith(VLString(".song"), false) || path.endsWith(VLString(".txt"), false);
}

VLString Cantica::getSongTitle(const VLString& path) const
{
    Song song;
    if (song.loadFromFile(path) == VL_STATUS_SUCCESS) {
        VLString title = song.info().title();
        if (!title.isEmpty())
            return title;
    }
    return vell::VLFilename::getBaseName(path);
}

VLString Cantica::getSettingsString(const VLString& name, const VLString& defaultValue) const
{
    return vl_registry_getString(VL_REGISTRY_HIVE_MACHINE, kSettingsKey, name, defaultValue);
}

VLString Cantica::getSaveSongPath(const VLString& chosenPath, int filterPosition, int* fileType)
{
    // Only the three forms the library writes can be chosen; anything else (a dialog that
    // reports no filter) writes the suite's own form rather than a file without extension.
    const int type = filterPosition >= kSongFileSong && filterPosition <= kSongFileSng ? filterPosition : kSongFileSong;
    if (fileType)
        *fileType = type;
    const VLString folder = vell::VLFilename::getFolder(chosenPath);
    const VLString name = vell::VLFilename::getBaseName(chosenPath) + Song::getFileExtension(type);
    return folder.isEmpty() ? name : vell::VLFilename::concatPaths(folder, name);
}

VLString Cantica::getSongProgramPath(const VLString& programName)
{
    return vell::VLFilename::concatPaths(vell::VLFilename::getProgramDir(), programName);
}

void Cantica::setSongProgramLauncher(SongProgramLauncher launcher)
{
    m_songProgramLauncher = std::move(launcher);
}

} // namespace cantica

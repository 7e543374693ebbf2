// Stagemirror's auto-save: file names, saving once per song and deleting only our own files.
#include <Stagemirror/autosaver.h>

#include <Cantica/song.h>
#include <Cantica/songfile.h>
#include <Hearth/appconfig.h>
#include <vellrt/vlfile.h>
#include <Cantica/canticalog.h>

#include <sys/stat.h>

namespace stagemirror {

using vell::VLString;

// Keeps the auto-save choices in the configuration store, and writes, records and later removes
// song files. read and write move the options between the struct and four values of one group;
// setOptions takes them over and decides whether auto-save is on. autoSaveSong builds a name from
// the title, saves the song and records the file's identity under the song's uuid, leaving the
// on/off test to its caller. deleteAutoSavedFiles compares that identity with the file now on disk
// before it removes it.
AutoSaveOptions AutoSaveOptions::read(const util::VLAppConfig& store, const VLString& group)
{
    AutoSaveOptions options;
    // Any nonzero number counts as on; with nothing stored, auto-save is off.
    options.autoSave = store.getRegistryInteger(group, VLString("AutoSave"), 0) != 0;
    options.folder = store.getRegistryString(group, VLString("AutoSaveFolder"), VLString());
    options.fileType = store.getRegistryInteger(group, VLString("AutoSaveFileType"), 1);
    options.keepFiles = store.getRegistryInteger(group, VLString("AutoSaveKeepFiles"), 0) != 0;
    return options;
}

void AutoSaveOptions::write(util::VLAppConfig& store, const VLString& group) const
{
    store.setRegistryInteger(group, VLString("AutoSave"), autoSave ? 1 : 0);
    store.setRegistryString(group, VLString("AutoSaveFolder"), folder);
    store.setRegistryInteger(group, VLString("AutoSaveFileType"), fileType);
    store.setRegistryInteger(group, VLString("AutoSaveKeepFiles"), keepFiles ? 1 : 0);
}

void AutoSaver::setOptions(const AutoSaveOptions& options)
{
    // Stored first, because folderExists looks at m_options and not at the argument.
    m_options = options;
    m_on = options.autoSave && folderExists();
}

bool AutoSaver::folderExists() const
{
    return !m_options.folder.isEmpty() && vell::VLFileInfo::isFolder(m_options.folder);
}

// Refused units are replaced one for one, then dots and spaces are dealt with. "../Amen?" becomes
// ".._Amen_", then ".__Amen_" and, without its leading dot, "__Amen_".
VLString AutoSaver::fileBaseForTitle(const VLString& title)
{
    std::u16string out;
    for (char16_t unit : title.utf16()) {
        const bool refused = unit < 0x20 || unit == 0x7F || unit == u'/' || unit == u'\\' || unit == u':' ||
                             unit == u'*' || unit == u'?' || unit == u'"' || unit == u'<' || unit == u'>' ||
                             unit == u'|';
        out += refused ? u'_' : unit;
    }
    // No dot runs (".." would name the parent) and no leading dot (a hidden file).
    for (size_t dots = out.find(u".."); dots != std::u16string::npos; dots = out.find(u"..", dots))
        out[dots + 1] = u'_';
    while (!out.empty() && (out.front() == u'.' || out.front() == u' '))
        out.erase(out.begin());
    while (!out.empty() && out.back() == u' ')
        out.pop_back();
    // A title such as " . " loses everything to the trimming and needs the fallback name.
    return out.empty() ? VLString("Song") : VLString(std::move(out));
}

bool AutoSaver::identify(const VLString& path, SavedFile& file)
{
    struct stat info {};
    // On failure file stays untouched, and the false result makes deleteAutoSavedFiles pass over a
    // file that is gone.
    if (::stat(path.toUtf8().c_str(), &info) != 0)
        return false;
    file.device = uint64_t(info.st_dev);
    file.inode = uint64_t(info.st_ino);
    // Seconds and nanoseconds in one number: 12 s and 5 ns give 12000000005.
    file.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

VLString AutoSaver::autoSaveSong(cantica::Song& song)
{
    // The uuid is the key into m_saved, so it must exist before the lookup.
    if (!song.hasUUID())
        song.generateUUID();
    const VLString key = song.uuid();
    if (m_saved.count(key) != 0)
        return VLString();
    const VLString base = vell::VLFilename::concatPaths(m_options.folder, fileBaseForTitle(song.info().title()));
    const VLString extension = cantica::Song::getFileExtension(m_options.fileType);
    // The first free name, taken where it is written: another follower that saves a song of the
    // same title into the folder at once gets another one.
    VLString path;
    // Attempt 0 is the bare title and attempt 1 adds a 2: Amen, Amen2, Amen3, each with the
    // extension.
    const auto nameFor = [&](int attempt) {
        return attempt == 0 ? base + extension : base + VLString::number(attempt + 1) + extension;
    };
    if (cantica::saveSongToNewFile(song, nameFor, m_options.fileType, path) != VL_STATUS_SUCCESS) {
        cantica::canticaLog().warning("could not auto-save a received song as %s", nameFor(0).toUtf8().c_str());
        return VLString();
    }
    SavedFile saved;
    saved.path = path;
    identify(path, saved);
    m_saved[key] = saved;
    return path;
}

void AutoSaver::deleteAutoSavedFiles()
{
    // The setting at this moment decides, also for files saved before it was changed.
    if (!m_options.keepFiles) {
        for (const auto& [key, saved] : m_saved) {
            SavedFile now;
            // A file replaced or changed by someone else since the save is theirs now.
            if (identify(saved.path, now) && now.device == saved.device && now.inode == saved.inode &&
                now.modifiedNs == saved.modifiedNs)
                vell::VLFile::remove(saved.path);
        }
    }
    m_saved.clear();
}

} // namespace stagemirror

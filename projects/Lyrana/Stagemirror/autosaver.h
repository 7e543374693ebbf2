/* AutoSaver: Stagemirror's auto-save. Every song that arrives is written once (by its uuid) as
 * a song file into the chosen folder, named after its title (the first name no file holds,
 * taken by the write itself, so that a file another program saves there at once is never
 * replaced: VLAtomicFile::commitAsNew); the files of a song set are
 * deleted when the set goes, unless they are to be kept. Only files this program wrote are
 * ever deleted: a save that fails records nothing (it is logged), and a recorded file that was
 * replaced or changed since (another inode or time) is left alone. Window thread only. */
#ifndef STAGEMIRROR_AUTOSAVER_H
#define STAGEMIRROR_AUTOSAVER_H

#include <vellrt/vlstring.h>

#include <cstdint>
#include <map>

namespace cantica {
class Song;
}
namespace util {
class VLAppConfig;
}

namespace stagemirror {

// The auto-save options under "options/" + program name.
struct AutoSaveOptions {
    bool autoSave = false;
    vell::VLString folder;
    int fileType = 1;
    bool keepFiles = false;

    static AutoSaveOptions read(const util::VLAppConfig& store, const vell::VLString& group);
    void write(util::VLAppConfig& store, const vell::VLString& group) const;
};

class AutoSaver {
public:
    // Takes the options; auto-save is on only while the stored switch is on and the folder is an
    // existing folder now.
    void setOptions(const AutoSaveOptions& options);
    const AutoSaveOptions& options() const noexcept { return m_options; }
    bool isOn() const noexcept { return m_on; }
    void setOn(bool on) noexcept { m_on = on && folderExists(); }
    bool folderExists() const;

    // Saves song once (a song without uuid gets one first). Returns the path written, or empty
    // when the song was saved before or the save failed.
    vell::VLString autoSaveSong(cantica::Song& song);
    // Deletes the recorded files unless they are to be kept, then forgets them all.
    void deleteAutoSavedFiles();
    size_t savedCount() const noexcept { return m_saved.size(); }

    /* A title as a plain file name inside the folder: path separators, control characters and
     * characters file systems refuse become "_", a leading dot and ".." runs are taken apart,
     * and an empty result is "Song". */
    static vell::VLString fileBaseForTitle(const vell::VLString& title);

private:
    struct SavedFile {
        vell::VLString path;
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t modifiedNs = 0;
    };
    static bool identify(const vell::VLString& path, SavedFile& file);

    AutoSaveOptions m_options;
    bool m_on = false;
    std::map<vell::VLString, SavedFile> m_saved; // by the song's uuid text
};

} // namespace stagemirror

#endif

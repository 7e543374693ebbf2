// SongDatabase: the index of every song of the suite (the global theSongDB). The songs are
// ".song" files in the "Song Files" folder of the song database folder; the index is the INI
// file "songdb-" + host name + ".ini" beside that folder (its sections: songdbfileentry.h). In
// memory the database keeps one file entry per song file and a sorted list of the searchable
// texts of all songs (songdbtextentry.h) for the selection views and their typed filters.
//
// The index file, as written since sections carry a seal:
//   version=2            the only line before the first section
//   [uuid] ... check=    one section per song, each ending in its seal (songdbfileentry.h)
// An index that starts with its first section and holds no seal at all (written before) is
// read by the section rules alone and sealed when it is written next. In an index with its
// format line intact, a section whose seal is missing or does not match its lines (a file cut
// short, bytes changed) is taken again from its song file, keeping its UUID. An index whose
// format line is missing, changed or joined by other lines while it holds seals is damaged:
// every section is taken again from its song file. Damage is logged, and the index written
// anew.
#ifndef CANTICA_SONGDATABASE_H
#define CANTICA_SONGDATABASE_H

#include <Cantica/guihooks.h>
#include <Cantica/songdbfileentry.h>
#include <Cantica/songdbtextentry.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlinifile.h>
#include <vellrt/vliterator.h>
#include <vellrt/vlstring.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace db {
class DBDatabase;
}

namespace cantica {

class NewSongClaim;
class SongSearchIndex;
struct SongImportReport;

// Whether a change writes the index at once or leaves it to a later write.
enum class IndexWrite : bool { later, now };
// What an imported song's file is named after: the source file's base name, or the song's title
// when it has one.
enum class ImportName : bool { fromFile, fromTitle };

/* Threads: none of its own and no locks. A database, its entries and their texts are used on
 * one thread (the window thread of the program). The songs it hands out are counted
 * references (SongRef) that any thread may keep and read; removing or reloading an entry
 * never frees a song someone still holds.
 *
 * Files: only ".song" files directly in the Song Files folder are indexed (names match
 * exactly, so two names that differ in case are two songs); UUIDs match without regard to
 * case. A file is rewritten only when it was read as the suite's own song form and lacked a
 * UUID of its own (none, or one another file holds); every other file is indexed as it is.
 * Removing an entry deletes its file only when the file lies in the Song Files folder. */
class SongDatabase {
public:
    SongDatabase();
    SongDatabase(const SongDatabase&) = delete;
    SongDatabase& operator=(const SongDatabase&) = delete;
    // Runs close.
    virtual ~SongDatabase();

    // Reads the index, drops the sections whose files are gone, brings the index up to date
    // with the Song Files folder, sorts the texts and writes the index when anything changed.
    // The folder is theAppConfig's song database folder or the one given. A database that is
    // open is closed first. 0, or the status of a failed index write (the database is open
    // either way and the changes stay pending). An empty folder (the configuration not read
    // yet) opens nothing and touches no file: VL_STATUS_INVALID_ARGUMENT.
    vl_status open();
    vl_status open(const vell::VLString& databaseDir);
    // Writes the index when changed, then deletes every entry. 0 or the failed write's status
    // (the entries are deleted either way).
    vl_status close();
    // Writes the index: 0, or the failure, after which the changed flag stays set.
    vl_status flush();

    bool changed() const noexcept { return m_changed; }
    void changed(bool changed) noexcept { m_changed = changed; }

    vell::VLIterator<SongDBFileEntry*> files() const { return vell::VLIterator<SongDBFileEntry*>(m_files); }
    // The texts in list order: sorted after open and reload, imports appended at the end.
    vell::VLIterator<SongDBTextEntry*> entries() const { return vell::VLIterator<SongDBTextEntry*>(m_textEntries); }
    const std::vector<SongDBTextEntry*>& textEntries() const noexcept { return m_textEntries; }
    // The texts in list order for the typed filter (songsearch.h), made on first use after
    // each change of the list.
    const SongSearchIndex& searchIndex() const;
    int fileCount() const noexcept { return static_cast<int>(m_files.size()); }

    // The entry of a UUID (without regard to case) or of a file name (exactly); null when none.
    SongDBFileEntry* findEntryByUUID(const vell::VLString& uuid) const;
    SongDBFileEntry* findEntryByFilename(const vell::VLString& filename) const;

    // Copies a song file of any form the library reads into the Song Files folder as ".song"
    // and adds its entry. The file is named after the song's title (ImportName::fromTitle, when
    // its listed form is not empty) or the source file's base name, cleaned into one safe file
    // name; a name in use gets " 2", " 3" ... The song is refused (null, nothing written) when
    // loadSongForDatabase refuses it (songfilecheck.h: no empty, binary or song-less files), or
    // its UUID is in the database already. A song without one is known by its content: the
    // UUID made from the file's bytes with line feeds for its line endings (so "\r\n", "\r"
    // and "\n" give the same), or, for a file with other line endings, the one made from its
    // bytes as they are, which earlier imports gave; it is refused when an entry has either and
    // takes the first. refusal (when given) receives why a file was refused, as an English
    // phrase. IndexWrite::now writes the index. The texts are appended unsorted.
    SongDBFileEntry* importFile(const vell::VLString& path, IndexWrite indexWrite, ImportName name,
                                vell::VLString* refusal = nullptr);
    // Imports the files of the folder and its sub-folders (each folder once, so links that
    // loop are harmless) under the wait cursor: ".song", ".sng", ".xml" and ".txt" files as
    // importFile(path, IndexWrite::later, ImportName::fromFile) does, every other file only
    // when its content is a song in an XML form (OpenSong songs have no extension). True when at least one file was
    // imported; report (when given) counts the songs imported and lists each file skipped with
    // the reason. The index is not written.
    bool importFolder(const vell::VLString& folder, SongImportReport* report = nullptr);
    // Asks the installed dialog for song files (every form the library reads) and imports
    // each with importFile(path, IndexWrite::later, ImportName::fromFile), under the wait cursor; when any was imported
    // the index is written. Files that were not imported are named with the reason in one
    // notice. The number imported; 0 without a dialog or when cancelled.
    int selectAndImportFiles();
    // Asks the installed dialog for a folder titled "Select Folder for Import" and imports it
    // with importFolder; when any file was imported the index is written. Ends with a notice
    // that sums the import up (SongImportReport). False without a dialog, when cancelled or
    // when nothing was imported.
    bool selectAndImportFolder();
    void setImportDialogs(ChooseFilesHook chooseFiles, ChooseFolderHook chooseFolder);
    // Deletes the entry's song file (only one inside the Song Files folder), takes the entry
    // out of the index and both lists and deletes it; IndexWrite::now writes the index (0 or
    // the write's status). Holders of its song keep it. When the file cannot be deleted nothing
    // changes and the delete's status is returned; the entry's file name, still found, tells
    // that failure from a failed index write.
    vl_status removeEntry(SongDBFileEntry* entry, IndexWrite indexWrite);
    // Takes the entry again from its file after an edit: new texts, a new song object (holders
    // of the old one keep theirs), its index section written anew, the texts sorted and the
    // index written. 0 or the status of the failed write; VL_STATUS_PARSE_ERROR, the entry
    // unchanged, when the file does not load.
    vl_status reload(SongDBFileEntry* entry);
    // Sorts the texts by their texts without blanks, without regard to case (keys made once
    // per text); texts that compare equal keep their order.
    void sortTextEntries();
    // Takes every text of the file entry out of both lists and deletes them.
    void removeTextEntriesForFile(SongDBFileEntry* entry);

    // A song being created is written by the editor into a file of its own in the database
    // folder's "New Songs" folder, so that a song saved after the program that started the
    // editor has ended still reaches the database: open takes in every new song that no editor
    // has open any more (its lock, songeditlock.h, is gone or stale), and the songs that a program ended (killed, crashed, its computer
    // switched off) left while it took them in (internal/newsongclaim.h). Each new song is taken
    // in by one program exactly once: it is claimed first (moved into a claim folder of the
    // program's own), which only one program can do.
    // Makes such a file holding an empty song; its path, or empty when none could be made.
    vell::VLString makeNewSongFile() const;
    // Claims the new song's file and imports it as importFile(path, indexWrite,
    // ImportName::fromTitle) does, "Untitled" (" 2" ...) naming a song without a title, then
    // removes it. A song without a title or a line (never saved) is removed unimported; one that
    // is in the database already (the same UUID and words, or the same content) is removed too;
    // one whose UUID another song with other words holds is imported under a UUID of its own.
    // A file that is refused otherwise (not a song, the disk full) goes back into the New
    // Songs folder, logged. The entry, or null when nothing was imported (also when another
    // program claimed the song first).
    SongDBFileEntry* takeInNewSong(const vell::VLString& path, IndexWrite indexWrite);
    // The "New Songs" folder of the last open.
    vell::VLString newSongsDir() const;
    // The "New Songs" folder of the song database whose "Song Files" folder holds the song
    // file; empty for a file anywhere else.
    static vell::VLString newSongsDirForSongFile(const vell::VLString& songPath);
    // Whether the song editor still has the new song's file open (then the file is the
    // editor's, and no program takes it in): a lock beside it (songeditlock.h) of a live editor
    // on this computer, or of one on another computer that shares the folder and is not a day
    // old. A lock of this process does not count.
    static bool isNewSongOpenInEditor(const vell::VLString& path);

    // The song database folder, the Song Files folder and the index file of the last open.
    const vell::VLString& databaseDir() const noexcept { return m_databaseDir; }
    const vell::VLString& filesDir() const noexcept { return m_filesDir; }
    const vell::VLString& indexPath() const noexcept { return m_indexPath; }
    // The index as it stands in memory.
    const vell::VLIniFile& index() const noexcept { return m_index; }

    // "songdb-" + the host name + ".ini".
    static vell::VLString indexFileName();

protected:
    // Writes the index file (atomically) and clears the changed flag; on failure the flag
    // stays set and the status is returned.
    vl_status saveDatabaseFiles();
    void scanSongFolder();
    // Loads the song file at path into a new entry, appends it and writes its index section;
    // null when the file does not load. A file without a UUID of its own takes knownUuid when
    // given (the one its damaged index section named).
    SongDBFileEntry* addFileEntry(const vell::VLString& path, const vell::VLString& knownUuid = vell::VLString());
    // Makes a text entry of the file entry and appends it to both lists.
    SongDBTextEntry* addTextEntry(SongDBFileEntry* entry, int type, vell::VLString text);

private:
    friend class SongDBFileEntry;

    // The look-up maps follow the entries' UUIDs and file names through these two.
    void indexEntry(SongDBFileEntry* entry);
    void unindexEntry(SongDBFileEntry* entry);
    // Deletes the texts of every entry in the set with one pass over the list.
    void removeTextEntriesForFiles(const std::unordered_set<const SongDBFileEntry*>& entries);
    // Takes the texts out of the database's list with one pass and deletes them.
    void deleteTexts(const std::vector<SongDBTextEntry*>& texts);
    // Writes the entry's section anew (under its UUID) and sets the changed flag.
    void rewriteSection(SongDBFileEntry* entry);
    // Whether the Song Files folder has a regular file of that name (from the folder's
    // listing while open reads the index).
    bool songFileExists(const vell::VLString& filename) const;
    // How far the index read can be trusted: sealed (its format line intact, each section
    // checked by its seal), earlier (written before seals: no line before the first section and
    // no seal anywhere), or damaged (anything else: no section is trusted).
    enum class IndexForm { sealed, earlier, damaged };
    IndexForm indexForm() const;
    // Reads the index's sections into entries (see open); the names of the files of sections
    // that are not trusted go into `retaken` with the UUIDs they named. The number of
    // sections whose seal is missing or does not match.
    int readIndexSections(std::unordered_map<std::u16string, vell::VLString>& retaken, IndexForm form);
    // One warning line saying what was found damaged in the index.
    void logIndexDamage(IndexForm form, int unsealed) const;
    // Whether the index holds anything but the format line before its first section.
    bool indexHasStrayLines() const;
    // Writes the index in memory anew: the format line and the entries' sections only.
    void rebuildIndex();
    // A random UUID no entry holds.
    vell::VLString unusedUuid() const;
    // The path of the attempt-th name a new song file may take in Song Files: the cleaned
    // name, then " 2", " 3" ..., skipping the names entries hold; whether a file holds one is
    // left to the write, which never replaces a file (saveSongToNewFile).
    std::function<vell::VLString(int attempt)> songFileNames(const vell::VLString& name) const;
    // Takes in the new songs whose editor has ended and those of claims whose holder is gone
    // (see makeNewSongFile), while open runs.
    void takeInLeftNewSongs();
    // Imports a claimed new song (see takeInNewSong) and removes its file, or gives it back.
    SongDBFileEntry* takeInClaimedSong(NewSongClaim& claim, const vell::VLString& claimed, IndexWrite indexWrite);
    void importFolder(const vell::VLString& folder, std::unordered_set<std::string>& visited,
                      SongImportReport& report);
    // importFile, and with songFormsOnly a file read as plain text is refused too; why
    // receives the reason of a refusal. newSong (when given) imports a new song as
    // takeInNewSong says and tells whether the song was in the database already.
    struct NewSongImport {
        bool alreadyIn = false;
    };
    SongDBFileEntry* importSong(const vell::VLString& path, IndexWrite indexWrite, ImportName nameFrom,
                                bool songFormsOnly, vell::VLString& why, NewSongImport* newSong = nullptr);

    bool m_changed = false;
    std::vector<SongDBFileEntry*> m_files;         // owned
    std::vector<SongDBTextEntry*> m_textEntries;   // owned
    vell::VLIniFile m_index;
    vell::VLString m_databaseDir;
    vell::VLString m_filesDir;
    vell::VLString m_indexPath;
    std::unique_ptr<db::DBDatabase> m_db;
    mutable std::unique_ptr<SongSearchIndex> m_searchIndex; // null when the list changed
    // The Song Files folder's regular files, while open runs.
    struct ListedFile {
        int64_t modifiedSeconds;
        SongFileStamp stamp;
    };
    std::unordered_map<std::u16string, ListedFile> m_listing;
    bool m_listingValid = false;
    // UUIDs compared without regard to case, looked up as given (no folded copy per look-up).
    struct UuidHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view uuid) const noexcept;
    };
    struct UuidEqual {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const noexcept;
    };
    std::unordered_map<std::u16string, SongDBFileEntry*, UuidHash, UuidEqual> m_byUuid; // UUID as the entry has it
    std::unordered_map<std::u16string, SongDBFileEntry*> m_byFilename; // exact name
    ChooseFilesHook m_chooseFiles;
    ChooseFolderHook m_chooseFolder;
};

// The process's song database, built when the library is loaded (see globals.cpp) and used on
// the window thread.
extern SongDatabase theSongDB;

} // namespace cantica

#endif

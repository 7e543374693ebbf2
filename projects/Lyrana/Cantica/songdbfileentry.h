// SongDBFileEntry: one song file of the song database's "Song Files" folder, with the values
// that lists show without loading the song and the song itself, loaded on first use and shared
// by counted reference.
#ifndef CANTICA_SONGDBFILEENTRY_H
#define CANTICA_SONGDBFILEENTRY_H

#include <Cantica/songref.h>

#include <vellrt/vliterator.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>
#include <vellrt/vltime.h>

#include <cstdint>
#include <vector>

namespace vell {
class VLIniFile;
}

namespace cantica {

class SongDatabase;
class SongDBTextEntry;

/* What tells a song file that changed from the one indexed: its size, its modification time to
 * the nanosecond and its identity (device and inode); each -1 or unidentified when not known
 * (a section written before it was kept). */
struct SongFileStamp {
    int64_t bytes = -1;
    int64_t modifiedNs = -1;
    bool identified = false;
    uint64_t device = 0;
    uint64_t inode = 0;

    // The file's stamp as stat gives it; an empty stamp when it cannot be read.
    static SongFileStamp of(const vell::VLString& path);
    // Whether a file with the stamp found on disk is the one this stamp was taken of: every
    // value this stamp knows agrees.
    bool matches(const SongFileStamp& found) const noexcept;
};

/* The index section of one song (read and written by load and save below), values in the
 * order they are written, all texts:
 *   filename       the file name in the Song Files folder: one name, no "/", not "." or "..";
 *                  when absent, the section name + ".song"; any other name drops the section
 *   uuid           the song's UUID (the section is named by it too)
 *   updated        "YYYYMMDDhhmmss", local time: the file's modification time when indexed
 *   size           the file's size in bytes when indexed (sections written before it lack it)
 *   modifiedns     the file's modification time when indexed, in nanoseconds since 1970
 *                  (decimal digits; sections written before it lack it)
 *   fileid         the file's identity when indexed, "device:inode" in decimal (a file saved
 *                  by a rename is a new file; sections written before it lack it)
 *   title, author, key (untransposed), tempo, timesignature
 *   firstline      the first non-empty lyric line, only when there is one
 *   index1..       the song book index texts, numbered from 1
 *   category1..    the categories, numbered from 1
 *   check          the seal, last: 16 lower-case hex digits, the 64-bit FNV-1a hash of the
 *                  UTF-16 units of every line above it in the section, each as key "=" value
 *                  (both without blanks at their ends) or "#" + the text of a comment line,
 *                  followed by a line feed
 * The title and first line are written, and title, firstline, index and category values read,
 * in the one form lists show (SongDBTextEntry::listedText: line breaks and runs of blanks
 * folded, a text of invisible characters empty); each numbered run stops at its first missing
 * number. A file is the one indexed
 * while its modification time and (where the section has them) its size, its modification time
 * to the nanosecond and its identity agree with the section (SongFileStamp): a song saved twice
 * within one second with the same size is still told apart.
 *
 * Belongs to its database and is used on the thread that owns it. */
class SongDBFileEntry {
public:
    // An empty entry of database: no song, not valid. The database must outlive it.
    explicit SongDBFileEntry(SongDatabase& database);
    SongDBFileEntry(const SongDBFileEntry&) = delete;
    SongDBFileEntry& operator=(const SongDBFileEntry&) = delete;
    // Lets the song go (holders of it keep it) after clear.
    ~SongDBFileEntry();

    bool valid() const noexcept { return m_valid; }
    void valid(bool valid) noexcept { m_valid = valid; }

    // Takes the entry from a song file: the song (now held), its UUID, author, key, tempo and
    // time signature, updated (the song's own time), the text entries (added to the database)
    // and the categories. The UUID is the song's own unless it has none (one with a line
    // break counts as none: it cannot name the index section) or another entry of the
    // database holds it (a copy of a song file): then the entry gets one of its own, which
    // the song in memory takes too. A file of the suite's own form is written back with
    // it; any other file is left untouched and only the index keeps its UUID (derived from
    // the file name when the entry had none). The file is read as the import reads it
    // (loadSongForDatabase). False, nothing held, when the import would refuse it (it does not
    // load, or holds no text a list shows it by), with a log line that says why; an empty
    // path changes nothing and says whether a song is held.
    bool load(const vell::VLString& path);
    // Takes the entry from its index section; false when the section's file is not an
    // existing file of the Song Files folder or its file name is not a plain name (nothing
    // changed), or when the section gives no text (the entry is to be dropped).
    bool load(const vell::VLIniFile& index, const vell::VLString& section);
    // Writes the entry into the index section (created when missing), sealed; the song must be
    // held.
    void save(vell::VLIniFile& index, const vell::VLString& section) const;
    // Writes the seal of the section as its last line (replacing one it had).
    static void sealSection(vell::VLIniFile& index, const vell::VLString& section);
    // Whether the section ends in a seal that matches its lines.
    static bool sectionIsSealed(const vell::VLIniFile& index, const vell::VLString& section);
    // Whether the section has a seal line at all, matching or not.
    static bool sectionHasSeal(const vell::VLIniFile& index, const vell::VLString& section);
    // The file name and UUID that a section names, by the rules of load, for a section whose
    // other values cannot be trusted; the UUID empty when it could not name a section.
    static void sectionIdentity(const vell::VLIniFile& index, const vell::VLString& section,
                                vell::VLString& filename, vell::VLString& uuid);
    // Lets the song go and empties the texts, the own list of text entries (the database
    // deletes them) and the categories.
    void clear();

    // The song, loaded from the file on first use and kept; a file that no longer loads gives
    // an empty song. Holders keep the song as long as they hold the reference, whatever
    // happens to the entry; a reload gives the entry a new song and leaves theirs unchanged.
    SongRef song();
    // Whether the song is held now (song() would not read the file).
    bool hasSong() const noexcept { return static_cast<bool>(m_song); }
    // The Song Files folder joined with the file name.
    vell::VLString path() const;
    // The categories joined with the separator between them.
    vell::VLString categoriesAsString(const vell::VLString& separator) const;
    const vell::VLStringArray& categories() const noexcept { return m_categories; }
    // The entry's own text entries, in the order they were made.
    vell::VLIterator<SongDBTextEntry*> iterator() const { return vell::VLIterator<SongDBTextEntry*>(m_textEntries); }

    const vell::VLString& filename() const noexcept { return m_filename; }
    const vell::VLString& uuid() const noexcept { return m_uuid; }
    const vell::VLString& title() const noexcept { return m_title; }
    const vell::VLString& author() const noexcept { return m_author; }
    const vell::VLString& firstline() const noexcept { return m_firstline; }
    const vell::VLString& key() const noexcept { return m_key; }
    const vell::VLString& tempo() const noexcept { return m_tempo; }
    const vell::VLString& timesignature() const noexcept { return m_timesignature; }
    const vell::VLLocalTime& updated() const;
    void updated(const vell::VLLocalTime& time);
    // The updated time as the index keeps it, "YYYYMMDDhhmmss" in local time (whole seconds):
    // a file is changed when its modification time, written so, differs.
    const vell::VLString& updatedStamp() const noexcept { return m_updatedStamp; }

    // Whether name may stand as an entry's file name: one path component, no control
    // characters, not "." or "..", not empty.
    static bool isPlainFileName(const vell::VLString& name);
    // The song's first line that shows anything, in its listed form (SongDBTextEntry::listedText).
    static vell::VLString firstLineOf(const Song& song);
    // Whether the song has a text that a list shows it by: a title, a first line or a song
    // book index text whose listed form is not empty. A song without one is never indexed.
    static bool hasListedText(const Song& song);

private:
    friend class SongDatabase;

    // Chooses and sets the entry's UUID for a song just read from path (see load).
    void takeUuid(Song& song, const vell::VLString& path);

    SongDatabase* m_database;
    bool m_valid = false;
    vell::VLString m_filename;
    vell::VLString m_uuid;
    vell::VLString m_author;
    vell::VLString m_title;
    vell::VLString m_tempo;
    vell::VLString m_timesignature;
    vell::VLString m_firstline;
    vell::VLString m_key;
    SongRef m_song;
    // The updated time is kept as its index text and broken down only when asked for: turning
    // ten thousand local times into instants costs more than the rest of an open.
    vell::VLString m_updatedStamp;
    mutable vell::VLLocalTime m_updated;
    mutable bool m_updatedParsed = true;
    SongFileStamp m_fileStamp; // the file when indexed; values the section lacks unknown
    std::vector<SongDBTextEntry*> m_textEntries;
    vell::VLStringArray m_categories;
};

} // namespace cantica

#endif

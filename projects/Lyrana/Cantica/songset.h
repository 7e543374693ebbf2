/* SongSet and SongSetEntry: the order of service of one service (songs, each with its own
 * transposition, capo, tempo, local transposition and play sequence, plus gaps and separator
 * lines), and its ".sst" file.
 *
 * The ".sst" file: XML in the namespace "orvanta/songset", UTF-8, written as
 *   <?xml version="1.0"?>
 *   <songset xmlns="orvanta/songset">
 *   <songentry transpose=".." capo=".." tempo=".." localtranspose=".." sequence="..">
 *     one of: <database>UUID</database>        a song of the song database
 *             <filename>path</filename>        a song file, relative to the set's folder when
 *                                              it lies below it
 *             <song xmlns="orvanta/song">..</song>   the song itself (the ".song" form)
 *   </songentry>
 *   <gap></gap>        <line></line>
 *   </songset>
 * One line each; the attributes only when not 0 (sequence: not empty); every text and
 * attribute value is XML-encoded. Reading (names without regard to case) takes the first
 * top-level "songset" element; in it "songentry" (the song from the first of "filename",
 * "database", "song" it has; attributes as 32-bit integers, anything else reads as 0), the
 * older "song" (its text a path, the same attributes on it), "gap" and "line"; other elements
 * are skipped. A relative path is taken from the set file's folder.
 *
 * Threads: a set and its entries are used on one thread, the one that holds them (the song
 * database they look songs up in is the window thread's). The songs they hold are counted
 * references, shared with the database or other sets; a set never changes a song. */
#ifndef CANTICA_SONGSET_H
#define CANTICA_SONGSET_H

#include <Cantica/songref.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <memory>
#include <vector>

namespace xml {
class XmlNode;
}

namespace cantica {

// Whether an entry's song is its own (read from a file, embedded, or a copy) or the one the
// song database holds.
enum class SongOwnership : bool { shared, owned };
// Where an entry's song came from: the song database entries are written by UUID.
enum class SongOrigin : bool { file, database };
// How the ".sst" form writes a song of the entry's own: embedded whole, or by its file name
// (a song without one is embedded).
enum class OwnSongs : bool { embedded, byFilename };

class SongSetEntry {
public:
    enum Type : int { kEmpty = 0, kSong = 1, kGap = 2, kLine = 3 };

    // Empty: type 0, no song, not owning, every number 0, no sequence, not from the database.
    SongSetEntry() = default;
    // Type 1 (also for no song) with the song and whether it is the entry's own.
    SongSetEntry(SongRef song, SongOwnership ownership);
    // A copy holds the same song (songs are shared and never changed, so sharing stands for a
    // copy) as its own, with the source's from-database flag; every other member is copied.
    SongSetEntry(const SongSetEntry& other);
    SongSetEntry& operator=(const SongSetEntry& other);
    virtual ~SongSetEntry() = default;

    // Back to an empty entry; the song is let go.
    void clear();
    // clear, then the song (type 1 when there is one), ownership and from-database flag.
    void set(SongRef song, SongOwnership ownership, SongOrigin origin);

    int type() const noexcept { return m_type; }
    void type(int type) noexcept { m_type = type; }
    const SongRef& song() const noexcept { return m_song; }
    // Whether the song is the entry's own (read from a file, embedded, or a copy) rather than
    // a song of the database. Either way it is a counted reference.
    bool owns() const noexcept { return m_owns; }

    int transpose() const noexcept { return m_transpose; }
    // Adds n when the entry has a song (plain sums: nothing wraps, here or below).
    void transpose(int n) noexcept;
    int capo() const noexcept { return m_capo; }
    void setCapo(int capo) noexcept { m_capo = capo; }
    void adjustCapo(int n) noexcept;
    int localTranspose() const noexcept { return m_localTranspose; }
    void setLocalTranspose(int n) noexcept { m_localTranspose = n; }
    void adjustLocalTranspose(int n) noexcept;
    int tempo() const noexcept { return m_tempo; }
    void tempo(int tempo) noexcept { m_tempo = tempo; }
    const vell::VLString& sequence() const noexcept { return m_sequence; }
    void sequence(const vell::VLString& sequence) { m_sequence = sequence; }
    bool dbflag() const noexcept { return m_fromDatabase; }
    void dbflag(bool fromDatabase) noexcept { m_fromDatabase = fromDatabase; }

    // The entry's sequence unless it is empty or "auto" (any case), else the song's; empty
    // for an entry without a song.
    vell::VLString getSequence() const;
    // The entry's element of the ".sst" form; ownSongs says how a song of its own is written,
    // setPath is the set file a file name is made relative to. Empty for an empty entry and for
    // a song entry without a song.
    vell::VLString writeToText(OwnSongs ownSongs, const vell::VLString& setPath) const;

private:
    int m_type = kEmpty;
    SongRef m_song;
    bool m_owns = false;
    int m_transpose = 0;
    int m_capo = 0;
    int m_tempo = 0;
    int m_localTranspose = 0;
    vell::VLString m_sequence;
    bool m_fromDatabase = false;
};

class SongSet {
public:
    SongSet() = default;
    // Copies hold copies of every entry and the file name.
    SongSet(const SongSet& other);
    SongSet& operator=(const SongSet& other);
    virtual ~SongSet() = default;

    int size() const noexcept { return static_cast<int>(m_entries.size()); }
    // Throws vell::VLIndexOutOfBoundsException outside the list.
    SongSetEntry& entry(int i);
    const SongSetEntry& entry(int i) const;
    // Appends an entry made by set(song, ownership, origin).
    SongSetEntry& add(SongRef song, SongOwnership ownership, SongOrigin origin);
    SongSetEntry& addGap();
    SongSetEntry& addLine();
    // Bad indexes are ignored by both.
    void remove(int i);
    // Takes entry from out and puts it at position to of the shortened list.
    void move(int from, int to);
    // Deletes every entry and empties the file name and the list of what a load left out.
    void clear();

    // Writes the ".sst" form to path through a temporary file renamed into place; the file
    // name becomes path. 0, or the status of the failed open, write or rename (the old file is
    // then unchanged).
    vl_status saveToFile(const vell::VLString& path, OwnSongs ownSongs);
    // The whole ".sst" text as saveToFile writes it.
    vell::VLString toText(OwnSongs ownSongs, const vell::VLString& setPath) const;
    // Clears the set and reads a ".sst" file: 0, the XML library's status for a file that
    // cannot be read or parsed (the set stays empty, no file name), VL_STATUS_BAD_REPLY
    // (0xC1001015) when it has no "songset" element. Entries whose songs cannot be read are
    // left out and still give 0; leftOut names them, so that a program can warn before the
    // set is saved over its file.
    vl_status loadFromFile(const vell::VLString& path);

    const vell::VLString& filename() const noexcept { return m_filename; }
    // One line per entry the last load left out: the path, "database " + UUID, or "embedded
    // song", each with why.
    const vell::VLStringArray& leftOut() const noexcept { return m_leftOut; }

    // "orvanta/songset" for every type.
    static vell::VLString getFileXmlNamespace(int type);

protected:
    void processSongEntryNode(xml::XmlNode* node);
    void processSongNode(xml::XmlNode* node);
    void processGapNode(xml::XmlNode* node);
    void processLineNode(xml::XmlNode* node);

private:
    // The song file at path (relative to the set's folder), or null with the reason noted.
    SongRef loadSongFile(const vell::VLString& path);
    void applyAttributes(const xml::XmlNode& node, SongSetEntry& entry) const;

    std::vector<std::unique_ptr<SongSetEntry>> m_entries;
    vell::VLString m_filename;
    vell::VLStringArray m_leftOut;
};

} // namespace cantica

#endif

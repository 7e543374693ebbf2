// Song: one song in memory — identity, information, its sections in order — with section ids,
// the play sequence, whole-song transposition and the plain lyrics. The song file forms add
// their readers and writers to this class in their own files.
#ifndef CANTICA_SONG_H
#define CANTICA_SONG_H

#include <Cantica/songbook.h>
#include <Cantica/songinfo.h>
#include <Cantica/songsection.h>

#include <vellrt/vlstring.h>
#include <vellrt/vltime.h>

#include <memory>
#include <vector>

// Owns its sections (and through them lines and chords). Used by one thread at a time;
// programs hand songs between threads as text or as copies.
class Song {
public:
    // An empty song in the cleared state: no sections, no information (so no key), update
    // time now, page count 1.
    Song();
    // Deep copies of sections, information, identity and file data. The own sequence is the
    // song object's own: assignment keeps the target's, a copy starts without one.
    Song(const Song& other);
    Song& operator=(const Song& other);
    Song(Song&& other) noexcept;
    Song& operator=(Song&& other) noexcept;
    virtual ~Song();

    // Deletes every section, empties UUID, information and file name, sets the update time to
    // now, the page count to 1 and the loaded file type to 0. The own sequence and the song
    // book link stay.
    void clear();

    SongInfo& info() noexcept { return m_info; }
    const SongInfo& info() const noexcept { return m_info; }

    const vell::VLString& uuid() const noexcept { return m_uuid; }
    bool hasUUID() const noexcept { return !m_uuid.isEmpty(); }
    void uuid(const vell::VLString& uuid) { m_uuid = uuid; }
    // Replaces the UUID with a new random (version 4) one in its usual text form.
    void generateUUID();

    // Last change, local time.
    const vell::VLLocalTime& updated() const noexcept { return m_updated; }
    void updated(const vell::VLLocalTime& time) noexcept { m_updated = time; }
    // Sets the update time to now.
    void updateFileTimes();

    const vell::VLString& filename() const noexcept { return m_filename; }
    void filename(const vell::VLString& path) { m_filename = path; }
    int loadedFileType() const noexcept { return m_loadedFileType; }
    void loadedFileType(int type) noexcept { m_loadedFileType = type; }
    int getPageCount() const noexcept { return m_pageCount; }

    // Songs are never placed in a book: null, false and 0.
    SongBook* book() const noexcept { return m_book; }
    bool isInBook() const noexcept { return m_book != nullptr; }
    int numberInBook() const noexcept { return m_book ? m_numberInBook : 0; }

    // A play sequence kept for this song object only (section ids joined by ","); empty or
    // "auto" for none.
    void setLocalSequence(const vell::VLString& sequence) { m_localSequence = sequence; }
    const vell::VLString& localSequence() const noexcept { return m_localSequence; }

    int getSectionCount() const noexcept { return static_cast<int>(m_sections.size()); }
    // The i-th section; throws vell::VLIndexOutOfBoundsException outside the list.
    SongSection* getSection(int i) const;
    // The song takes the section. insertSection places it before position i; a position past
    // the end appends, a negative one throws vell::VLIndexOutOfBoundsException (the section
    // is then deleted).
    void addSection(SongSection* section);
    void addSection(std::unique_ptr<SongSection> section);
    void insertSection(SongSection* section, int i);
    void insertSection(std::unique_ptr<SongSection> section, int i);
    // Takes section i out (throws vell::VLIndexOutOfBoundsException outside the list). With
    // destroy it is deleted and null is returned; otherwise the caller gets it.
    SongSection* removeSection(int i, bool destroy);

    // Names every section by the first letter of its type and the running count of that type:
    // V1, C1, V2, C2, B1, C3.
    void generateSectionIDs();
    // The play sequence: the own sequence, else the information's "sequence", unless empty or
    // "auto"; otherwise built from the sections, repeating the last pre-chorus and chorus after
    // every verse or bridge that does not run straight into a chorus.
    vell::VLString getSequence() const;
    // Moves the key and every chord by n semitones.
    void transpose(int n);
    // The lyrics: each line followed by "\n", sections separated by one more "\n".
    vell::VLString toString() const;

private:
    void copyFrom(const Song& other);

    vell::VLString m_uuid;
    vell::VLLocalTime m_updated;
    SongInfo m_info;
    std::vector<std::unique_ptr<SongSection>> m_sections;
    SongBook* m_book = nullptr;
    int m_numberInBook = 0;
    vell::VLString m_filename;
    int m_pageCount = 1;
    int m_loadedFileType = 0;
    vell::VLString m_localSequence;
};

#endif

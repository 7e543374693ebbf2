// Song: one song in memory — identity, information, its sections in order — with section ids,
// the play sequence, whole-song transposition and the plain lyrics. The file methods keep their
// names here but only forward to the song file code (songfile.h); nothing in this header needs it.
#ifndef CANTICA_SONG_H
#define CANTICA_SONG_H

#include <Cantica/songbook.h>
#include <Cantica/songinfo.h>
#include <Cantica/songsection.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>
#include <vellrt/vltime.h>

#include <memory>
#include <utility>
#include <vector>

namespace xml {
class XmlFile;
class XmlNode;
} // namespace xml

namespace cantica {

// Owns its sections (and through them lines and chords). A Song object is used by one thread
// at a time and takes no locks. To let several holders (the song database, set entries,
// playlist items, display threads) keep one song, wrap it in a SongRef (songref.h): a shared
// song is never changed, and an edit through SongRef::edit works on a copy while others hold it.
// Whether an XML form of a song starts with its "<?xml ...?>" line: a song file does, a song
// embedded in another document does not.
enum class XmlProlog : bool { omit, write };

class Song {
public:
    // An empty song in the cleared state: no sections, no information (so no key), update
    // time now, page count 1.
    Song();
    // Deep copies of sections, information, identity, the book link and file data. The own
    // sequence is the song object's own: assignment keeps the target's, a copy starts without one.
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
    // True when the last load read another program's file only by closing its root element,
    // which the file left open at its end; the caller may tell the user or log it.
    bool loadRepaired() const noexcept { return m_loadRepaired; }
    void loadRepaired(bool repaired) noexcept { m_loadRepaired = repaired; }
    int getPageCount() const noexcept { return m_pageCount; }

    // The song book the song stands in and its number there. The song does not keep the book
    // alive: once every owner of the book has let it go, book() is null, isInBook false and
    // numberInBook 0, so a removed book never leaves a song pointing at freed memory. No part
    // of the suite places songs in books yet, so for now these are null, false and 0.
    std::shared_ptr<const SongBook> book() const noexcept { return m_book.lock(); }
    bool isInBook() const noexcept { return !m_book.expired(); }
    int numberInBook() const noexcept { return isInBook() ? m_numberInBook : 0; }
    void setBook(const std::shared_ptr<const SongBook>& book, int number);

    // A play sequence kept for this song object only (section ids joined by ","); empty or
    // "auto" for none.
    void setLocalSequence(const vell::VLString& sequence) { m_localSequence = sequence; }
    const vell::VLString& localSequence() const noexcept { return m_localSequence; }

    int getSectionCount() const noexcept { return static_cast<int>(m_sections.size()); }
    // The i-th section; throws vell::VLIndexOutOfBoundsException outside the list. A const
    // song gives only const sections, so a shared song cannot be changed through them.
    const SongSection* getSection(int i) const;
    SongSection* getSection(int i) { return const_cast<SongSection*>(std::as_const(*this).getSection(i)); }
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

    // Song files and song text: each forwards to the song file code (songfile.h has the file
    // types and the reading rules, songxml.h, songtext.h, songsng.h, opensong.h and tunewise.h
    // the forms).
    // The whole song in form type: 1 ".song" XML, 2 plain text, 3 ".sng"; empty for the read-only
    // forms. An XML form first gives a song without a UUID a new one, which it keeps.
    vell::VLString saveToText(int type, XmlProlog prolog);
    // Writes saveToText(type, XmlProlog::write) through a temporary file renamed over path (CR LF line ends
    // for types 2 and 3). 0, or the status of the failed open, write or rename; the old file is
    // then unchanged. VL_STATUS_NOT_SUPPORTED for a form that cannot be written.
    vl_status saveToFile(const vell::VLString& path, int type);
    // Clears the song and reads a file in whichever form its content has; the file name becomes
    // path whatever the outcome. A file that begins like XML but does not parse is a failure
    // (the XML library's status) and leaves the song empty: it is never read as plain text.
    vl_status loadFromFile(const vell::VLString& path);
    // As loadFromFile for a song text received from elsewhere (a leader message): XML when it
    // begins with "<?xml", else plain lyrics, both within the XML library's network limits.
    vl_status loadFromText(const vell::VLString& text);
    // The steps of the loaders above; each adds to the song without clearing it.
    vl_status loadFromXmlFile(const vell::VLString& path);
    vl_status loadFromXmlFile(xml::XmlFile& file);
    vl_status loadFromXmlString(const vell::VLString& text);
    vl_status loadFromXmlSet(xml::XmlNode* set);
    vl_status loadFromXmlNode(xml::XmlNode* song);
    vl_status loadFromTextFile(const vell::VLString& path);
    vl_status loadFromTextString(const vell::VLString& text);

    static vell::VLString getFileExtension(int type);
    static vell::VLString getFileTypeName(int type);
    static vell::VLString getFileXmlNamespace(int type);
    static bool isXmlFiletype(int type);

protected:
    // Element readers of the XML forms, forwarding to the form's reader.
    void processInfoNode(xml::XmlNode* info);
    void processBlockNode(xml::XmlNode* block);
    void processLineNode(xml::XmlNode* line, SongSection* section);
    void processVersesNode(xml::XmlNode* verses);
    void processVerseNode(xml::XmlNode* verse);
    void processLyricsNode(xml::XmlNode* lyrics);
    void processTunewiseNode(xml::XmlNode* song);
    void processTunewiseData(const vell::VLString& text);

private:
    void copyFrom(const Song& other);

    vell::VLString m_uuid;
    vell::VLLocalTime m_updated;
    SongInfo m_info;
    std::vector<std::unique_ptr<SongSection>> m_sections;
    std::weak_ptr<const SongBook> m_book;
    int m_numberInBook = 0;
    vell::VLString m_filename;
    int m_pageCount = 1;
    int m_loadedFileType = 0;
    bool m_loadRepaired = false;
    vell::VLString m_localSequence;
};

} // namespace cantica

#endif

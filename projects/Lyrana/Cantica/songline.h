// SongLine: one lyric line of a section with the chords placed over it at character offsets
// and further named attributes kept for the song files.
#ifndef CANTICA_SONGLINE_H
#define CANTICA_SONGLINE_H

#include <Cantica/songchord.h>

#include <vellrt/vlarray.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlvalue.h>

#include <memory>
#include <utility>
#include <vector>

namespace cantica {

class SongSection;

// Owns its chords. Used by one thread at a time, or
// read by many while its song is shared through a SongRef (songref.h).
class SongLine {
public:
    // No owner, empty text, indent, singers and repeat 0, no chords, no attributes.
    SongLine() = default;
    // Deep copies; a copy has no owner until a section takes it, and an assigned line keeps
    // its own owner.
    SongLine(const SongLine& other);
    SongLine& operator=(const SongLine& other);
    SongLine(SongLine&& other) noexcept;
    SongLine& operator=(SongLine&& other) noexcept;
    virtual ~SongLine();

    // Deletes every chord and attribute, empties the text, sets indent, singers and repeat to
    // 0; the owner stays.
    virtual void clear();

    vell::VLString text() const { return m_text; }
    void setText(const vell::VLString& text) { m_text = text; }

    // The section that holds the line; null while it is in none. Not owned.
    const SongSection* owner() const noexcept { return m_owner; }
    SongSection* owner() noexcept { return m_owner; }
    const SongSection* section() const noexcept { return m_owner; }
    SongSection* section() noexcept { return m_owner; }
    void owner(SongSection* section) noexcept { m_owner = section; }

    int indent() const noexcept { return m_indent; }
    void indent(int indent) noexcept { m_indent = indent; }
    void setIndent(int indent) noexcept { m_indent = indent; }
    int singers() const noexcept { return m_singers; }
    void singers(int code) noexcept { m_singers = code; }
    void setSingers(int code) noexcept { m_singers = code; }
    // As stored: 0 unless set.
    int repeat() const noexcept { return m_repeat; }
    void repeat(int count) noexcept { m_repeat = count; }
    // The singer code's name.
    vell::VLString singersText() const;

    // Chords in ascending offset order, at most one per offset; unparsed chords count too.
    int getChordCount() const noexcept { return static_cast<int>(m_chords.size()); }
    bool hasChords() const noexcept { return !m_chords.empty(); }
    // The i-th chord; throws vell::VLIndexOutOfBoundsException outside the list.
    const SongChord* getChord(int i) const;
    SongChord* getChord(int i) { return const_cast<SongChord*>(std::as_const(*this).getChord(i)); }
    // Places a chord at its offset, replacing one already there. An unparsed chord (a text that
    // names no chord) is stored like a real one; the empty chord is never stored, it only takes
    // away the chord at its offset. The pointer form hands the chord to the line (deleted when
    // not stored); the reference form stores a copy.
    void addChord(SongChord* chord);
    void addChord(std::unique_ptr<SongChord> chord);
    void addChord(const SongChord& chord);
    // Deletes chord i; an index outside the list is ignored.
    void removeChord(int i);
    // Copies the first chord at offset into out; false when there is none.
    bool getChordAtOffset(int offset, SongChord& out) const;
    // Moves every chord by n semitones.
    void transpose(int n);

    // The line in song file form type: 1 a ".song" "line" element with its chords, 2 and 3 its
    // text alone (encoded for 3), each ended by a line feed; empty for the forms that are only
    // read. Forwards to the form's writer (songxml.h, songtext.h, songsng.h).
    vell::VLString writeToText(int type) const;

    // Named attributes, matched without regard to case (names are stored in lower case).
    void addAttribute(const vell::VLNamedValue& attribute);
    void setAttribute(const vell::VLString& name, const vell::VLString& text);
    bool getAttribute(const vell::VLString& name, vell::VLValue& out) const;
    bool getBooleanAttribute(const vell::VLString& name, bool defaultValue) const;
    int getIntegerAttribute(const vell::VLString& name, int defaultValue) const;
    vell::VLString getStringAttribute(const vell::VLString& name, const vell::VLString& defaultValue) const;
    // Every attribute in the order it was first set, for writers.
    const vell::VLArray<vell::VLNamedValue>& attributes() const noexcept { return m_attributes; }

private:
    const vell::VLValue* findAttribute(const vell::VLString& lowerName) const;
    // After the last chord goes, the owning section's has-chords flag is worked out again.
    void recheckOwnerChords();

    SongSection* m_owner = nullptr;
    vell::VLString m_text;
    int m_indent = 0;
    int m_singers = 0;
    int m_repeat = 0;
    std::vector<std::unique_ptr<SongChord>> m_chords;
    vell::VLArray<vell::VLNamedValue> m_attributes;
};

} // namespace cantica

#endif

// SongSection: one block of a song (verse, chorus, bridge, ...) with its lines, id, singers,
// target and layout properties.
#ifndef CANTICA_SONGSECTION_H
#define CANTICA_SONGSECTION_H

#include <Cantica/songline.h>

#include <vellrt/vlstring.h>

#include <memory>
#include <utility>
#include <vector>

namespace cantica {

// Owns its lines; every line it holds names it as owner. Used by one thread at a time, or
// read by many while its song is shared through a SongRef (songref.h).
class SongSection {
public:
    // A section of the given type (1 Verse .. 8 Misc): empty id, no lines, singers 0,
    // target 0, repeat 1, indent 0, space before 0, all flags false.
    explicit SongSection(int type = 1);
    // Deep copies: every line of the source is copied, each copy owned by the target.
    SongSection(const SongSection& other);
    SongSection& operator=(const SongSection& other);
    SongSection(SongSection&& other) noexcept;
    SongSection& operator=(SongSection&& other) noexcept;
    virtual ~SongSection();

    // Deletes every line; type 1, target 0, repeat 1, indent 0, space before 0, keep with
    // previous false, has chords false (no line is left to hold one). Id, singers and first on
    // page stay.
    void clear();

    const vell::VLString& id() const noexcept { return m_id; }
    void id(const vell::VLString& id) { m_id = id; }
    int type() const noexcept { return m_type; }
    void setType(int type) noexcept { m_type = type; }
    int singers() const noexcept { return m_singers; }
    void setSingers(int code) noexcept { m_singers = code; }
    int target() const noexcept { return m_target; }
    void target(int bits) noexcept { m_target = bits; }
    // At least 1: a stored value below 1 reads as 1.
    int repeat() const noexcept { return m_repeat < 1 ? 1 : m_repeat; }
    void repeat(int count) noexcept { m_repeat = count; }
    int indent() const noexcept { return m_indent; }
    void indent(int indent) noexcept { m_indent = indent; }
    // 0 none, 1 small, any other non-zero value large.
    int spaceBefore() const noexcept { return m_spaceBefore; }
    void spaceBefore(int space) noexcept { m_spaceBefore = space; }
    bool keepWithPrevious() const noexcept { return m_keepWithPrevious; }
    void keepWithPrevious(bool keep) noexcept { m_keepWithPrevious = keep; }
    bool firstOnPage() const noexcept { return m_firstOnPage; }
    void setFirstOnPage(bool first) noexcept { m_firstOnPage = first; }
    bool hasChords() const noexcept { return m_hasChords; }
    void hasChords(bool has) noexcept { m_hasChords = has; }

    // True when the target and mask share a bit; a target of 0 matches no mask.
    bool isTarget(int mask) const noexcept { return (m_target & mask) != 0; }
    // Sets the bits when on, else clears them.
    void setTarget(int bits, bool on) noexcept { m_target = on ? (m_target | bits) : (m_target & ~bits); }
    // 1 for Chorus and PreChorus, 2 for Bridge and Tag, 0 otherwise.
    int indentForType() const noexcept;

    int getLineCount() const noexcept { return static_cast<int>(m_lines.size()); }
    // The i-th line; throws vell::VLIndexOutOfBoundsException outside the list.
    const SongLine* getLine(int i) const;
    SongLine* getLine(int i) { return const_cast<SongLine*>(std::as_const(*this).getLine(i)); }
    // The section takes the line and becomes its owner. insertLine places it before position
    // i; a position past the end appends, a negative one throws
    // vell::VLIndexOutOfBoundsException (the line is then deleted).
    void addLine(SongLine* line);
    void addLine(std::unique_ptr<SongLine> line);
    void insertLine(SongLine* line, int i);
    void insertLine(std::unique_ptr<SongLine> line, int i);
    // Takes line i out (throws vell::VLIndexOutOfBoundsException outside the list) and clears
    // its owner. With destroy it is deleted and null is returned; otherwise the caller gets it.
    SongLine* removeLine(int i, bool destroy);

    // Sets has chords to whether any line holds a chord.
    void checkForChords();
    // Moves every chord of every line by n semitones.
    void transpose(int n);

    // The section in song file form type: 1 a ".song" "block" element, 2 plain text lines,
    // 3 a ".sng" "verse" element; empty for the forms that are only read. Forwards to the
    // form's writer (songxml.h, songtext.h, songsng.h).
    vell::VLString writeToText(int type) const;

private:
    void adopt(SongLine& line);
    // Everything but the id and the lines.
    void copyPropertiesFrom(const SongSection& other) noexcept;

    vell::VLString m_id;
    std::vector<std::unique_ptr<SongLine>> m_lines;
    int m_type = 1;
    int m_singers = 0;
    int m_target = 0;
    int m_repeat = 1;
    int m_indent = 0;
    int m_spaceBefore = 0;
    bool m_keepWithPrevious = false;
    bool m_hasChords = false;
    bool m_firstOnPage = false;
};

} // namespace cantica

#endif

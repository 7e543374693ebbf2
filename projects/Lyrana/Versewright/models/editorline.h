/* EditorLine: one lyric line of the editor with its chords anchored at character offsets, the
 * character operations that keep every chord on its character, and the layout records
 * (words, their character positions and chords) that its measure builds and its draw and hit
 * tests read. */
#ifndef VERSEWRIGHT_MODELS_EDITORLINE_H
#define VERSEWRIGHT_MODELS_EDITORLINE_H

#include <Versewright/models/editorchord.h>
#include <Versewright/models/editorelement.h>

#include <Trellis/gfont.h>

#include <vellrt/vlstring.h>

#include <memory>
#include <vector>

namespace cantica {
class SongLine;
}

namespace versewright {

class EditorLine : public EditorElement {
public:
    // Layout record of a chord within a word: its display text, offset from the word's start,
    // width and x relative to the word.
    struct Chord {
        EditorChord* chord = nullptr; // not owned
        vell::VLString text;
        int offset = 0;
        int width = 0;
        int x = 0;
    };
    // Layout record of one word: its text without blanks, where its extent (leading blanks,
    // text, trailing blanks) starts, the advance of each character of the extent followed by
    // one 0 and their running sums, and where its text row was drawn.
    struct Word {
        vell::VLString text;
        int start = 0;
        int leading = 0;
        int trailing = 0;
        int x = 0;
        int width = 0;
        int textWidth = 0;
        std::vector<std::unique_ptr<Chord>> chords;
        std::vector<int> advances;
        std::vector<int> positions;
        int positionCount = 0;
        CRect rect;

        // Characters of the extent.
        int extentLength() const noexcept { return leading + text.length() + trailing; }
        // Fills advances, positions, width and textWidth with the font selected in dc.
        void placeCharacters(XDC& dc);
    };
    // One display row: the words it shows (not owned). A measured line has exactly one.
    struct Line {
        std::vector<Word*> words;
    };

    EditorLine();
    // Indent, singers, repeat, text and every chord of the song line.
    explicit EditorLine(const cantica::SongLine& line);
    EditorLine(const EditorLine&) = delete;
    EditorLine& operator=(const EditorLine&) = delete;
    ~EditorLine() override;

    // Also marks the words for rebuilding when changed.
    void setModified(bool changed) override;
    // Drops the layout records and sets indent, singers and repeat to 0; text and chords stay.
    virtual void clear();

    // Characters of text as of the last word building; the character operations check
    // positions against it.
    int length() const noexcept { return m_length; }
    int getChordCount() const noexcept { return int(chords.size()); }
    // The index must be valid.
    EditorChord* getChord(int i) const { return chords[std::size_t(i)].get(); }
    // Copies the chord part of the chord at offset into out; false when none stands there.
    bool findChordAt(int offset, EditorChord& out) const;

    // Places c by its offset (the line takes it): it replaces a chord at the same offset, and
    // an empty chord (one the song files cannot keep) takes that chord away instead. Does not
    // mark the line changed; the callers do.
    void setChord(EditorChord* c);
    void setChord(const EditorChord& c);
    // Takes chord i out and destroys it (ignored out of range); not marked changed.
    void removeChord(int i);
    // Index of the first chord whose drawn rect holds p, else -1.
    int hitTestChord(CPoint p) const;

    // Text edits; each keeps every chord on its character (chords at or after the position
    // move with the text) and marks the line changed.
    void insertChar(char16_t ch, int position);
    void insertText(const vell::VLString& s, int position);
    // Removes character position (when within 0 .. length - 1); whatever the position, the
    // chord anchored there goes and chords after it move one to the left.
    void removeChar(int position);
    // A new line with the text and chords from position on (the caller owns it); it keeps
    // this line's indent. At or beyond the end of the text nothing moves: the chords past
    // the end stay on this line and the new line is empty.
    EditorLine* splitAt(int position);
    // Appends next's text and copies of its chords shifted by this line's length.
    void appendLine(const EditorLine& next);
    void transpose(int semitones);
    // The text rebuilt from the words, tabs and line breaks as blanks.
    vell::VLString getDisplayText() const;

    // Layout (linelayout.cpp).
    void buildWords();
    int findWord(int position) const;
    CSize measure(XDC& dc, const CRect& available, cantica::SongDisplayProfile* profile) override;
    void draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile* profile) override;
    // Character position under p (-1 beyond the last character), the chord under p (-1) and
    // the area (0 none, 1 chord row, 2 text row).
    void hitTest(CPoint p, int& position, int& chordIndex, int& area) const;
    // The one-pixel caret rectangle over the text row before the character at position.
    CRect getCursorRect(int position) const;

    // The song file forms of the line (songwriter.cpp).
    vell::VLString writeToText(int fileType) const;

    vell::VLString text;
    bool layoutDirty = true;
    int indent = 0;
    int singers = 0;
    int repeat = 0;
    std::vector<std::unique_ptr<Word>> words;
    std::vector<std::unique_ptr<Line>> lines;
    std::vector<std::unique_ptr<EditorChord>> chords; // by ascending offset, one per offset

    // Layout results of the last measure.
    int indentWidth = 0;
    int repeatWidth = 0;
    int chordRowHeight = 0;
    int rowHeight = 0;
    GFont textFont;
    GFont chordFont;
    CSize textBlank;
    CSize chordBlank;

private:
    // Drops words and display lines (they point at chord elements an edit may destroy).
    void clearLayout();
    void shiftChords(int from, int by);
    // The section type of the owning section (1 without one).
    int sectionType() const;
    int effectiveSingers() const;

    int m_length = 0;
    // What the current words were measured with; a clean line whose fonts and device are
    // unchanged keeps its character advances, blanks and chord widths.
    GFont m_placedFont;
    GFont m_placedChordFont;
    int m_placedDpi = 0;
    bool m_placed = false;
};

} // namespace versewright

#endif

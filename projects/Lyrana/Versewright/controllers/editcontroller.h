/* EditController: what the editor view does to the song, without widgets: the text cursor
 * (section, line, character), the elements it needs made on demand, the editing and moving
 * keys, typed text, pasted text, and the commands of the editing window with their update
 * rules. The view translates keys and mouse positions and repaints; the controller changes the
 * tree and says whether it changed (the document's modified flag is set only by an actual
 * edit). Window thread only. */
#ifndef VERSEWRIGHT_CONTROLLERS_EDITCONTROLLER_H
#define VERSEWRIGHT_CONTROLLERS_EDITCONTROLLER_H

#include <Versewright/models/editorsong.h>

#include <desktop/wintypes.h>

#include <functional>
#include <optional>

namespace cantica {
class SongChord;
}

namespace versewright {

// The least form of the editor's document: its song, the file type it came from and whether
// it has unsaved changes.
struct EditorDocument {
    EditorSong song;
    int fileType = 0;
    bool modified = false;
};

struct EditorCursor {
    int section = 0;
    int line = 0;
    int character = 0;
    friend bool operator==(const EditorCursor&, const EditorCursor&) = default;
};

// What a key, text or command did: changed the song (re-render and keep the line visible) or
// only moved the cursor (keep the line visible).
struct EditOutcome {
    bool changed = false;
    bool moved = false;
};

// The state of a menu item or bar button; an id without a rule keeps the state it has.
struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// Command ids of the editing window.
namespace cmd {
inline constexpr int kTransposeUp = 31000;
inline constexpr int kTransposeDown = 31001;
inline constexpr int kViewChords = 32760;
inline constexpr int kVerse = 32771;
inline constexpr int kChorus = 32772;
inline constexpr int kBridge = 32773;
inline constexpr int kPreChorus = 32774;
inline constexpr int kOnF4 = 32775;
inline constexpr int kOnF3 = 32776;
inline constexpr int kTag = 32777;
inline constexpr int kEditChord = 32778;
inline constexpr int kRefresh = 32780;
inline constexpr int kIntro = 32781;
inline constexpr int kMisc = 32782;
inline constexpr int kEnding = 32783;
inline constexpr int kLineIndentDown = 32788;
inline constexpr int kLineIndentUp = 32789;
inline constexpr int kLineRepeatUp = 32790;
inline constexpr int kLineRepeatDown = 32791;
inline constexpr int kSongInformation = 32792;
inline constexpr int kViewBass = 32793;
inline constexpr int kEditBassNote = 32794;
inline constexpr int kSectionRepeatDown = 32795;
inline constexpr int kSectionRepeatUp = 32796;
inline constexpr int kSectionIndentDown = 32798;
inline constexpr int kSectionIndentUp = 32799;
inline constexpr int kLineSingersFirst = 32820;  // .. 32829: Default, All, ... Audience
inline constexpr int kSectionSingersFirst = 32830; // .. 32838: All ... Audience; 32839 Default
inline constexpr int kSectionSingersDefault = 32839;
inline constexpr int kTargetAll = 32842;
inline constexpr int kTargetLeader = 32843;
inline constexpr int kTargetBand = 32844;
inline constexpr int kTargetAudience = 32845;
inline constexpr int kLink = 32846;
inline constexpr int kUnlink = 32847;
inline constexpr int kSequenceAuto = 32849;
inline constexpr int kSequenceEdit = 32850;
inline constexpr int kSequenceClear = 32852;
inline constexpr int kUndo = 57643;
inline constexpr int kCut = 57635;
inline constexpr int kCopy = 57634;
inline constexpr int kPaste = 57637;
} // namespace cmd

class EditController {
public:
    // The chord dialog: edits the chord in place, true on OK. Replaceable (tests, the view).
    using ChordDialog = std::function<bool(cantica::SongChord&)>;

    explicit EditController(EditorDocument& document);

    EditorDocument& document() noexcept { return m_document; }
    EditorSong& song() noexcept { return m_document.song; }

    // Makes the cursor name an existing section and line: a missing section is appended empty,
    // a missing line too (and marked changed). Returns them.
    std::pair<EditorSection*, EditorLine*> ensureCursorElements();

    // A key (virtual-key code) repeat times. Page Up and Page Down probe the laid-out song a
    // page height above or below the caret (song coordinates; scrollMaximum bounds the probe).
    EditOutcome handleKey(UINT key, bool ctrl, bool shift, int repeat = 1, int pageHeight = 0, int scrollMaximum = 0);
    // Typed text (a key's text or an input method's commit string); control characters are
    // ignored.
    EditOutcome typeText(const vell::VLString& text);
    // Pasted text, parsed into lyric lines with their chords and inserted at the cursor.
    EditOutcome pasteText(const vell::VLString& text);
    // The chord at the cursor character through the dialog; true when it changed the song.
    bool editChordAtCursor(const ChordDialog& dialog);
    // A chord of the cursor line's (chordIndex), or a new one at character (chordIndex -1),
    // through the dialog: the double click on a chord or in the chord row.
    bool editChordAt(int section, int line, int chordIndex, int character, const ChordDialog& dialog);

    // The commands without a window of their own; true when the view must re-render. Ids of
    // the ranges that do nothing give false.
    bool onCommand(int id);
    // The rule of an id, or nothing when the item keeps the state it has.
    std::optional<CommandState> updateRule(int id);

    // Sequence editing: the section's number is appended to the play sequence.
    void appendToSequence(int sectionIndex);
    void clearSequence();

    EditorCursor cursor;
    int mode = 0; // 0 normal editing, 1 sequence editing
    int sequenceCounter = 0;

private:
    EditorLine& cursorLine();
    EditorSection& cursorSection();
    // Each returns whether the tree changed.
    bool backspace();
    bool deleteForward();
    bool enter();
    bool tab(bool shift);
    void splitSectionAtCursor();
    bool moveLeft(bool ctrl);
    bool moveRight(bool ctrl);
    bool moveVertically(int direction);
    bool pageProbe(int direction, int pageHeight, int scrollMaximum);
    bool placeChord(EditorLine& line, int offset, const cantica::SongChord& start, const ChordDialog& dialog);
    // Moves an indent one step within 0..9; whether it changed.
    bool stepIndent(EditorElement& element, int& indent, int step);
    // Marks the element and the document changed and renumbers ids, for the value commands.
    bool changed(EditorElement& element, bool renumber);

    EditorDocument& m_document;
};

} // namespace versewright

#endif

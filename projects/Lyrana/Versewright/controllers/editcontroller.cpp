// The editing keys, typed and pasted text and the chord at the cursor: the tree operations
// behind each, with the cursor kept on an existing section and line.
#include "editcontroller.h"

#include <Versewright/models/pasteparser.h>

#include <algorithm>

namespace versewright {

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The line's text length, with the length the character operations check brought up to date.
int syncedLength(EditorLine& line)
{
    line.buildWords();
    return line.length();
}

// Moves every line of from to the end of to, in order.
void moveLines(EditorSection& from, EditorSection& to, int first = 0)
{
    while (from.getLineCount() > first)
        to.addLine(from.removeLine(first, false));
}

} // namespace

EditController::EditController(EditorDocument& document) : m_document(document) {}

std::pair<EditorSection*, EditorLine*> EditController::ensureCursorElements()
{
    EditorSong& s = song();
    // An index out of range is not clamped to the nearest section; it moves to a new one at the
    // end. With three sections, cursor section 7 becomes 3. Line and character restart at 0, and
    // the line check below then runs on the new section.
    if (cursor.section < 0 || cursor.section >= s.getSectionCount()) {
        cursor.section = s.getSectionCount();
        cursor.line = 0;
        cursor.character = 0;
        s.addSection(new EditorSection());
    }
    EditorSection* section = s.getSection(cursor.section);
    if (cursor.line < 0 || cursor.line >= section->getLineCount()) {
        cursor.line = section->getLineCount();
        cursor.character = 0;
        // Only the new line is marked; the document's flag stays as it was, since providing a
        // place for the cursor is not an edit.
        section->addLine(new EditorLine())->setModified(true);
    }
    return {section, section->getLine(cursor.line)};
}

EditorSection& EditController::cursorSection()
{
    return *ensureCursorElements().first;
}

EditorLine& EditController::cursorLine()
{
    return *ensureCursorElements().second;
}

EditOutcome EditController::handleKey(UINT key, bool ctrl, bool shift, int repeat, int pageHeight, int scrollMaximum)
{
    EditOutcome outcome;
    ensureCursorElements();
    // A repeat count of 0 or less still handles the key once.
    for (int i = 0; i < std::max(repeat, 1); ++i) {
        // The cursor is a public field and the previous round may have joined or split elements,
        // so each round checks it again before the key handlers use it as an index.
        ensureCursorElements();
        cursor.character = std::clamp(cursor.character, 0, cursorLine().text.length());
        bool edited = false;
        bool moved = false;
        switch (key) {
        case VK_BACK:
            edited = backspace();
            break;
        case VK_TAB:
            edited = tab(shift);
            break;
        case VK_RETURN:
            edited = enter();
            break;
        case VK_DELETE:
            edited = deleteForward();
            break;
        case VK_LEFT:
            moved = moveLeft(ctrl);
            break;
        case VK_RIGHT:
            moved = moveRight(ctrl);
            break;
        case VK_UP:
            moved = moveVertically(-1);
            break;
        case VK_DOWN:
            moved = moveVertically(1);
            break;
        case VK_HOME:
            if (ctrl) {
                cursor.section = 0;
                cursor.line = 0;
            }
            cursor.character = 0;
            moved = true;
            break;
        case VK_END:
            if (ctrl) {
                // The section must be set first, because cursorSection() in the next statement
                // looks up the cursor's current section to find its last line.
                cursor.section = std::max(song().getSectionCount() - 1, 0);
                cursor.line = std::max(cursorSection().getLineCount() - 1, 0);
            }
            cursor.character = cursorLine().text.length();
            moved = true;
            break;
        case VK_PRIOR:
            moved = pageProbe(-1, pageHeight, scrollMaximum);
            break;
        case VK_NEXT:
            moved = pageProbe(1, pageHeight, scrollMaximum);
            break;
        default:
            break;
        }
        // Only an actual edit marks the document: Back at the song's start, Delete at its end
        // and Tab at a limit change nothing.
        if (edited)
            m_document.modified = true;
        // Results add up over the repeats: five Backs of which two found something to remove still
        // count as a change.
        outcome.changed = outcome.changed || edited;
        outcome.moved = outcome.moved || moved;
    }
    ensureCursorElements();
    return outcome;
}

// One press undoes one thing, in this order: a character, an indent step, the break before the
// line, the break before the section. At the start of a line with indent 2, two presses remove the
// indent and the third joins the line to the one above.
bool EditController::backspace()
{
    EditorSection& section = cursorSection();
    EditorLine& line = cursorLine();
    if (cursor.character > 0) {
        syncedLength(line);
        line.removeChar(--cursor.character);
        return true;
    }
    if (line.indent > 0) {
        --line.indent;
        line.setModified(true);
        return true;
    }
    if (cursor.line > 0) {
        EditorLine& previous = *section.getLine(cursor.line - 1);
        // The old length is the joint where the caret belongs, so it is read before appendLine()
        // makes the line longer. The current line is removed last, since it is the source of the
        // append.
        cursor.character = syncedLength(previous);
        previous.appendLine(line);
        section.removeLine(cursor.line, true);
        --cursor.line;
        return true;
    }
    if (cursor.section > 0) {
        EditorSection& previous = *song().getSection(cursor.section - 1);
        const int joined = previous.getLineCount();
        moveLines(section, previous);
        song().removeSection(cursor.section, true);
        --cursor.section;
        cursor.line = joined;
        cursor.character = 0;
        return true;
    }
    return false;
}

bool EditController::deleteForward()
{
    EditorSection& section = cursorSection();
    EditorLine& line = cursorLine();
    const int length = syncedLength(line);
    if (cursor.character < length) {
        line.removeChar(cursor.character);
        return true;
    }
    // At the end of the text, chords at or beyond the caret go first, one for each press. The next
    // line is joined only when none are left.
    for (int i = 0; i < line.getChordCount(); ++i) {
        if (line.getChord(i)->offset() >= cursor.character) {
            line.removeChord(i);
            line.setModified(true);
            return true;
        }
    }
    if (cursor.line + 1 < section.getLineCount()) {
        line.appendLine(*section.getLine(cursor.line + 1));
        section.removeLine(cursor.line + 1, true);
        return true;
    }
    if (cursor.section + 1 < song().getSectionCount()) {
        // The cursor stays put: the lines are added after its own and the emptied section lies
        // behind it, so its indices remain valid.
        moveLines(*song().getSection(cursor.section + 1), section);
        song().removeSection(cursor.section + 1, true);
        return true;
    }
    return false;
}

void EditController::splitSectionAtCursor()
{
    EditorSection& section = cursorSection();
    auto* next = song().insertSection(new EditorSection(), cursor.section + 1);
    moveLines(section, *next, cursor.line);
    if (section.getLineCount() == 0)
        section.addLine(new EditorLine());
    ++cursor.section;
    cursor.line = 0;
    cursor.character = 0;
}

bool EditController::enter()
{
    // At column 0 Enter starts a new section; elsewhere it breaks the line in two. pasteText()
    // follows the same rule at the end of a record.
    if (cursor.character == 0) {
        splitSectionAtCursor();
        return true;
    }
    EditorLine& line = cursorLine();
    // Called for its side effect: the words must be up to date before the line is split.
    syncedLength(line);
    cursorSection().insertLine(line.splitAt(cursor.character), cursor.line + 1);
    ++cursor.line;
    cursor.character = 0;
    return true;
}

bool EditController::tab(bool shift)
{
    EditorLine& line = cursorLine();
    return stepIndent(line, line.indent, shift ? -1 : 1);
}

bool EditController::moveLeft(bool ctrl)
{
    const vell::VLString& text = cursorLine().text;
    if (cursor.character > 0) {
        if (!ctrl) {
            --cursor.character;
        } else {
            int i = cursor.character;
            // Blanks before the caret are skipped first, then the word. In "Holy is the", the
            // caret goes from 11 to 8, then to 5, stopping at word starts.
            while (i > 0 && isBlank(text[i - 1]))
                --i;
            while (i > 0 && !isBlank(text[i - 1]))
                --i;
            cursor.character = i;
        }
        return true;
    }
    if (!moveVertically(-1))
        return false;
    cursor.character = cursorLine().text.length();
    return true;
}

bool EditController::moveRight(bool ctrl)
{
    const vell::VLString& text = cursorLine().text;
    const int length = text.length();
    if (cursor.character < length) {
        if (!ctrl) {
            ++cursor.character;
        } else {
            int i = cursor.character;
            // The reverse order of moveLeft() also stops at word starts: in "Holy is the", from 5
            // past "is" to 7, then over the blank to 8.
            while (i < length && !isBlank(text[i]))
                ++i;
            while (i < length && isBlank(text[i]))
                ++i;
            cursor.character = i;
        }
        return true;
    }
    if (!moveVertically(1))
        return false;
    cursor.character = 0;
    return true;
}

bool EditController::moveVertically(int direction)
{
    EditorSong& s = song();
    if (direction < 0) {
        if (cursor.line > 0) {
            --cursor.line;
        } else if (cursor.section > 0) {
            --cursor.section;
            // Going up enters the previous section at its last line. The max keeps the index at 0
            // for a section without lines, and cursorLine() below then supplies one.
            cursor.line = std::max(s.getSection(cursor.section)->getLineCount() - 1, 0);
        } else {
            return false;
        }
    } else {
        if (cursor.line + 1 < cursorSection().getLineCount()) {
            ++cursor.line;
        } else if (cursor.section + 1 < s.getSectionCount()) {
            ++cursor.section;
            cursor.line = 0;
        } else {
            return false;
        }
    }
    // The column is cut to the new line's length and the old one isn't remembered: from column 20
    // through a line of 5 characters, the caret continues at 5.
    cursor.character = std::min(cursor.character, cursorLine().text.length());
    return true;
}

bool EditController::pageProbe(int direction, int pageHeight, int scrollMaximum)
{
    const CRect caret = cursorLine().getCursorRect(cursor.character);
    // The probe starts from the middle of the caret. With top 100, height 20 and a page of 300,
    // Page Down probes y = 410 and Page Up gives -190, which is raised to 0.
    int y = caret.top + caret.Height() / 2 + direction * pageHeight;
    y = direction < 0 ? std::max(y, 0) : std::min(y, scrollMaximum);
    const CPoint probe(caret.left, y);
    const int sectionIndex = song().hitTestSection(probe, true);
    if (sectionIndex < 0)
        return false;
    EditorSection& section = *song().getSection(sectionIndex);
    const int lineIndex = section.hitTestLine(probe, true);
    if (lineIndex < 0)
        return false;
    EditorLine& line = *section.getLine(lineIndex);
    int position = -1;
    int chord = -1;
    int area = 0;
    line.hitTest(probe, position, chord, area);
    // When the hit test finds no character, a probe left of the indented text means the line start
    // and any other means its end.
    if (position < 0)
        position = probe.x < line.rect.left + line.indentWidth ? 0 : line.text.length();
    // The cursor is assigned in one go after both hit tests succeeded, so a failed probe leaves it
    // where it was.
    cursor = {sectionIndex, lineIndex, std::min(position, line.text.length())};
    return true;
}

EditOutcome EditController::typeText(const vell::VLString& text)
{
    EditOutcome outcome;
    for (int i = 0; i < text.length(); ++i) {
        const char16_t c = text[i];
        // Tab, carriage return and line feed are among the dropped characters, so typed text never
        // splits a line; handleKey() deals with those keys.
        if (c < 0x20 || c == 0x7F)
            continue;
        EditorLine& line = cursorLine();
        cursor.character = std::clamp(cursor.character, 0, line.text.length());
        line.insertChar(c, cursor.character++);
        outcome.changed = true;
    }
    if (outcome.changed)
        m_document.modified = true;
    return outcome;
}

EditOutcome EditController::pasteText(const vell::VLString& text)
{
    const std::vector<InputLine> records = parsePastedText(text);
    if (records.empty())
        return {};
    cursor.character = std::clamp(cursor.character, 0, cursorLine().text.length());
    for (const InputLine& record : records) {
        EditorLine& line = cursorLine();
        line.insertText(record.text, cursor.character);
        for (const cantica::SongChord& chord : record.chords) {
            EditorChord copy(chord);
            // Chord offsets count from the start of the record, so they are shifted by the
            // insertion column: a chord at 3 pasted at column 10 lands at 13. This must happen
            // before the cursor moves past the text.
            copy.offset(chord.offset() + cursor.character);
            line.setChord(copy);
        }
        cursor.character += record.text.length();
        // Without a line end the cursor stays behind the inserted text, and the next record
        // continues on the same line.
        if (!record.endOfLine)
            continue;
        // Column 0 here means an empty record at the start of a line, so a blank line in the
        // pasted text begins a new section.
        if (cursor.character == 0) {
            splitSectionAtCursor();
        } else {
            syncedLength(line);
            cursorSection().insertLine(line.splitAt(cursor.character), cursor.line + 1);
            ++cursor.line;
            cursor.character = 0;
        }
    }
    m_document.modified = true;
    return {true, true};
}

bool EditController::placeChord(EditorLine& line, int offset, const cantica::SongChord& start,
                                const ChordDialog& dialog)
{
    // The dialog works on a copy, so cancelling leaves the line's chord untouched. An empty dialog
    // function counts as a cancel, because calling it would throw.
    cantica::SongChord edited = start;
    if (!dialog || !dialog(edited))
        return false;
    EditorChord chord(edited.storedText(), offset);
    line.setChord(chord);
    line.setModified(true);
    m_document.modified = true;
    return true;
}

bool EditController::editChordAtCursor(const ChordDialog& dialog)
{
    EditorLine& line = cursorLine();
    // Starts as an empty chord, which is what the dialog shows if there is no chord at the cursor.
    EditorChord found(vell::VLString(), cursor.character);
    line.findChordAt(cursor.character, found);
    found.offset(cursor.character);
    return placeChord(line, cursor.character, found.chordPart(), dialog);
}

bool EditController::editChordAt(int sectionIndex, int lineIndex, int chordIndex, int character,
                                 const ChordDialog& dialog)
{
    // Unlike the cursor functions, this creates nothing: a section or line that doesn't exist
    // gives false.
    EditorSection* section = song().getSection(sectionIndex);
    EditorLine* line = section ? section->getLine(lineIndex) : nullptr;
    if (!line)
        return false;
    // An existing chord keeps its own offset and character is ignored. Any index out of range, -1
    // included, means a new chord, which then needs a character of 0 or more.
    if (chordIndex >= 0 && chordIndex < line->getChordCount()) {
        const EditorChord& chord = *line->getChord(chordIndex);
        return placeChord(*line, chord.offset(), chord.chordPart(), dialog);
    }
    if (character < 0)
        return false;
    return placeChord(*line, character, cantica::SongChord(), dialog);
}

} // namespace versewright

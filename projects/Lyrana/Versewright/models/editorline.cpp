// The editor line's content operations: chords placed by offset, and the text edits that keep
// every chord on its character.
#include "editorline.h"

#include <Cantica/songline.h>

#include <algorithm>

namespace versewright {

EditorLine::EditorLine() = default;

EditorLine::EditorLine(const cantica::SongLine& line)
    : text(line.text()), indent(line.indent()), singers(line.singers()), repeat(line.repeat())
{
    for (int i = 0; i < line.getChordCount(); ++i)
        setChord(new EditorChord(*line.getChord(i)));
}

EditorLine::~EditorLine() = default;

void EditorLine::setModified(bool changed)
{
    EditorElement::setModified(changed);
    if (changed)
        layoutDirty = true;
}

void EditorLine::clearLayout()
{
    lines.clear();
    words.clear();
    m_placed = false;
    layoutDirty = true;
}

void EditorLine::clear()
{
    clearLayout();
    indent = 0;
    singers = 0;
    repeat = 0;
}

bool EditorLine::findChordAt(int offset, EditorChord& out) const
{
    for (const auto& chord : chords) {
        if (chord->offset() == offset) {
            static_cast<cantica::SongChord&>(out) = chord->chordPart();
            return true;
        }
    }
    return false;
}

void EditorLine::setChord(EditorChord* c)
{
    std::unique_ptr<EditorChord> placed(c);
    placed->owner = this;
    // The layout records point at chord elements; one may be destroyed here.
    clearLayout();
    // A song is loaded chord after chord in offset order: one after the last goes to the end
    // without a walk over the line, so a line of many chords loads in linear time.
    if (placed->isStorable() && (chords.empty() || chords.back()->offset() < placed->offset())) {
        chords.push_back(std::move(placed));
        return;
    }
    for (auto it = chords.begin(); it != chords.end(); ++it) {
        if ((*it)->offset() == placed->offset()) {
            // An empty chord only takes the old one away. A chord text that names no chord
            // ("N.C.") is kept, as the song files keep it.
            if (placed->isStorable())
                *it = std::move(placed);
            else
                chords.erase(it);
            return;
        }
        if ((*it)->offset() > placed->offset()) {
            chords.insert(it, std::move(placed));
            return;
        }
    }
    chords.push_back(std::move(placed));
}

void EditorLine::setChord(const EditorChord& c)
{
    setChord(new EditorChord(c));
}

void EditorLine::removeChord(int i)
{
    if (i < 0 || i >= getChordCount())
        return;
    clearLayout();
    chords.erase(chords.begin() + i);
}

int EditorLine::hitTestChord(CPoint p) const
{
    for (int i = 0; i < getChordCount(); ++i) {
        if (chords[std::size_t(i)]->contains(p))
            return i;
    }
    return -1;
}

void EditorLine::shiftChords(int from, int by)
{
    for (auto& chord : chords) {
        if (chord->offset() >= from)
            chord->offset(chord->offset() + by);
    }
}

void EditorLine::insertChar(char16_t ch, int position)
{
    insertText(vell::VLString(ch), position);
}

void EditorLine::insertText(const vell::VLString& s, int position)
{
    position = std::clamp(position, 0, text.length());
    text = text.left(position) + s + text.mid(position);
    shiftChords(position, s.length());
    setModified(true);
}

void EditorLine::removeChar(int position)
{
    if (position >= 0 && position < m_length && position < text.length()) {
        text = text.left(position) + text.mid(position + 1);
        setModified(true);
    }
    for (auto it = chords.begin(); it != chords.end(); ++it) {
        if ((*it)->offset() == position) {
            clearLayout();
            chords.erase(it);
            break;
        }
    }
    shiftChords(position + 1, -1);
}

EditorLine* EditorLine::splitAt(int position)
{
    position = std::max(position, 0);
    auto tail = std::make_unique<EditorLine>();
    tail->indent = indent;
    tail->setModified(true);
    // A chord goes with the character it stands over. Split at or past the end of the text,
    // no character moves, so the chords past the end stay where the line ends: on this line.
    if (position >= m_length)
        return tail.release();
    tail->text = text.mid(position);
    text = text.left(position);
    setModified(true);
    bool moved = false;
    for (auto it = chords.begin(); it != chords.end();) {
        if ((*it)->offset() >= position) {
            auto copy = std::make_unique<EditorChord>((*it)->chordPart());
            copy->offset(copy->offset() - position);
            tail->setChord(copy.release());
            it = chords.erase(it);
            moved = true;
        } else {
            ++it;
        }
    }
    if (moved) {
        clearLayout();
        setModified(true);
    }
    return tail.release();
}

void EditorLine::appendLine(const EditorLine& next)
{
    const int shift = m_length;
    text += next.text;
    for (const auto& chord : next.chords) {
        auto copy = std::make_unique<EditorChord>(chord->chordPart());
        copy->offset(copy->offset() + shift);
        setChord(copy.release());
    }
    setModified(true);
}

void EditorLine::transpose(int semitones)
{
    for (auto& chord : chords)
        chord->transpose(semitones);
}

vell::VLString EditorLine::getDisplayText() const
{
    vell::VLString out;
    for (const auto& word : words) {
        for (int i = 0; i < word->leading; ++i)
            out += u' ';
        out += word->text;
        for (int i = 0; i < word->trailing; ++i)
            out += u' ';
    }
    return out;
}

} // namespace versewright

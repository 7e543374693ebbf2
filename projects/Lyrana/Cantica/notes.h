// Note numbers and their names: reading a note name at the start of a text, and the fixed
// spellings used when chords and keys are written back.
#ifndef CANTICA_NOTES_H
#define CANTICA_NOTES_H

#include <vellrt/vlstring.h>

namespace cantica {

// Notes are 0 (C) to 11 (B); kNoNote stands for "no note".
constexpr int kNoNote = -1;
constexpr int kNotesPerOctave = 12;

// Brings any note number into 0..11 (negative numbers wrap upwards: -1 is 11).
constexpr int wrapNote(int note) noexcept
{
    int wrapped = note % kNotesPerOctave;
    return wrapped < 0 ? wrapped + kNotesPerOctave : wrapped;
}

// Reads the note name at the start of text: one upper-case letter C..B, optionally followed by
// "#" or "b". Only the seventeen names C C# Db D D# Eb E F F# Gb G G# Ab A A# Bb B count; a
// two-character candidate that is not one of them (Cb, Fb, E#, B#) does not fall back to its
// letter. Returns the note, or kNoNote; nameLength (when given) receives the number of
// characters the name takes (0 when there is none). Any thread.
int readNoteName(const vell::VLString& text, int* nameLength = nullptr) noexcept;

// The same, with rest receiving the text after the note name (the whole text when there is
// none).
int readNoteName(const vell::VLString& text, vell::VLString& rest);

// Spelling of a note when a chord is written: C C# D Eb E F F# G G# A Bb B.
// The note is wrapped into 0..11 first. Any thread.
const vell::VLString& chordNoteName(int note);

// Spelling of a note when a key is written: as chords, but note 8 is Ab.
const vell::VLString& keyNoteName(int note);

} // namespace cantica

#endif

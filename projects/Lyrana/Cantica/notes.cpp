// Note-name reading and the constant spelling tables of chords and keys.
#include <Cantica/notes.h>

#include <array>

namespace cantica {

namespace {

// Note of a natural letter, or kNoNote for anything that is not C, D, E, F, G, A or B.
int naturalNote(char16_t letter) noexcept
{
    switch (letter) {
    case u'C': return 0;
    case u'D': return 2;
    case u'E': return 4;
    case u'F': return 5;
    case u'G': return 7;
    case u'A': return 9;
    case u'B': return 11;
    default: return kNoNote;
    }
}

// Sharps exist in the table for C, D, F, G and A; flats for D, E, G, A and B. The names
// Cb, Fb, E# and B# are deliberately absent.
bool hasSharp(char16_t letter) noexcept
{
    return letter == u'C' || letter == u'D' || letter == u'F' || letter == u'G' || letter == u'A';
}

bool hasFlat(char16_t letter) noexcept
{
    return letter == u'D' || letter == u'E' || letter == u'G' || letter == u'A' || letter == u'B';
}

using NameTable = std::array<vell::VLString, kNotesPerOctave>;

const NameTable& chordNames()
{
    static const NameTable names = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
    return names;
}

const NameTable& keyNames()
{
    static const NameTable names = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    return names;
}

} // namespace

int readNoteName(const vell::VLString& text, int* nameLength) noexcept
{
    if (nameLength)
        *nameLength = 0;
    if (text.isEmpty())
        return kNoNote;
    const char16_t letter = text[0];
    const int natural = naturalNote(letter);
    if (text.length() > 1 && (text[1] == u'#' || text[1] == u'b')) {
        const bool sharp = text[1] == u'#';
        if (natural == kNoNote || !(sharp ? hasSharp(letter) : hasFlat(letter)))
            return kNoNote;
        if (nameLength)
            *nameLength = 2;
        return wrapNote(natural + (sharp ? 1 : -1));
    }
    if (natural != kNoNote && nameLength)
        *nameLength = 1;
    return natural;
}

int readNoteName(const vell::VLString& text, vell::VLString& rest)
{
    int length = 0;
    const int note = readNoteName(text, &length);
    rest = length > 0 ? text.mid(length) : text;
    return note;
}

const vell::VLString& chordNoteName(int note)
{
    return chordNames()[static_cast<size_t>(wrapNote(note))];
}

const vell::VLString& keyNoteName(int note)
{
    return keyNames()[static_cast<size_t>(wrapNote(note))];
}

} // namespace cantica

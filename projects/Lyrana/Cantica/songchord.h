// SongChord: one chord over a lyric line — root, optional slash bass, suffix and the character
// offset it stands over — with parsing, transposition and the spelled forms. A chord text that
// names no chord ("N.C.", "H7", "%", "(x2)") is kept as written, so songs read from users'
// files lose none of their chord annotations.
#ifndef CANTICA_SONGCHORD_H
#define CANTICA_SONGCHORD_H

#include <vellrt/vlstring.h>

namespace cantica {

class SongDisplayProfile;

// A value type, used by one thread at a time, or
// read by many while its song is shared through a SongRef (songref.h).
class SongChord {
public:
    // Parses text as operator=(const VLString&) does and places the chord at offset.
    SongChord(const vell::VLString& text = vell::VLString(), int offset = 0);
    SongChord(const SongChord&) = default;
    SongChord(SongChord&&) noexcept = default;
    SongChord& operator=(const SongChord&) = default;
    SongChord& operator=(SongChord&&) noexcept = default;
    ~SongChord() = default;

    // Parses a chord text such as "Am7", "G/B" or "C#m7b5/G#"; the offset stays. The text after
    // the first "/" (when the "/" is not the first character) names the bass; anything after
    // the bass note's name is dropped. A text that does not start with a note gives an invalid
    // chord (root -1) that keeps the text as written (unparsedText), unless it is only blanks.
    SongChord& operator=(const vell::VLString& text);

    int chord() const noexcept { return m_root; }
    int bass() const noexcept { return m_bass; }
    const vell::VLString& postfix() const noexcept { return m_suffix; }
    int offset() const noexcept { return m_offset; }
    void offset(int offset) noexcept { m_offset = offset; }
    bool isValid() const noexcept { return m_root >= 0; }
    bool hasBass() const noexcept { return m_bass >= 0; }

    // An unparsed chord is a text in the chord row that names no chord. It is invalid, so it is
    // never transposed or spelled (toString and getDisplayString give nothing), but a line stores
    // it at its offset and the song files write its text back unchanged.
    bool isUnparsed() const noexcept { return m_root < 0 && !m_text.isEmpty(); }
    // The text of an unparsed chord as it was read; empty for a real or an empty chord.
    const vell::VLString& unparsedText() const noexcept { return m_text; }
    // Whether a line keeps this chord: a real chord or an unparsed text. The empty chord is how
    // callers take the chord at an offset away.
    bool isStorable() const noexcept { return m_root >= 0 || !m_text.isEmpty(); }
    // The text the song files store: toString(0, false) for a chord, the text as read for an
    // unparsed one.
    vell::VLString storedText() const;

    // Takes the note name off the front of text and returns its note (-1 when there is none,
    // text then unchanged).
    static int getNoteNumber(vell::VLString& text);
    // The note of the name at the start of text, -1 when there is none.
    static int noteNumber(const vell::VLString& text);

    // The chord moved by transpose semitones, spelled C C# D Eb E F F# G G# A Bb B. With both
    // set and a move other than 0 (after a negative move is brought into 0..11), the unmoved
    // name comes first and the moved one follows in brackets: "G/B(A/C#)". Empty for an
    // invalid chord. toString(0, false) is the name the song files store.
    vell::VLString toString(int transpose = 0, bool both = false) const;

    // The chord as a display profile spells it for a layout with the given transpose, local
    // transpose and capo (the profile's note names for its current key); the bass alone for a
    // bass-only profile; empty when the profile shows neither, or for an invalid chord or a
    // null profile.
    vell::VLString getDisplayString(const SongDisplayProfile* profile, int transpose,
                                    int localTranspose, int capo) const;

    // Moves root and bass (when present) by n semitones, wrapping into 0..11. An invalid chord
    // stays invalid.
    void transpose(int n) noexcept;

    bool operator==(const SongChord& other) const = default;

private:
    int m_root = -1;
    int m_bass = -1;
    vell::VLString m_suffix;
    int m_offset = 0;
    // The text as read, kept only when it names no chord.
    vell::VLString m_text;
};

} // namespace cantica

#endif

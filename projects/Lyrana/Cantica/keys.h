// Reading and transposing a song's key text such as "Am", "G/B" or "Bb-F".
#ifndef CANTICA_KEYS_H
#define CANTICA_KEYS_H

#include <vellrt/vlstring.h>

namespace cantica {

struct KeyReading {
    int note = 0;          // 0..11
    vell::VLString suffix; // the key text after its note name, such as "m"
};

// The key's note moved by transpose semitones, with its suffix. With relativeMajor set, a key
// whose suffix is "m" (any case) gives its relative major (three semitones up). A key text that
// does not begin with a note name (empty, "am", a word) is read as C with no suffix, whatever
// the transpose, so that callers indexing per-key tables with the note stay in range; such a
// key has no note to show (keyHasNote). Any thread.
KeyReading readKey(const vell::VLString& key, int transpose, bool relativeMajor);

// The key text with every part that begins with a note name moved by transpose semitones and
// spelled C C# D Eb E F F# G Ab A Bb B. Parts are separated by "/", "-", ",", ";" and ".",
// which are kept, as are parts that are no note names. A song without a key stays without one:
// an empty key gives an empty text.
vell::VLString transposeKeyText(const vell::VLString& key, int transpose);

// Whether the key text begins with a note name, so that it names a key that moves with a
// transposition and can be shown as such.
bool keyHasNote(const vell::VLString& key);

} // namespace cantica

#endif

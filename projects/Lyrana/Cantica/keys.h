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
// the transpose, so it agrees with transposeKeyText, which writes such a key as "C" when empty
// and otherwise unchanged. Any thread.
KeyReading readKey(const vell::VLString& key, int transpose, bool relativeMajor);

// The key text with every part that begins with a note name moved by transpose semitones and
// spelled C C# D Eb E F F# G Ab A Bb B. Parts are separated by "/", "-", ",", ";" and ".",
// which are kept, as are parts that are no note names. An empty result becomes "C".
vell::VLString transposeKeyText(const vell::VLString& key, int transpose);

} // namespace cantica

#endif

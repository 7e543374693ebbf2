// The built-in per-key tables of display profiles: how each key is named, how each note is
// spelled in each key, and the capo position and local transpose suggested for a song in it.
#ifndef CANTICA_KEYTABLES_H
#define CANTICA_KEYTABLES_H

#include <vellrt/vlstring.h>

namespace cantica {

// Every argument is wrapped into 0..11 first (-1 is key 11). Constant tables; any thread.

// "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B".
const vell::VLString& builtInKeyName(int key);
// The name of note in key: C C# D Eb E F F# G Ab A Bb B, except that Eb and Bb write note 6 as
// Gb, E and F# write note 8 as G#, and Ab writes note 1 as Db and note 6 as Gb.
const vell::VLString& builtInNoteName(int key, int note);
// Capo that lets a guitarist play a song in key with open shapes: 0 1 0 1 0 3 4 0 1 0 3 4.
int builtInDefaultCapoPosition(int key);
// Semitones a keyboard player may shift a song in key to play it in an easier key:
// 0 -1 0 0 0 0 -1 0 -1 0 0 1.
int builtInDefaultLocalTranspose(int key);

} // namespace cantica

#endif

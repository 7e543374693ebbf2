/* What saving the editor's song in a file form would drop, for the document to show before it
 * saves: the song model's own loss list, taken from the song as the ".song" writer would store
 * it. */
#ifndef VERSEWRIGHT_MODELS_SAVELOSSES_H
#define VERSEWRIGHT_MODELS_SAVELOSSES_H

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

namespace versewright {

class EditorSong;

// Short English phrases ("chords", ...); empty when the form keeps everything. The song is not
// changed.
vell::VLStringArray describeSaveLosses(const EditorSong& song, int fileType);

} // namespace versewright

#endif

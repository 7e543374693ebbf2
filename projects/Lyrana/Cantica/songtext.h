// Plain song text (".txt", file type 2): the lyrics alone, one line per song line, sections
// separated by an empty line. Files are written as UTF-8 with CR LF line ends; any text file
// is read (byte-order mark, else UTF-8, else Windows-1252).
//
//   line                                  meaning when read
//   ------------------------------------  -----------------------------------------------------
//   empty, or only blanks and tabs        ends the current section (a run counts once)
//   first line of a section               opens it; leading tabs give its type: none Verse,
//                                         one Chorus, two or more Bridge
//   any other                             a lyric line; leading and trailing blanks and tabs
//                                         are dropped, chord lines are kept as lyrics
// Written: no information, chords or section properties; a section that keeps with the
// previous one follows it without an empty line (and so reads back as part of it).
#ifndef CANTICA_SONGTEXT_H
#define CANTICA_SONGTEXT_H

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

class Song;

namespace cantica {

// The plain text of a song, lines ended by a bare line feed.
vell::VLString writePlainText(const Song& song);

// What the plain text form does not keep of this song (see describeSaveLosses).
vell::VLStringArray describeTextLosses(const Song& song);

} // namespace cantica

#endif

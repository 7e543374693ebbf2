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

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

namespace cantica {

class Song;
class SongSection;

// The plain text of a song, lines ended by a bare line feed; a blank before the text when it
// would begin with "<?xml", so that it reads back as lyrics.
vell::VLString writePlainText(const Song& song);
// The lines of one section, each ended by a line feed.
vell::VLString writePlainTextSection(const SongSection& section);

// Reads plain lyrics into the song, appending to what it holds: a text file in any encoding
// (when it cannot be read, the status songReadFailureStatus gives: VL_STATUS_NOT_FOUND,
// VL_STATUS_ACCESS_DENIED, VL_STATUS_NOT_A_FILE, VL_STATUS_TOO_LARGE ...), or a received text whose empty lines separate
// sections as in a file. Both then set the loaded file type to 2 and generate the section ids;
// the text reader only when its text has a line that is not empty.
vl_status readPlainTextFile(Song& song, const vell::VLString& path);
vl_status readPlainTextString(Song& song, const vell::VLString& text);

// What the plain text form does not keep of this song (see describeSaveLosses).
vell::VLStringArray describeTextLosses(const Song& song);

} // namespace cantica

#endif

// OpenSong song files (file type 4, read only): XML whose "song" root holds a "lyrics" element.
//
//   element              read as
//   -------------------  ----------------------------------------------------------------------
//   lyrics               the song's sections and lines (below)
//   aka                  index entries, split at ";" (blank pieces dropped)
//   time_sig             the information attribute "timesignature"
//   theme, category      a category (empty ones ignored), as in ".song" information
//   index                an index entry (empty ones ignored), as in ".song" information
//   reference            a reference of type "other", as in ".song" information
//   ccli, presentation, background, user1, user2, user3, key_line    ignored
//   any other            the information attribute of the element's name in lower case (title,
//                        author, copyright, key, tempo, ...), holding the element text
//
// The lyrics text, one song line per line (empty lines and trailing blanks ignored), each
// line's first character telling what it is:
//   "["      section header; the next character gives the type: V Verse, C Chorus, B Bridge,
//            P PreChorus, T Tag, anything else the type of the previous header (Verse at first)
//   "."      chord line: chords at the columns where they start, for every lyric line that
//            follows until the next chord line; runs that name no chord ("N.C.", "(x2)") are
//            kept as written
//   " "      a lyric line of the current section (dropped before the first section)
//   "1".."9" a lyric line of the n-th verse under the current header (parallel verses: the
//            header's own section is verse 1, the others are made as they first appear)
//   other    ignored (";" comments and the rest)
// In lyric lines "|" becomes a blank and "_" (a held syllable) is removed; the chords behind a
// removed "_" move left with the text, on every lyric line.
#ifndef CANTICA_OPENSONG_H
#define CANTICA_OPENSONG_H

#include <vellrt/vlstring.h>

namespace xml {
class XmlNode;
}

namespace cantica {

class Song;
class SongInfo;

// Appends the sections of an OpenSong "lyrics" text to the song.
void readOpenSongLyrics(Song& song, const vell::VLString& lyrics);

// Reads one child of an OpenSong "song" element other than "lyrics" into the information.
void readOpenSongInfoElement(SongInfo& info, const xml::XmlNode& element);

} // namespace cantica

#endif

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
//   presentation         the play sequence (below)
//   ccli, background, user1, user2, user3, key_line    ignored
//   any other            the information attribute of the element's name in lower case (title,
//                        author, copyright, key, tempo, ...), holding the element text
//
// The lyrics text, one song line per line (empty lines and trailing blanks ignored), each
// line's first character telling what it is:
//   "["      section header; the next character gives the type: V Verse, C Chorus, B Bridge,
//            P PreChorus, T Tag, anything else the type of the previous header (Verse at first)
//   "."      chord line: chords at the columns where they start, for every lyric line that
//            follows until the next chord line; runs that name no chord ("N.C.", "(x2)") are
//            kept as written. One song's lyrics place at most kMaxSongBytes / 8 chords; lines
//            past that bound (only a damaged file reaches it) keep their text without chords
//   " "      a lyric line of the current section (dropped before the first section)
//   "1".."9" a lyric line of the n-th verse under the current header (parallel verses: the
//            header's own section is verse 1, the others are made as they first appear)
//   other    ignored (";" comments and the rest)
// The "presentation" element names the order in which the sections are sung by their header
// labels ("V1 V2 C V3 C"; a header "[V]" with parallel verses gives "V", "V1", "V2", ...). It
// becomes the song's stored sequence of section ids; an empty one, or one naming a label the
// lyrics lack, leaves the automatic order.
// Lyric lines are padded to line up under their chord line ("Oh Lord my        God", "fa_i_ling"
// for a held syllable). What is read is the text as sung: in a line, a run of blanks, tabs, "|"
// and "_" becomes one blank ("_" alone: nothing), and such runs before the first and after the
// last letter go. Each chord stays on the character it stood over; one over a run that changed
// goes to the first character after the run; past the last letter, one right after it stays
// there and one further on stands one blank after the text; chords that would share a
// character take the following ones in order, so none is lost. A single blank or "|" between
// two words is kept with its chord.
#ifndef CANTICA_OPENSONG_H
#define CANTICA_OPENSONG_H

#include <vellrt/vlstring.h>

#include <utility>
#include <vector>

namespace xml {
class XmlNode;
}

namespace cantica {

class Song;
class SongInfo;
class SongSection;

// The header label ("V1", "C") of each section read from OpenSong lyrics; a section may have
// several ("V" and "V1" for the first of parallel verses).
using OpenSongLabels = std::vector<std::pair<vell::VLString, const SongSection*>>;

// Appends the sections of an OpenSong "lyrics" text to the song; labels, when given, receive
// the header labels of the sections made.
void readOpenSongLyrics(Song& song, const vell::VLString& lyrics, OpenSongLabels* labels = nullptr);

// Sets the song's stored sequence from an OpenSong "presentation" text, once the section ids
// are generated: each label, separated by blanks, commas or line breaks, becomes the id of its
// section. Nothing changes when the text is empty or names a label that is not in labels.
void applyOpenSongPresentation(Song& song, const vell::VLString& presentation, const OpenSongLabels& labels);

// Reads one child of an OpenSong "song" element other than "lyrics" into the information.
void readOpenSongInfoElement(SongInfo& info, const xml::XmlNode& element);

} // namespace cantica

#endif

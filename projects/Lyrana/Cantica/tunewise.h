// Tunewise song files (file type 6, read only): XML whose "song" root holds a "songdata"
// element.
//
//   element         read as
//   --------------  -------------------------------------------------------------------------
//   songsid         the UUID; one pair of surrounding braces is removed
//   title, artist, copyright, key    title, author, copyright and key
//   modifieddate    the update time: six numbers separated by "-", ":", "/" or blanks (year,
//                   month, day, hour, minute, second), each brought into its range (year
//                   1970..3000); any other number of pieces changes nothing
//   songdata        the lyrics text (below)
//   any other       ignored
//
// The songdata text, one song line per line (empty lines ignored), each optionally marked at
// its start (markers in lower case, compared exactly):
//   "[c]"  chord line for the next lyric line; its width pads that line (runs that name no
//          chord are kept as written)
//   "[i]"  intro chord line: an Intro section of one line of blanks carrying these chords
//   "[o]"  end of a section; chords still pending go on a line of blanks (in a Tag section
//          when no section is open)
//   "[w]" or no marker   a lyric line (a Verse section is opened when none is), padded with
//          blanks to the width of the chord line before it, carrying its chords
#ifndef CANTICA_TUNEWISE_H
#define CANTICA_TUNEWISE_H

#include <vellrt/vlstring.h>
#include <vellrt/vltime.h>

namespace xml {
class XmlNode;
}

namespace cantica {

class Song;

// Reads the children of a Tunewise "song" element into the song (table above).
void readTunewiseSong(Song& song, const xml::XmlNode& element);

// Appends the sections of a Tunewise "songdata" text to the song.
void readTunewiseData(Song& song, const vell::VLString& text);

// Reads a "modifieddate" text; false (time untouched) unless it has exactly six pieces.
bool readTunewiseDate(const vell::VLString& text, vell::VLLocalTime& time);

} // namespace cantica

#endif

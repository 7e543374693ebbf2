// The ".sng" song form (file type 3): XML in the namespace "creativelifestyles/song", read and
// written. Files are written as UTF-16LE with a byte-order mark, CR LF line ends, and the
// declaration <?xml version="1.0" encoding="UNICODE"?>.
//
//   element / attribute        content
//   -------------------------  ----------------------------------------------------------------
//   song                       the root; its child "verses" marks the form
//   uuid, updated              as in ".song"
//   attributes                 information attributes and references as the ".song" "info"
//                              element; index entries and categories are not written
//   verses/verse               one section per element, its text one lyric line per line
//                              (empty lines are not kept). The type comes from the attribute
//                              "type" when it holds a section type name (Verse .. Misc), else
//                              from "id": beginning with verse 1, chorus 2, bridge 3, coda 7
//                              (Ending), anything else 1. singers, repeat, indent, target,
//                              spacebefore and keepwithprevious as on a ".song" block.
// Not held by the form: chords, line properties and attributes, empty lyric lines, line breaks
// inside a line, index entries and categories (describeSngLosses names what a song would lose).
#ifndef CANTICA_SONGSNG_H
#define CANTICA_SONGSNG_H

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

namespace xml {
class XmlNode;
}

namespace cantica {

class Song;
class SongInfo;
class SongLine;
class SongSection;

// The ".sng" text of a song (the song is given a UUID first when it has none).
vell::VLString writeSngXml(Song& song, bool withProlog);
// The elements of that text: "attributes" (after a line feed), "verse" (after a line feed) and
// one lyric line (encoded, ended by a line feed).
vell::VLString writeSngAttributes(const SongInfo& info);
vell::VLString writeSngVerse(const SongSection& section);
vell::VLString writeSngLine(const SongLine& line);

// Element readers: every "verse" of a "verses" element, and one "verse", appended to the song
// as new sections.
void readSngVerses(Song& song, const xml::XmlNode& verses);
void readSngVerse(Song& song, const xml::XmlNode& verse);

// The section type that a verse "id" value names: verse.. 1, chorus.. 2, bridge.. 3, coda.. 7,
// compared without regard to case; 1 for anything else.
int sngSectionTypeFromId(const vell::VLString& id);

// What the ".sng" form does not keep of this song (see describeSaveLosses).
vell::VLStringArray describeSngLosses(const Song& song);

} // namespace cantica

#endif

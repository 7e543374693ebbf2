// The suite's own song file form ".song" (file type 1): XML in the namespace "orvanta/song",
// written without indentation, UTF-8, lines ended by a bare line feed. The same text, with or
// without its declaration, is the song text that leader messages, song sets and playlists carry.
//
//   element / attribute              content and limits
//   -------------------------------  ----------------------------------------------------------
//   <?xml version="1.0"?>            required when reading a file or a received text
//   song xmlns="orvanta/song"        the root (or the first "song" child of a "set" root); a
//                                    child "verses", "lyrics" or "songdata" marks a foreign form
//   uuid                             the song's UUID text
//   updated                          last change, local time "YYYYMMDDhhmmss"; other text ignored
//   info (or attributes)             one child per information attribute, named as the
//                                    attribute (title, author, copyright, key, sequence, tempo,
//                                    ...); "index" and "category"/"theme" entries (empty ones
//                                    ignored); "reference" with a "type" attribute ("other" when
//                                    missing) and further attributes, its text the value
//   block                            one section, in order; attributes: type (Verse .. Misc),
//                                    id (written, never read: ids are generated), singers,
//                                    repeat (written above 1), indent, target (Leader,Band,
//                                    Audience or All), spacebefore (small | large),
//                                    keepwithprevious or continue (0 | 1)
//   block/line                       one lyric line: text pieces and "chord" elements; a chord
//                                    stands at the number of text characters before it; blanks
//                                    after the lyric keep the offsets of chords past its end;
//                                    a chord text that names no chord ("N.C.", "H7") is kept
//                                    and written back as it was read.
//                                    Attributes: singers, indent, repeat, and any other name is
//                                    kept on the line and written back
// Names of elements and attributes are read without regard to case; unknown elements are
// skipped and missing values keep the defaults of a new section or line.
#ifndef CANTICA_SONGXML_H
#define CANTICA_SONGXML_H

#include <vellrt/vlstring.h>

namespace xml {
class XmlNode;
}

namespace cantica {

class Song;
class SongInfo;
class SongLine;
class SongSection;

// The ".song" text of a song (the song is given a UUID first when it has none).
vell::VLString writeSongXml(Song& song, bool withProlog);
// The elements of that text: "info" (after a line feed), "block" (after a line feed) and "line".
vell::VLString writeSongXmlInfo(const SongInfo& info);
vell::VLString writeSongXmlBlock(const SongSection& section);
vell::VLString writeSongXmlLine(const SongLine& line);

// Element readers: "info" (or "attributes") into the information, a "block" appended to the
// song as a new section, a "line" appended to the section.
void readSongXmlInfo(SongInfo& info, const xml::XmlNode& element);
void readSongXmlBlock(Song& song, const xml::XmlNode& element);
void readSongXmlLine(const xml::XmlNode& element, SongSection& section);

} // namespace cantica

#endif

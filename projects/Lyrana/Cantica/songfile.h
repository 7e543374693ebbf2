// Song file types, how a song file's form is recognised from its content, and what a form
// cannot hold. The readers and writers themselves are members of Song (song.h).
//
// Recognising a form (Song::loadFromFile, Song::loadFromText):
//   - content that begins with "<?xml" (after a byte-order mark; UTF-8, UTF-16 either way;
//     blank lines before it are skipped) is XML and must parse: a document that does not is a failure, never plain text, so a damaged
//     song file is not read as lyrics and later written back over itself;
//   - in an XML document the first "song" element (or the first "song" inside the first "set")
//     is the song; its children tell the form: "verses" 3 (".sng"), "lyrics" 4 (OpenSong),
//     "songdata" 6 (Tunewise), else 1 (".song");
//   - anything else is plain text (2).
// Loading sets Song::loadedFileType to the form read; callers save a song back in that form.
#ifndef CANTICA_SONGFILE_H
#define CANTICA_SONGFILE_H

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <cstddef>

class Song;

namespace xml {
class XmlNode;
}

namespace cantica {

// Song file types (Song::loadedFileType, Song::saveToText, Song::saveToFile). 5 is not used.
enum SongFileType : int {
    kSongFileNone = 0,
    kSongFileSong = 1,      // ".song", read and written
    kSongFileText = 2,      // ".txt" plain lyrics, read and written
    kSongFileSng = 3,       // ".sng", read and written
    kSongFileOpenSong = 4,  // OpenSong XML, read only
    kSongFileTunewise = 6,  // Tunewise XML, read only
};

// The form of a song element, by its children: 3, 4, 6 or 1.
int songElementFileType(const xml::XmlNode& song);

// True when the bytes of a file begin with the XML declaration "<?xml": after a byte-order
// mark, in UTF-8 or UTF-16 of either byte order; in 8-bit text also after blanks and line
// breaks, which some exporters put first. start (when given) receives where the document
// begins, past those blanks, for the parser, which wants the declaration first.
bool beginsWithXmlDeclaration(const void* bytes, size_t size, size_t* start = nullptr);

// What saving the song in form type would not keep, as short English phrases ("chords",
// "categories", ...) for the caller to show before it saves; empty when nothing is lost.
// Form 1 keeps everything but names set in code that cannot stand in XML ("attribute names
// that are no XML names"); forms that cannot be written give one phrase saying so.
vell::VLStringArray describeSaveLosses(const Song& song, int type);

} // namespace cantica

#endif

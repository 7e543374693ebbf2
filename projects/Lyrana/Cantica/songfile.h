// Loading and saving whole songs: how a song file's form is recognised from its content, the
// load and save steps that Song's file methods forward to, and what a form cannot hold. Each
// form's own reader and writer is in its own file (songxml, songtext, songsng, opensong,
// tunewise); this file only chooses between them.
//
// Recognising a form (Song::loadFromFile, Song::loadFromText):
//   - content that begins with "<?xml" (after a byte-order mark; UTF-8, UTF-16 either way;
//     blank lines before it are skipped) is XML and must parse: a document that does not is a
//     failure, never plain text, so a damaged song file is not read as lyrics and later written
//     back over itself. So is content that begins with a "song" start tag without the
//     declaration (OpenSong writes its songs so; Song::loadFromFile only). One repair is made
//     for files of the foreign forms (".sng", OpenSong, Tunewise), which other programs write
//     without the closing tag of their root element: when adding that tag is all the file
//     needs, it loads and Song::loadRepaired says so. A ".song" file is never repaired;
//   - in an XML document the first "song" element (or the first "song" inside the first "set")
//     is the song; its children tell the form: "verses" 3 (".sng"), "lyrics" 4 (OpenSong),
//     "songdata" 6 (Tunewise), else 1 (".song"), unless it has other elements than "uuid"
//     and "updated" but no "info", "attributes" or "block" (and is not in the ".song"
//     namespace): then it is an OpenSong song without lyrics, 4;
//   - anything else is plain text (2), unless its bytes are binary (isBinaryContent in
//     songfilecheck.h): a picture or a document is no lyrics, and gives VL_STATUS_PARSE_ERROR.
// A song element in the OpenLyrics namespace is no form the suite reads: its loaders report
// VL_STATUS_NOT_SUPPORTED rather than an empty song.
// Read failures keep their cause: VL_STATUS_NOT_FOUND for a missing file,
// VL_STATUS_ACCESS_DENIED, VL_STATUS_NOT_A_FILE (a folder or a named pipe, never waited on),
// VL_STATUS_TOO_LARGE above kMaxSongBytes.
// Saving plain lyrics whose text would begin like an XML document (a first line "<?xml...")
// puts a blank before that line, which the text reader drops; a file whose UTF-8 text would
// still be taken for XML (blank lines before such a line, or a first line that begins with a
// "song" start tag) is written in UTF-16 with its mark, where only "<?xml" at the very start
// counts. So every file saveSongToFile writes loads back.
// Loading sets Song::loadedFileType to the form read; callers save a song back in that form.
#ifndef CANTICA_SONGFILE_H
#define CANTICA_SONGFILE_H

#include <Cantica/songfiletype.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace xml {
class XmlFile;
class XmlNode;
} // namespace xml

namespace cantica {

class Song;

// The largest song file or received song text (bytes, or UTF-16 units for a text) that is
// read; larger ones give VL_STATUS_TOO_LARGE. A song's lyrics take a few kilobytes; the limit
// leaves a wide margin and bounds what a stray large file in the songs folder costs.
inline constexpr size_t kMaxSongBytes = size_t(1) << 20;

// The steps behind Song's file methods of the same names (song.h says what each does). They
// run on the calling thread and change only the song they are given.
vell::VLString saveSongToText(Song& song, int type, bool withProlog);
vl_status saveSongToFile(Song& song, const vell::VLString& path, int type);
// Writes the song in form type (as saveSongToFile) as a new file under the first of nameFor(0),
// nameFor(1), ... that nothing holds, never over a file another program put there meanwhile
// (VLAtomicFile::commitAsNew). 0 with chosenPath set, or the failure (nothing is left).
vl_status saveSongToNewFile(Song& song, const std::function<vell::VLString(int attempt)>& nameFor, int type,
                            vell::VLString& chosenPath);
vl_status loadSongFromFile(Song& song, const vell::VLString& path);
vl_status loadSongFromText(Song& song, const vell::VLString& text);
vl_status loadSongFromXmlFile(Song& song, const vell::VLString& path);
vl_status loadSongFromXmlDocument(Song& song, xml::XmlFile& document);
vl_status loadSongFromXmlString(Song& song, const vell::VLString& text);
vl_status loadSongFromXmlSet(Song& song, xml::XmlNode* set);
vl_status loadSongFromXmlNode(Song& song, xml::XmlNode* element);

// The status a failed read of a song file gives: a missing file (or folder on the way) is
// VL_STATUS_NOT_FOUND; access, read-only file system, not a regular file and too large keep
// their own statuses; other errno values pass through the file error mapping.
vl_status songReadFailureStatus(vl_status status);
// Reads a whole song file (a regular file only, never waiting on a pipe, at most
// kMaxSongBytes); 0 or the status songReadFailureStatus gives.
vl_status readSongFileBytes(const vell::VLString& path, std::vector<uint8_t>& bytes);

// Whether a song element is in the OpenLyrics namespace.
bool isOpenLyricsSong(const xml::XmlNode& song);

// The form of a song element, by its children: 3, 4, 6 or 1.
int songElementFileType(const xml::XmlNode& song);

// True when the bytes begin, after a UTF-8 byte-order mark and blanks, with the start tag of a
// "song" element (any letter case), whole: attributes (name, "=", a quoted value) and its ">"
// or "/>". A song file of an XML form without its declaration; a first line of lyrics such as
// "<Song of Moses>" is no tag.
bool beginsWithSongElement(const void* bytes, size_t size);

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

// What a file holds, checked before the song import takes it as a song: the import refuses
// files that are no songs (pictures, documents, bibles, song sets, empty files) with a phrase
// that says what the file is, where the loader would give an empty song (an XML document
// without a song element, which its callers rely on) or a read failure without a word on the
// file. The loader keeps its own rules (songfile.h); these are the import's.
#ifndef CANTICA_SONGFILECHECK_H
#define CANTICA_SONGFILECHECK_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <string_view>

namespace xml {
class XmlFile;
}

namespace cantica {

class Song;

// Loads a song file for the import. As Song::loadFromFile, and besides:
//   - a file with nothing but blanks, binary content (isBinaryContent), an XML document
//     without a song the loader reads (describeSonglessXml) or a song without a title, a
//     line or an index text (an empty song element) is refused;
//   - a file that begins with a song element without the XML declaration before it (OpenSong
//     and its exporters write such files, often without a file name extension) is read as
//     XML, not as lyrics.
// 0 when song holds the song. Otherwise the song is empty, and refusal (when given) receives
// an English phrase that says what the file is ("an OSIS bible, not a song"), or stays empty
// when the status says it all (a missing file, an unreadable one).
vl_status loadSongForImport(Song& song, const vell::VLString& path, vell::VLString* refusal = nullptr);

// The phrase loadSongForImport gives for the file; empty when it loads as a song or the
// status of the read says why not.
vell::VLString describeSongFileProblem(const vell::VLString& path);

// True when bytes cannot be song text: a NUL or another control character (tab, line breaks,
// vertical tab, form feed and the old end-of-file mark 0x1A aside); with a UTF-16 mark, an odd
// length or a broken surrogate pair; with a UTF-8 mark, invalid UTF-8 anywhere. Text without a
// mark may be in the older 8-bit code page, so its other bytes pass.
bool isBinaryContent(std::string_view bytes);

// What a parsed XML document is when it holds no song the loader reads ("an OpenSong set, not
// a song", "an OpenLyrics song: this form is not read"); empty when it holds one (its first
// "song" element, or a "song" inside its first "set").
vell::VLString describeSonglessXml(const xml::XmlFile& document);

} // namespace cantica

#endif

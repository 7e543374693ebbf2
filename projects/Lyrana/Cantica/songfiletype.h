// Song file types: the numbers Song::loadedFileType, Song::saveToText and Song::saveToFile use,
// and what each type is called. The form readers and writers need only this header.
#ifndef CANTICA_SONGFILETYPE_H
#define CANTICA_SONGFILETYPE_H

#include <vellrt/vlstring.h>

namespace cantica {

// 5 is not used.
enum SongFileType : int {
    kSongFileNone = 0,
    kSongFileSong = 1,      // ".song", read and written
    kSongFileText = 2,      // ".txt" plain lyrics, read and written
    kSongFileSng = 3,       // ".sng", read and written
    kSongFileOpenSong = 4,  // OpenSong XML, read only
    kSongFileTunewise = 6,  // Tunewise XML, read only
};

// The extension with its dot (".song", ".txt", ".sng"), empty for the read-only forms.
vell::VLString songFileExtension(int type);
// The English name of the form ("Song file", ...), "Unknown" for an unknown type.
vell::VLString songFileTypeName(int type);
// The form's key in the string tables' "SongFileType" section: "standard", "text", "sng",
// "opensong", "unknown" for every other type.
vell::VLString songFileTypeKey(int type);
// The XML namespace a form is written in, empty for the forms without one.
vell::VLString songFileXmlNamespace(int type);
// Every form but plain text is XML.
bool isXmlSongFileType(int type) noexcept;
// Whether Song::saveToText and Song::saveToFile can write the form: 1, 2 and 3.
bool isWritableSongFileType(int type) noexcept;

} // namespace cantica

#endif

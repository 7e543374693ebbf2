// The table of song file types: extensions, names and XML namespaces.
#include <Cantica/songfiletype.h>

namespace cantica {

namespace {

// The type table's keys, extensions and namespaces, and the English names used until the
// string tables are loaded.
struct FileTypeInfo {
    const char16_t* extension;
    const char16_t* key;
    const char16_t* name;
    const char16_t* xmlNamespace;
};

const FileTypeInfo& fileTypeInfo(int type)
{
    static const FileTypeInfo kSong{u".song", u"standard", u"Song file", u"orvanta/song"};
    static const FileTypeInfo kText{u".txt", u"text", u"Text file", u""};
    static const FileTypeInfo kSng{u".sng", u"sng", u"SNG song file", u"creativelifestyles/song"};
    static const FileTypeInfo kOpenSong{u"", u"opensong", u"OpenSong file", u""};
    static const FileTypeInfo kUnknown{u"", u"unknown", u"Unknown", u""};
    switch (type) {
    case kSongFileSong:
        return kSong;
    case kSongFileText:
        return kText;
    case kSongFileSng:
        return kSng;
    case kSongFileOpenSong:
        return kOpenSong;
    default:
        return kUnknown;
    }
}

} // namespace

vell::VLString songFileExtension(int type)
{
    return fileTypeInfo(type).extension;
}

vell::VLString songFileTypeName(int type)
{
    return fileTypeInfo(type).name;
}

vell::VLString songFileTypeKey(int type)
{
    return fileTypeInfo(type).key;
}

vell::VLString songFileXmlNamespace(int type)
{
    return fileTypeInfo(type).xmlNamespace;
}

bool isXmlSongFileType(int type) noexcept
{
    return type != kSongFileText;
}

bool isWritableSongFileType(int type) noexcept
{
    return type == kSongFileSong || type == kSongFileText || type == kSongFileSng;
}

} // namespace cantica

// Media file types (the extension lists of the settings group "presenter/filetypes"), their
// icons, and the options of the group "presenter/options". Lists and options are read from the
// store at every use, so a change made elsewhere applies at once; the Presenter writes none of
// the lists.
#ifndef PRESENTER_MODELS_FILETYPES_H
#define PRESENTER_MODELS_FILETYPES_H

#include <Trellis/cachedimage.h>

#include <vellrt/vlstring.h>

#include <cstdint>

namespace util {
class VLAppConfig;
}

namespace presenter {

enum FileType {
    kFileTypeNone = 0,
    kFileTypeFolder = 1,
    kFileTypeImage = 2,
    kFileTypeVideo = 3,
    kFileTypeAudio = 4,
    kFileTypeText = 5,
    kFileTypePowerpoint = 6,
    kFileTypeWebpage = 7, // asked for by web-page items only
};

// Threads: any thread (the store and the image cache are thread-safe).
class FileTypes {
public:
    explicit FileTypes(util::VLAppConfig& store) : m_store(store) {}

    // 1 for a folder; else the first list, in the order Powerpoint, Audio, Video, Text, Image,
    // that holds the path's extension; 0 when none does.
    int fileType(const vell::VLString& path) const;
    // fileType of a path known to be a file, by its name alone (never looks at the drive).
    int fileTypeByName(const vell::VLString& path) const;
    // The list split at commas (empty pieces skipped, blanks kept) holds extension, in any case.
    static bool extensionInList(const vell::VLString& extension, const vell::VLString& list);
    // The icon of a type from the resource folder, through the image cache (one reference for
    // the caller); null when the resource is missing.
    CachedImageRef fileTypeIcon(int type) const;
    // An image file itself, else the icon of the file's type.
    CachedImageRef fileImage(const vell::VLString& path) const;

private:
    util::VLAppConfig& m_store;
};

// The file filter of the dialogs that choose a picture (Add Picture, a background picture):
// first the picture types this suite reads here, by their usual extensions (".jfif" with the
// JPEGs; ".webp" and ".tif" only where an image plugin reads them, so that none is offered that
// would not show), then every file, since a picture is taken by its content whatever its name
// (a camera's file without an extension). Any thread.
vell::VLString pictureFileFilter();

// The Presenter's options, each read with its default whenever it is needed. Any thread.
class Options {
public:
    static constexpr const char* kGroup = "presenter/options";
    explicit Options(util::VLAppConfig& store) : m_store(store) {}

    bool liveAutoSelect() const;           // "LiveAutoSelect", default 0
    bool autoStartLocalProjectors() const; // "AutoStartLocalProjectors", default 1
    int32_t localProjectorCount() const;   // "LocalProjectorCount", default 0
    void setLocalProjectorCount(int32_t count);

private:
    util::VLAppConfig& m_store;
};

} // namespace presenter

#endif

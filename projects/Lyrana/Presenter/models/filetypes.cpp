// Media file types by extension lists, type icons and the Presenter's options.
#include <Presenter/models/filetypes.h>

#include <Hearth/appconfig.h>

#include <QImageReader>

#include <filesystem>
#include <string>

using vell::VLString;

namespace presenter {

namespace {

// Sorts paths into media types by comparing their extensions with comma-separated lists from the
// settings store, and picks icons, a picture file filter and options on the same footing.
// fileType() looks at the drive for folders and leaves the rest to fileTypeByName(), which asks
// extensionInList() for one list after another. fileImage() builds on that type to choose between
// the picture itself and fileTypeIcon(). Nothing read from the store is kept between calls.
constexpr const char* kFileTypeGroup = "presenter/filetypes";

struct TypeList {
    // Doubles as the key of the list in the settings group; defaults is passed along as the value
    // to fall back on.
    const char* name;
    const char* defaults;
    int type;
};
// In the order they are tried: a slide show is never taken for audio.
constexpr TypeList kTypeLists[] = {{"Powerpoint", "ppt,pptx", kFileTypePowerpoint},
                                   {"Audio", "mp3,wav,m4a,wma", kFileTypeAudio},
                                   {"Video", "mpg,avi,mp4,wmv,divx", kFileTypeVideo},
                                   {"Text", "txt", kFileTypeText},
                                   {"Image", "jpg,png,bmp,gif", kFileTypeImage}};

// The extensions offered for each image format, by the format's name among those the image
// plugins read.
struct PictureExtension {
    const char* extension;
    // Compared with Qt's list of readable formats, so one format can serve several extensions:
    // jpg, jpeg and jfif all depend on "jpeg".
    const char* format;
};
constexpr PictureExtension kPictureExtensions[] = {
    {"png", "png"},   {"jpg", "jpeg"}, {"jpeg", "jpeg"}, {"jfif", "jpeg"}, {"gif", "gif"},
    {"bmp", "bmp"},   {"webp", "webp"}, {"tif", "tiff"}, {"tiff", "tiff"}, {"ico", "ico"},
    {"ppm", "ppm"},   {"pgm", "pgm"},   {"pbm", "pbm"},  {"svg", "svg"},
};

std::u16string lowered(std::u16string text)
{
    // Folds only A to Z, independent of the locale: "JPG" becomes "jpg", while an accented capital
    // stays as it is and matches only itself.
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

} // namespace

int FileTypes::fileType(const VLString& path) const
{
    std::error_code error;
    const std::filesystem::path file(path.toUtf8());
    // The error code keeps this from throwing. A path that is missing or cannot be examined is no
    // folder, so it is still typed by its name.
    if (std::filesystem::is_directory(file, error))
        return kFileTypeFolder;
    return fileTypeByName(path);
}

int FileTypes::fileTypeByName(const VLString& path) const
{
    const std::filesystem::path file(path.toUtf8());
    std::string extension = file.extension().string();
    if (extension.empty())
        return kFileTypeNone;
    // Drops the leading dot. A name ending in a dot leaves an empty piece here, which matches no
    // list and ends as kFileTypeNone; ".profile" has no extension at all and returned above.
    const VLString bare(extension.substr(1));
    for (const TypeList& list : kTypeLists) {
        const VLString listed = m_store.getRegistryString(kFileTypeGroup, list.name, list.defaults);
        if (extensionInList(bare, listed))
            return list.type;
    }
    return kFileTypeNone;
}

bool FileTypes::extensionInList(const VLString& extension, const VLString& list)
{
    const std::u16string wanted = lowered(extension.utf16());
    const std::u16string text = list.utf16();
    size_t start = 0;
    // For "wav" in "mp3,,WAV" the pieces run 0 to 3, then 4 to 4, skipped as empty, then 5 to 8,
    // which matches. After the last piece start is one past the size, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(u',', start);
        if (end == std::u16string::npos)
            end = text.size();
        if (end > start && lowered(text.substr(start, end - start)) == wanted)
            return true;
        start = end + 1;
    }
    return false;
}

CachedImageRef FileTypes::fileTypeIcon(int type) const
{
    static constexpr const char* kIcons[] = {"media-unknown.png", "folder.png",     "media-image.png",
                                             "media-video.png",   "media-audio.png", "media-text.png",
                                             "media-ppt.png",     "media-webpage.png"};
    // The type is the index into kIcons, so the names must stay in the order of FileType: 6 gives
    // "media-ppt.png". Values outside 1 to 7 get the unknown icon.
    const char* name = type >= 1 && type <= 7 ? kIcons[type] : kIcons[0];
    const VLString file = m_store.getResourceFile(VLString(name));
    return file.isEmpty() ? nullptr : theImageMgr.findOrCreate(file);
}

CachedImageRef FileTypes::fileImage(const VLString& path) const
{
    // Folders are recognised first, so a folder named "x.png" gets the folder icon.
    const int type = fileType(path);
    return type == kFileTypeImage ? theImageMgr.findOrCreate(path) : fileTypeIcon(type);
}

VLString pictureFileFilter()
{
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    std::string patterns;
    // With only png and jpeg readable, patterns becomes "*.png *.jpg *.jpeg *.jfif". The ";;"
    // below separates the two filters in a Qt file dialog.
    for (const PictureExtension& picture : kPictureExtensions)
        if (readable.contains(QByteArray(picture.format)))
            patterns += (patterns.empty() ? "*." : " *.") + std::string(picture.extension);
    return VLString("Picture Files (" + patterns + ");;Every File, Pictures Without an Extension Too (*)");
}

// Any value other than 0 counts as on.
bool Options::liveAutoSelect() const { return m_store.getRegistryInteger(kGroup, "LiveAutoSelect", 0) != 0; }

bool Options::autoStartLocalProjectors() const
{
    return m_store.getRegistryInteger(kGroup, "AutoStartLocalProjectors", 1) != 0;
}

int32_t Options::localProjectorCount() const { return m_store.getRegistryInteger(kGroup, "LocalProjectorCount", 0); }

void Options::setLocalProjectorCount(int32_t count) { m_store.setRegistryInteger(kGroup, "LocalProjectorCount", count); }

} // namespace presenter

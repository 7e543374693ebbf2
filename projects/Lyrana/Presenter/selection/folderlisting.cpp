// The image and media views' folder listing and the thumbnails of their cells.
#include <Presenter/selection/folderlisting.h>

#include <Trellis/qtext.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <unordered_map>

using vell::VLString;

namespace presenter {

namespace {

// Reads a folder into plain entries, turns those into selection items and makes scaled thumbnails.
// readFolder touches the disk and itemsOf builds the items, so the two can run apart; listFolder
// runs them in a row. A stamp made of a file's time and size ties successive listings together:
// where path and stamp are the same as before, the picture header is not read again and the
// thumbnail is carried over.
int64_t stampOf(const QFileInfo& info)
{
    // The factor keeps small changes of time and size apart: two bytes more raise the stamp by 2,
    // one millisecond later raises it by 1000003.
    return info.lastModified().toMSecsSinceEpoch() * 1000003 + info.size();
}

bool readsAsPicture(const QString& path)
{
    // Reads the header only; a file that merely carries a picture's name is left out.
    QImageReader reader(path);
    return reader.canRead();
}

} // namespace

VLString joinFolder(const VLString& root, const VLString& current)
{
    if (current.isEmpty() || current == VLString("."))
        return root;
    return VLString(QDir(trellis::toQString(root)).filePath(trellis::toQString(current)).toStdString());
}

VLString openFolder(const VLString& current, const VLString& name)
{
    // Both spellings of the top become empty, so no path starts with "./". From "a/b", ".." gives
    // "a"; from "a" it gives the empty top again; opening "b" in "a" gives "a/b".
    const QString here = current == VLString(".") ? QString() : trellis::toQString(current);
    if (name == VLString("..")) {
        const qsizetype slash = here.lastIndexOf(QLatin1Char('/'));
        return slash < 0 ? VLString() : VLString(here.left(slash).toStdString());
    }
    const QString inside = here.isEmpty() ? trellis::toQString(name) : here + QLatin1Char('/') + trellis::toQString(name);
    return VLString(inside.toStdString());
}

bool hasImageExtension(const VLString& name)
{
    const QString lower = trellis::toQString(name).toLower();
    for (const char* extension : {".jpg", ".jpeg", ".png", ".bmp", ".gif"})
        if (lower.endsWith(QLatin1String(extension)))
            return true;
    // Listed only where an image plugin reads it: else each would show as a picture that failed.
    static const bool webpRead = QImageReader::supportedImageFormats().contains(QByteArrayLiteral("webp"));
    return webpRead && lower.endsWith(QLatin1String(".webp"));
}

Listing readFolder(FolderSelectionItem::Kind kind, const VLString& root, const VLString& current,
                   const CheckedFiles& checked)
{
    Listing listing;
    const QString folder = trellis::toQString(joinFolder(root, current));
    // Added by hand because the filter below drops it. It stands first, and also when the folder
    // cannot be read, so there is a way back up.
    if (!current.isEmpty() && current != VLString("."))
        listing.push_back({true, VLString(".."), VLString(".."), 0});

    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // The filter also passes a link to what is neither file nor folder (a pipe): no folder.
        if (info.fileName().startsWith(QLatin1Char('.')) || !info.isDir())
            continue;
        listing.push_back({true, VLString(info.fileName().toStdString()), VLString(info.filePath().toStdString()), 0});
    }
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
        const QString fileName = info.fileName();
        if (fileName.startsWith(QLatin1Char('.')))
            continue;
        const VLString name(fileName.toStdString());
        const VLString path(info.filePath().toStdString());
        const int64_t stamp = stampOf(info);
        if (kind == FolderSelectionItem::kImageFile) {
            // A file found here with the same stamp passed the header check in an earlier listing.
            // With a new stamp, or when it is not found, its header is read.
            const auto known = checked.find(path.utf16());
            const bool unchanged = known != checked.end() && known->second == stamp;
            // A link to a pipe is listed as a file: opening it would wait for a writer.
            if (!hasImageExtension(name) || !info.isFile() || (!unchanged && !readsAsPicture(info.filePath())))
                continue;
        }
        listing.push_back({false, name, path, stamp});
    }
    return listing;
}

CheckedFiles checkedFiles(const FolderItems& items)
{
    CheckedFiles checked;
    for (const auto& item : items)
        if (!item->isFolder() && !item->isUp())
            checked.emplace(item->path().utf16(), item->stamp);
    return checked;
}

FolderItems itemsOf(FolderSelectionItem::Kind kind, const Listing& listing, const FolderItems* previous)
{
    // Holds plain pointers into previous, which must therefore stay unchanged until this returns.
    // Files whose thumbnail was not tried yet are left out and so remain to be made.
    std::unordered_map<std::u16string, const FolderSelectionItem*> known;
    if (previous)
        for (const auto& item : *previous)
            if (!item->isFolder() && item->thumbnailTried())
                known.emplace(item->path().utf16(), item.get());
    FolderItems items;
    items.reserve(listing.size());
    for (const ListedEntry& entry : listing) {
        auto item = std::make_unique<FolderSelectionItem>(kind, entry.folder, entry.name, entry.path);
        item->stamp = entry.stamp;
        if (!entry.folder)
            if (const auto old = known.find(entry.path.utf16()); old != known.end() && old->second->stamp == entry.stamp)
                item->setThumbnail(old->second->thumbnail());
        items.push_back(std::move(item));
    }
    return items;
}

FolderItems listFolder(FolderSelectionItem::Kind kind, const VLString& root, const VLString& current,
                       const FolderItems* previous)
{
    return itemsOf(kind, readFolder(kind, root, current, previous ? checkedFiles(*previous) : CheckedFiles()),
                   previous);
}

QImage loadThumbnail(const VLString& path, QSize box)
{
    // Never a pipe or device (nor a link to one): reading it could wait for ever.
    if (!QFileInfo(trellis::toQString(path)).isFile())
        return QImage();
    QImageReader reader(trellis::toQString(path));
    // The size is asked for before decoding, and the scaled size must be set before read. In a box
    // of 200 by 200, a picture of 4000 by 3000 is read as 200 by 150; a smaller one keeps its
    // size.
    const QSize size = reader.size();
    if (size.isValid() && box.isValid() && (size.width() > box.width() || size.height() > box.height()))
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
    QImage image = reader.read();
    // Catches a picture whose size the reader could not tell beforehand, which was therefore
    // decoded in full.
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace presenter

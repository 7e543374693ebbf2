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

int64_t stampOf(const QFileInfo& info)
{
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
    for (const char* extension : {".jpg", ".jpeg", ".png", ".bmp", ".gif", ".webp"})
        if (lower.endsWith(QLatin1String(extension)))
            return true;
    return false;
}

FolderItems listFolder(FolderSelectionItem::Kind kind, const VLString& root, const VLString& current,
                       const FolderItems* previous)
{
    FolderItems items;
    const QString folder = trellis::toQString(joinFolder(root, current));
    if (!current.isEmpty() && current != VLString("."))
        items.push_back(std::make_unique<FolderSelectionItem>(kind, true, VLString(".."), VLString("..")));

    std::unordered_map<std::u16string, const FolderSelectionItem*> known;
    if (previous)
        for (const auto& item : *previous)
            if (!item->isFolder() && item->thumbnailTried())
                known.emplace(item->path().utf16(), item.get());

    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.fileName().startsWith(QLatin1Char('.')))
            continue;
        const VLString name(info.fileName().toStdString());
        items.push_back(std::make_unique<FolderSelectionItem>(kind, true, name, VLString(info.filePath().toStdString())));
    }
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
        const QString fileName = info.fileName();
        if (fileName.startsWith(QLatin1Char('.')))
            continue;
        const VLString name(fileName.toStdString());
        const VLString path(info.filePath().toStdString());
        const int64_t stamp = stampOf(info);
        auto old = known.find(path.utf16());
        const bool unchanged = old != known.end() && old->second->stamp == stamp;
        if (kind == FolderSelectionItem::kImageFile && !unchanged &&
            (!hasImageExtension(name) || !readsAsPicture(info.filePath())))
            continue;
        auto item = std::make_unique<FolderSelectionItem>(kind, false, name, path);
        item->stamp = stamp;
        if (unchanged)
            item->setThumbnail(old->second->thumbnail());
        items.push_back(std::move(item));
    }
    return items;
}

QImage loadThumbnail(const VLString& path, QSize box)
{
    QImageReader reader(trellis::toQString(path));
    const QSize size = reader.size();
    if (size.isValid() && box.isValid() && (size.width() > box.width() || size.height() > box.height()))
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace presenter

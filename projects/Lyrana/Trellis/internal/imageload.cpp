// Decoding images from files, bytes and resources into premultiplied ARGB.
#include "imageload.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <Trellis/trellisbase.h>

namespace trellis::internal {
namespace {

std::uint32_t readLE32(const QByteArray& bytes, int offset)
{
    if (bytes.size() < offset + 4)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

DecodedImage decode(QIODevice& device)
{
    DecodedImage result;
    if (isMetafile(device.peek(64))) {
        result.status = VL_STATUS_NOT_SUPPORTED;
        return result;
    }
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        result.status = VL_STATUS_PARSE_ERROR;
        return result;
    }
    result.image = premultiplied(std::move(image));
    if (result.image.isNull())
        result.status = VL_STATUS_OUT_OF_MEMORY;
    return result;
}

} // namespace

bool isMetafile(const QByteArray& head)
{
    const std::uint32_t first = readLE32(head, 0);
    if (first == 0x9AC6CDD7u)                       // placeable metafile header
        return true;
    if (first == 0x00090001u || first == 0x00090002u) // memory or disk metafile, header size 9
        return true;
    return first == 1 && readLE32(head, 40) == 0x464D4520u; // EMR_HEADER with " EMF"
}

QImage premultiplied(QImage image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

DecodedImage decodeFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {QImage(), VL_STATUS_NOT_FOUND};
    return decode(file);
}

DecodedImage decodeBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode(buffer);
}

FoundResource findImageResource(UINT id, const QString& type)
{
    const UINT name = id & 0xFFFF;
    const ResourceChain& chain = ResourceChain::instance();
    if (!type.isEmpty()) {
        const QString path = chain.findResource(type, name);
        if (!path.isEmpty())
            return {path, type == kResourceBitmap};
    }
    for (const char* candidate : kImageResourceTypes) {
        const QString path = chain.findResource(QString::fromLatin1(candidate), name);
        if (!path.isEmpty())
            return {path, false};
    }
    const QString path = chain.findResource(kResourceBitmap, name);
    return {path, !path.isEmpty()};
}

} // namespace trellis::internal

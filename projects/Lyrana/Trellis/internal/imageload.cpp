// Decoding images from files, bytes and resources into premultiplied ARGB.
#include "imageload.h"

#include "deeppng.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <algorithm>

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

// Checks what the reader's header says before anything is decoded: a picture of a kind it
// reads, of a size within the limits. The reader is then set to decode within the allocation
// limit.
vl_status checkHeader(QIODevice& device, QImageReader& reader)
{
    if (isMetafile(device.peek(64)))
        return VL_STATUS_NOT_SUPPORTED;
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kDecodeAllocationLimitMiB);
    // A photo is shown as its file says it was taken (a phone stores a portrait photo on its
    // side with the turn in its EXIF orientation).
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return VL_STATUS_PARSE_ERROR;
    const QSize size = reader.size();
    // A format whose header tells no size is bounded by the allocation limit alone.
    if (size.isValid()
        && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide
            || qint64(size.width()) * size.height() > kMaxPicturePixels))
        return VL_STATUS_TOO_LARGE;
    return VL_STATUS_SUCCESS;
}

// Whether a pixel of image is not opaque (a picture of a format with alpha often has none).
bool hasTransparentPixels(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return true;
    }
    return false;
}

// The bytes a pixel of the format the reader decodes into takes (4 when it does not say).
qint64 bytesPerPixel(const QImageReader& reader)
{
    const int bits = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    return bits > 0 ? (bits + 7) / 8 : 4;
}

// A PNG of 16 bits a channel, which the image plugin would decode at 8 bytes a pixel.
bool isDeepPng(const QImageReader& reader) { return reader.format() == "png" && bytesPerPixel(reader) > 4; }

// Whether the reader's picture is shown turned a quarter from how its pixels are stored: its
// width and height swap.
bool isSideways(const QImageReader& reader)
{
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

// The image turned as transformation says (what the reader does itself for the pictures it
// decodes).
QImage transformed(QImage image, QImageIOHandler::Transformations transformation)
{
    if (transformation.testFlag(QImageIOHandler::TransformationMirror)
        || transformation.testFlag(QImageIOHandler::TransformationFlip))
        image.mirror(transformation.testFlag(QImageIOHandler::TransformationMirror),
                     transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// Reads the picture the checked reader is set to, premultiplied and turned as its file says;
// transparent (when given) tells whether a pixel is not opaque.
DecodedImage readChecked(QImageReader& reader, bool* transparent = nullptr)
{
    DecodedImage result;
    QImage image;
    if (isDeepPng(reader)) {
        // Read at 8 bits a channel and at the size asked, row by row, within the limit.
        QIODevice& device = *reader.device();
        if (device.seek(0))
            image = transformed(readDeepPng(device, reader.scaledSize()), reader.transformation());
        if (image.isNull()) {
            result.status = VL_STATUS_PARSE_ERROR;
            return result;
        }
    } else if (!reader.read(&image) || image.isNull()) {
        // A picture the allocation limit refused is too large, not broken: judged at the bytes
        // a pixel its decoder takes.
        const QSize size = reader.size();
        const bool overLimit = size.isValid() && qint64(size.width()) * size.height() * bytesPerPixel(reader)
                                                     > (qint64(kDecodeAllocationLimitMiB) << 20);
        result.status = overLimit ? VL_STATUS_TOO_LARGE : VL_STATUS_PARSE_ERROR;
        return result;
    }
    if (transparent)
        *transparent = hasTransparentPixels(image);
    result.image = premultiplied(std::move(image));
    if (result.image.isNull())
        result.status = VL_STATUS_OUT_OF_MEMORY;
    return result;
}

DecodedImage decode(QIODevice& device)
{
    QImageReader reader(&device);
    if (const vl_status checked = checkHeader(device, reader); checked != VL_STATUS_SUCCESS)
        return {QImage(), checked};
    return readChecked(reader);
}

// A JPEG ends with its end marker after its last scan; entropy-coded data never holds a marker
// (a 0xFF there is followed by 0), so a file cut short has none after the last scan's start.
// Bytes after the end marker (some cameras add their own) do not matter.
bool jpegCutShort(const QByteArray& bytes)
{
    const qsizetype lastScan = bytes.lastIndexOf(QByteArrayView("\xFF\xDA"));
    return lastScan < 0 || bytes.indexOf(QByteArrayView("\xFF\xD9"), lastScan) < 0;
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

QSize fittedSize(QSize size, QSize bound)
{
    if (bound.isEmpty() || size.isEmpty() || (size.width() <= bound.width() && size.height() <= bound.height()))
        return size;
    const qint64 w = size.width(), h = size.height();
    if (h * bound.width() / w > bound.height())
        return QSize(std::max<int>(1, int(w * bound.height() / h)), bound.height());
    return QSize(bound.width(), std::max<int>(1, int(h * bound.width() / w)));
}

BoundedDecode decodeWithin(const QByteArray& bytes, QSize bound)
{
    BoundedDecode result;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    result.status = checkHeader(buffer, reader);
    if (result.status != VL_STATUS_SUCCESS)
        return result;
    result.format = reader.format();
    result.turned = reader.transformation() != QImageIOHandler::TransformationNone;
    // The size it is shown at: a photo stored on its side has its sides swapped.
    const bool sideways = isSideways(reader);
    result.fileSize = sideways ? reader.size().transposed() : reader.size();
    if (result.format == "jpeg" && jpegCutShort(bytes)) {
        result.status = VL_STATUS_PARSE_ERROR;
        return result;
    }
    const QSize fitted = fittedSize(result.fileSize, bound);
    if (fitted.isValid() && fitted != result.fileSize) {
        // The JPEG decoder scales while it decodes, and so do PNGs of 16 bits a channel; the
        // others decode whole and are scaled here, within the same allocation limit. The
        // decoders scale the pixels as stored, before they are turned.
        reader.setScaledSize(sideways ? fitted.transposed() : fitted);
        reader.setQuality(100); // smooth scaling, as the display would draw it
    }
    DecodedImage decoded = readChecked(reader, &result.transparent);
    result.image = std::move(decoded.image);
    result.status = decoded.status;
    if (result.status == VL_STATUS_SUCCESS && !result.fileSize.isValid())
        result.fileSize = result.image.size();
    return result;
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

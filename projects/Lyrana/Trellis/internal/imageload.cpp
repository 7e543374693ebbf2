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

// A PNG of 16 bits a channel, which the image plugin would decode whole: at 8 bytes a pixel,
// or a grey one without alpha at 2 (a whole grey scan, then its true-colour copy to scale).
bool isDeepPng(const QImageReader& reader)
{
    return reader.format() == "png"
           && (bytesPerPixel(reader) > 4 || reader.imageFormat() == QImage::Format_Grayscale16);
}

// A picture of palette colours (a PNG or GIF of indexed colours). Its decoder, asked to scale,
// maps the scaled pixels back to a palette of its own and dithers them: it is scaled here, in
// true colour.
bool isPaletted(const QImageReader& reader)
{
    const QImage::Format format = reader.imageFormat();
    return format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
}

std::uint32_t readBE32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | std::uint32_t(u[3]);
}

// The turn an EXIF orientation (1..8) stands for, as the JPEG decoder takes it.
QImageIOHandler::Transformations fromExifOrientation(int orientation)
{
    using T = QImageIOHandler;
    switch (orientation) {
    case 2: return T::TransformationMirror;
    case 3: return T::TransformationRotate180;
    case 4: return T::TransformationFlip;
    case 5: return T::TransformationFlipAndRotate90;
    case 6: return T::TransformationRotate90;
    case 7: return T::TransformationMirrorAndRotate90;
    case 8: return T::TransformationRotate270;
    default: return T::TransformationNone;
    }
}

// The device read from its start to its current position again.
class Rewind {
public:
    explicit Rewind(QIODevice& device) : m_device(device), m_position(device.pos()) {}
    ~Rewind() { m_device.seek(m_position); }
    Rewind(const Rewind&) = delete;
    Rewind& operator=(const Rewind&) = delete;

private:
    QIODevice& m_device;
    qint64 m_position;
};

// The chunks a PNG's eXIf may sit among, and the most of it read: its orientation is in its
// first directory, near its start.
constexpr int kMaxPngChunksBeforeData = 1000;
constexpr std::uint32_t kMaxExifBytesRead = 64 * 1024;

} // namespace

QImageIOHandler::Transformations exifOrientation(const QByteArray& exif)
{
    // A TIFF header (byte order, 42, offset of the first directory) and the directory's entries
    // of 12 bytes: tag, type, count, value; the orientation (0x0112) is a SHORT.
    if (exif.size() < 8 || (!exif.startsWith("II") && !exif.startsWith("MM")))
        return QImageIOHandler::TransformationNone;
    const bool little = exif[0] == 'I';
    const auto at = [&](qsizetype offset, int bytes) -> std::uint32_t {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const std::uint32_t byte = quint8(exif[offset + (little ? bytes - 1 - i : i)]);
            value = value << 8 | byte;
        }
        return value;
    };
    if (at(2, 2) != 42)
        return QImageIOHandler::TransformationNone;
    const std::uint32_t directory = at(4, 4);
    if (directory > std::uint32_t(exif.size()) - 2)
        return QImageIOHandler::TransformationNone;
    const std::uint32_t entries = at(directory, 2);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = std::uint64_t(directory) + 2 + std::uint64_t(i) * 12;
        if (entry + 12 > std::uint64_t(exif.size()))
            break;
        if (at(qsizetype(entry), 2) == 0x0112 && at(qsizetype(entry) + 2, 2) == 3)
            return fromExifOrientation(int(at(qsizetype(entry) + 8, 2)));
    }
    return QImageIOHandler::TransformationNone;
}

QImageIOHandler::Transformations pngOrientation(QIODevice& device)
{
    const Rewind rewind(device);
    if (!device.seek(0) || device.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return QImageIOHandler::TransformationNone;
    // Chunk by chunk up to the picture data, before which the orientation stands.
    for (int chunk = 0; chunk < kMaxPngChunksBeforeData; ++chunk) {
        const QByteArray head = device.read(8);
        if (head.size() != 8)
            break;
        const std::uint32_t length = readBE32(head.constData());
        const QByteArray type = head.mid(4);
        if (type == "IDAT" || type == "IEND" || length > 0x7FFFFFFFu)
            break;
        if (type == "eXIf")
            return exifOrientation(device.read(std::min(length, kMaxExifBytesRead)));
        if (!device.seek(device.pos() + qint64(length) + 4)) // the data and its CRC
            break;
    }
    return QImageIOHandler::TransformationNone;
}

namespace {

// How the reader's picture is shown from how its pixels are stored: the JPEG decoder reads its
// EXIF orientation; a PNG's own (its eXIf chunk) is read here, as the image plugin reads none.
QImageIOHandler::Transformations orientationOf(QImageReader& reader)
{
    if (reader.format() == "png" && reader.transformation() == QImageIOHandler::TransformationNone)
        return pngOrientation(*reader.device());
    return reader.transformation();
}

// Whether a picture turned so is shown turned a quarter from how its pixels are stored: its
// width and height swap.
bool isSideways(QImageIOHandler::Transformations turn)
{
    return turn.testFlag(QImageIOHandler::TransformationRotate90);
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

// Reads the picture the checked reader is set to, premultiplied and turned as turn says (its
// file's orientation); transparent (when given) tells whether a pixel is not opaque.
DecodedImage readChecked(QImageReader& reader, QImageIOHandler::Transformations turn, bool* transparent = nullptr)
{
    DecodedImage result;
    QImage image;
    const QSize scaled = reader.scaledSize();
    if (isDeepPng(reader)) {
        // Read at 8 bits a channel and at the size asked, row by row, within the limit.
        QIODevice& device = *reader.device();
        if (device.seek(0))
            image = transformed(readDeepPng(device, scaled), turn);
        if (image.isNull()) {
            result.status = VL_STATUS_PARSE_ERROR;
            return result;
        }
    } else {
        const bool paletted = isPaletted(reader);
        if (paletted)
            reader.setScaledSize(QSize());
        if (!reader.read(&image) || image.isNull()) {
            // A picture the allocation limit refused is too large, not broken: judged at the
            // bytes a pixel its decoder takes.
            const QSize size = reader.size();
            const bool overLimit = size.isValid() && qint64(size.width()) * size.height() * bytesPerPixel(reader)
                                                         > (qint64(kDecodeAllocationLimitMiB) << 20);
            result.status = overLimit ? VL_STATUS_TOO_LARGE : VL_STATUS_PARSE_ERROR;
            return result;
        }
        if (paletted && scaled.isValid() && image.size() != scaled)
            image = premultiplied(std::move(image)).scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The reader turns what it reads an orientation of (a JPEG's); the rest is turned here.
        if (reader.transformation() == QImageIOHandler::TransformationNone)
            image = transformed(std::move(image), turn);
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
    return readChecked(reader, orientationOf(reader));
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

bool isReadRowByRow(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return checkHeader(buffer, reader) == VL_STATUS_SUCCESS && isDeepPng(reader);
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
    const QImageIOHandler::Transformations turn = orientationOf(reader);
    result.turned = turn != QImageIOHandler::TransformationNone;
    // The size it is shown at: a photo stored on its side has its sides swapped.
    const bool sideways = isSideways(turn);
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
    DecodedImage decoded = readChecked(reader, turn, &result.transparent);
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

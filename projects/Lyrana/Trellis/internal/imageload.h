/* Image decoding shared by the image and picture classes: files, bytes and resources of the
 * resource chain, always into premultiplied ARGB. Metafiles are recognised and refused, as
 * nothing here can play them. Any thread. */
#ifndef TRELLIS_INTERNAL_IMAGELOAD_H
#define TRELLIS_INTERNAL_IMAGELOAD_H

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QString>

#include <Basalt/vl_status.h>
#include <desktop/wintypes.h>

namespace trellis::internal {

/* The resource types searched, in order, when none is given (the bitmap type last). */
inline constexpr const char* kImageResourceTypes[] = {"IMAGE", "JPG", "JPEG", "BMP", "GIF", "PNG"};

struct DecodedImage {
    QImage image;              // premultiplied ARGB; null on failure
    vl_status status = VL_STATUS_SUCCESS;
};

/* What a picture may claim before it is decoded: one whose header says more is refused
 * before anything is allocated for it, so that a small file (a decompression bomb, or a header
 * that says 100000 x 100000) cannot take the process's memory. An 8000 x 8000 scan fits. */
inline constexpr int kMaxPictureSide = 32767;
inline constexpr qint64 kMaxPicturePixels = qint64(64) << 20;
/* The most one decode may allocate, in MiB (the decoder's own limit). */
inline constexpr int kDecodeAllocationLimitMiB = 256;

/* Decodes a file, the format taken from its content, turned as its file says (the EXIF
 * orientation of a JPEG or a PNG). VL_STATUS_NOT_FOUND when it cannot be
 * opened, VL_STATUS_NOT_SUPPORTED for a metafile, VL_STATUS_PARSE_ERROR for data no decoder
 * takes (empty, or not a picture), VL_STATUS_TOO_LARGE for a picture past the limits above. */
DecodedImage decodeFile(const QString& path);
/* The same for bytes in memory. */
DecodedImage decodeBytes(const QByteArray& bytes);

struct BoundedDecode {
    QImage image;              // premultiplied ARGB, at most bound; null on failure
    vl_status status = VL_STATUS_SUCCESS;
    QSize fileSize;            // the picture's own size, as its header gives it, turned as shown
    QByteArray format;         // the decoder's name of its format ("jpeg", "png", ...)
    bool transparent = false;  // some pixel is not opaque
    bool turned = false;       // its file says it is shown turned or mirrored (EXIF orientation)
};
/* Decodes the bytes of a picture file at most at bound (aspect kept; an empty bound keeps its
 * own size), scaled while decoding where the format allows (a JPEG is decoded at a fraction of
 * its size, a PNG of 16 bits a channel row by row; a picture of palette colours is scaled in
 * true colour), so that a large photo never takes its full size in memory. Checked first as
 * decodeBytes does; a JPEG cut short (no end after its last scan) is VL_STATUS_PARSE_ERROR
 * rather than a picture half grey. */
BoundedDecode decodeWithin(const QByteArray& bytes, QSize bound);
/* Whether the picture bytes hold is read row by row at the size it is shown (a PNG of 16 bits a
 * channel, grey or colour, with or without alpha) rather than whole by the image plugin. */
bool isReadRowByRow(const QByteArray& bytes);
/* The size a picture of size takes within bound, aspect kept (each side at least 1); size
 * itself when it fits or bound is empty. */
QSize fittedSize(QSize size, QSize bound);

/* The turn an EXIF block (a TIFF header and its first directory) gives by its orientation;
 * none when it gives none or cannot be read. */
QImageIOHandler::Transformations exifOrientation(const QByteArray& exif);
/* The turn a PNG's own EXIF block (its eXIf chunk, before the picture data) gives, as a JPEG's
 * is taken; none when the device holds no PNG or the PNG none. The device is left where it was. */
QImageIOHandler::Transformations pngOrientation(QIODevice& device);

/* True when the bytes start like a Windows metafile or enhanced metafile. */
bool isMetafile(const QByteArray& head);

struct FoundResource {
    QString path;        // empty when not found
    bool bitmap = false; // found under the bitmap type
};
/* Finds image resource id (its low 16 bits) in the resource chain: under type when given and
 * present, else under the image types in order and then the bitmap type. */
FoundResource findImageResource(UINT id, const QString& type);

/* The image converted to premultiplied ARGB (opaque images keep their alpha at 255). */
QImage premultiplied(QImage image);

} // namespace trellis::internal

#endif

/* Image decoding shared by the image and picture classes: files, bytes and resources of the
 * resource chain, always into premultiplied ARGB. Metafiles are recognised and refused, as
 * nothing here can play them. Any thread. */
#ifndef TRELLIS_INTERNAL_IMAGELOAD_H
#define TRELLIS_INTERNAL_IMAGELOAD_H

#include <QByteArray>
#include <QImage>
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

/* Decodes a file, the format taken from its content. VL_STATUS_NOT_FOUND when it cannot be
 * opened, VL_STATUS_NOT_SUPPORTED for a metafile, VL_STATUS_PARSE_ERROR for data no decoder
 * takes. */
DecodedImage decodeFile(const QString& path);
/* The same for bytes in memory. */
DecodedImage decodeBytes(const QByteArray& bytes);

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

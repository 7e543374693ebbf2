// Tiny image files that the tests write into a temporary folder, one trait each.
#ifndef TRELLIS_TESTS_IMAGEFILES_H
#define TRELLIS_TESTS_IMAGEFILES_H

#include <functional>
#include <ostream>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <desktop/wintypes.h>

/* Rectangles in test messages. */
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

/* An image of size whose pixel (x, y) is colour(x, y). */
inline QImage makeImage(int width, int height, const std::function<QColor(int, int)>& colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, colour(x, y));
    return image;
}

inline QImage solidImage(int width, int height, QColor colour)
{
    return makeImage(width, height, [colour](int, int) { return colour; });
}

/* Writes image as format ("PNG", "JPEG", "GIF", "ICO", "BMP"); false when it cannot. */
inline bool writeImage(const QString& path, const QImage& image, const char* format)
{
    return image.save(path, format);
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/* A 1 x 1 GIF with one red pixel (Qt reads GIF but does not write it). */
inline QByteArray redPixelGif()
{
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, // screen 1 x 1, 2-colour table
        0xFF, 0, 0, 0, 0, 0,                                  // red, black
        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,                      // image 1 x 1 at 0, 0
        2, 2, 0x44, 0x01, 0,                                  // LZW: clear, 0, end
        0x3B};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

/* A PNG chunk: length, type, data and its CRC-32. */
inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk = QByteArray(type) + data;
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : chunk) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    QByteArray whole;
    for (quint32 value : {quint32(data.size()), crc}) {
        QByteArray bytes;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xFF));
        whole = whole.isEmpty() ? bytes + chunk : whole + bytes;
    }
    return whole;
}

/* A PNG whose header says it is width x height, with almost no picture data after it: a small
 * file that would take gigabytes when decoded. */
inline QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray header;
    for (quint32 value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((value >> shift) & 0xFF));
    header.append("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
           + pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", QByteArray());
}

/* A JPEG of image whose EXIF block (APP1) says how it is shown: orientation 6 turns it a
 * quarter clockwise, as a phone stores a photo taken upright. */
inline QByteArray jpegWithOrientation(const QImage& image, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 95))
        return QByteArray();
    // A little-endian TIFF header and one IFD entry: tag 0x0112, type SHORT, count 1.
    const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0,
                                  1, 0, 0, 0, static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0, 0};
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(0));
    segment.append(char(sizeof exif + 2));
    segment.append(reinterpret_cast<const char*>(exif), sizeof exif);
    return jpeg.left(2) + segment + jpeg.mid(2); // right after the start of image
}

/* A PNG of image whose own EXIF block (an eXIf chunk right after its header) says how it is
 * shown, as jpegWithOrientation does for a JPEG; big-endian, as the chunk's TIFF header may be. */
inline QByteArray pngWithOrientation(const QImage& image, int orientation)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QByteArray();
    const unsigned char exif[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3,
                                  0, 0, 0, 1, 0, static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0};
    const int afterHeader = 8 + 12 + 13; // signature, IHDR's length, type, data and CRC
    return png.left(afterHeader) + pngChunk("eXIf", QByteArray(reinterpret_cast<const char*>(exif), sizeof exif))
           + png.mid(afterHeader);
}

/* The first bytes of a placeable Windows metafile and of an enhanced metafile. */
inline QByteArray placeableMetafileBytes()
{
    QByteArray bytes(64, '\0');
    bytes[0] = char(0xD7);
    bytes[1] = char(0xCD);
    bytes[2] = char(0xC6);
    bytes[3] = char(0x9A);
    return bytes;
}

inline QByteArray enhancedMetafileBytes()
{
    QByteArray bytes(88, '\0');
    bytes[0] = 1; // EMR_HEADER
    bytes[40] = ' ';
    bytes[41] = 'E';
    bytes[42] = 'M';
    bytes[43] = 'F';
    return bytes;
}

#endif

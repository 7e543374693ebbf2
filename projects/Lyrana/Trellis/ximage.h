/* XImage: an image loaded from a file, bytes or a resource, drawn into a rectangle by the draw
 * flags (imageplacement.h), tiling included. The alpha argument of draw is accepted for the
 * shared interface and not applied (MXImage blends). The image cache hands out XImages.
 * One owning thread; const images may be drawn from several threads. */
#ifndef TRELLIS_XIMAGE_H
#define TRELLIS_XIMAGE_H

#include <QByteArray>
#include <QString>

#include <Trellis/imagebase.h>

#include <utility>

class XDC;

class XImage : public trellis::ImageBase {
public:
    XImage() noexcept : ImageBase(true, false) {}
    XImage(const vell::VLString& file, unsigned id) : XImage() { load(file, id); }
    /* Loads the file whose name is the number written in decimal, with id 0 afterwards. */
    explicit XImage(unsigned id);
    XImage(const XImage& other) = default;
    XImage(XImage&& other) noexcept = default;
    /* A copy of other: same file, id, kind and pixels (shared until either side writes). */
    XImage& operator=(const XImage& other);
    XImage& operator=(XImage&& other) noexcept = default;
    ~XImage() = default;

    /* Decodes the file (format from its content). On failure the image is empty and
     * loadStatus() says why. */
    bool load(const vell::VLString& file, unsigned id);
    /* Decodes bytes in memory (kind 3). */
    bool loadFromData(const QByteArray& bytes, unsigned id = 0);
    /* Loads resource resourceId from the resource chain (kind 2): under type when given, else
     * the image types in order. */
    bool loadResource(unsigned resourceId, const QString& type = QString());
    /* Copies source's pixels (kind 3). */
    void copy(const XImage& source);
    /* Takes pixels as its own (kind 3): an image made in memory, such as a smaller copy. */
    void adoptPixels(QImage pixels) { adopt(std::move(pixels)); }
    /* A grey copy (0.30 R + 0.59 G + 0.11 B, alpha kept), kind 3; empty for an empty image. */
    XImage grayCopy() const;
    bool operator==(const XImage& other) const noexcept { return sameAs(other); }

};

#endif

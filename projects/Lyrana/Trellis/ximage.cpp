// XImage: loading, copying, the grey copy and drawing with tiling.
#include "ximage.h"

#include <Trellis/xdc.h>

// Hands loading to ImageBase and makes pixels in memory with adopt, which both copy and grayCopy
// end in.
XImage::XImage(unsigned id) : XImage()
{
    load(vell::VLString::number(id), 0);
}

XImage& XImage::operator=(const XImage& other)
{
    assign(other);
    return *this;
}

bool XImage::load(const vell::VLString& file, unsigned id)
{
    return loadFile(file, id);
}

bool XImage::loadFromData(const QByteArray& bytes, unsigned id)
{
    return loadBytes(bytes, id);
}

bool XImage::loadResource(unsigned resourceId, const QString& type)
{
    return ImageBase::loadResource(resourceId, type);
}

void XImage::copy(const XImage& source)
{
    // An unloaded source leaves this image as it was instead of emptying it.
    if (source.isLoaded())
        adopt(source.image());
}

XImage XImage::grayCopy() const
{
    XImage grey;
    if (!isLoaded())
        return grey;
    // A deep copy, so writing the scan lines leaves the original's pixels alone.
    QImage pixels = image().copy();
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb c = line[x];
            // Premultiplied channels stay premultiplied: the weighting is linear.
            const int g = int(0.30 * qRed(c) + 0.59 * qGreen(c) + 0.11 * qBlue(c));
            // The sum is cut, not rounded: opaque red (255, 0, 0) gives 76.5, stored as 76 in all
            // three channels.
            line[x] = qRgba(g, g, g, qAlpha(c));
        }
    }
    grey.adopt(std::move(pixels));
    return grey;
}

/* MXImage: an image that is also a drawing surface. It loads files, bytes and resources like
 * XImage, or is sized as an opaque surface that GetDC() draws into, and it draws with a
 * constant alpha, which the projector uses to cross-fade two full-screen pictures. Placement
 * follows the draw flags (imageplacement.h) without tiling. One owning thread. */
#ifndef TRELLIS_MXIMAGE_H
#define TRELLIS_MXIMAGE_H

#include <memory>

#include <QByteArray>
#include <QString>

#include <Trellis/imagebase.h>

class XDC;
class QPainter;

class MXImage : public trellis::ImageBase {
public:
    MXImage() noexcept;
    MXImage(const vell::VLString& file, unsigned id);
    /* Loads resource id from the resource chain. */
    explicit MXImage(unsigned id);
    /* A copy of other's image (never of its open drawing context). */
    MXImage(const MXImage& other);
    MXImage& operator=(const MXImage& other);
    ~MXImage();

    bool load(const vell::VLString& file, unsigned id);
    /* Resource id (low 16 bits) under type, else the image types in order, then the bitmap
     * type (kind 2). */
    bool load(unsigned id, const QString& type);
    bool loadFromData(const QByteArray& bytes, unsigned id = 0);
    /* Copies the pixels (kind 3); the size becomes the source's. */
    void copy(const MXImage& source);
    void copy(const QImage& source);
    bool operator==(const MXImage& other) const noexcept { return sameAs(other); }

    /* A device context that draws into the image; each call must be matched by ReleaseDC.
     * Calls nest and share one context; null when no image is held. Owning thread only. */
    CDC* GetDC();
    void ReleaseDC();
    /* The pixels. */
    const QImage& getImage() const noexcept { return heldPixels(); }
    /* Kept for the interface: 32-bit images have no palette, so this does nothing. */
    void setTransparentColorIndex(int) noexcept {}


private:
    /* Ends an open drawing context before the pixels change. */
    void endDrawing();

    struct Drawing;
    std::unique_ptr<Drawing> m_drawing;
    int m_dcUses = 0;
};

#endif

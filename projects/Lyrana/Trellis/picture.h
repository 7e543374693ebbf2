/* CPicture: a picture loaded from a file, bytes, a stream, a resource or a bitmap, rendered
 * into a device context at its own size or stretched (the splash screen, the picture static
 * and property-sheet backgrounds use it). Metafiles (WMF, EMF) are refused with
 * VL_STATUS_NOT_SUPPORTED; icons load. CSimpleImage: an XImage with a rectangle and an enabled
 * flag, drawn stretched into its rectangle. Both belong to the thread that paints them. */
#ifndef TRELLIS_PICTURE_H
#define TRELLIS_PICTURE_H

#include <QByteArray>
#include <QImage>
#include <QString>

#include <Basalt/vl_status.h>
#include <Trellis/ximage.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class CDC;
class QIODevice;

class CPicture {
public:
    /* What kind() returns: nothing, a decoded picture, a bitmap. */
    enum Kind { KindNone = 0, KindPicture = 1, KindBitmap = 2 };

    CPicture() = default;
    virtual ~CPicture() = default;
    CPicture(const CPicture&) = default;
    CPicture& operator=(const CPicture&) = default;

    BOOL IsLoaded() const noexcept { return m_kind != KindNone; }
    int kind() const noexcept { return m_kind; }
    void Unload();

    /* Each load first unloads; a failed decode leaves nothing loaded and lastResult() says
     * why. A file that cannot be opened returns FALSE and keeps what was loaded before. */
    BOOL Load(QIODevice& stream);
    BOOL Load(const QByteArray& bytes);
    BOOL Load(const vell::VLString& path);
    /* Resource id (low 16 bits) from the resource chain: under type when given and present,
     * else "IMAGE", "JPG", "JPEG", "BMP", "GIF", "PNG" and then the bitmap type. */
    BOOL Load(UINT id, const QString& type = QString());
    /* A copy of a bitmap. */
    BOOL Load(const QImage& bitmap);
    /* The status of the last load. */
    vl_status lastResult() const noexcept { return m_result; }

    /* The size in device units of dc (of a 96 DPI screen when null); (0, 0) when empty. */
    CSize GetImageSize(CDC* dc = nullptr) const;
    /* The size in 0.01 mm, taking one pixel as 1/96 inch; (0, 0) when empty. */
    void GetHIMETRICSize(long& cx, long& cy) const;
    /* Stretches the picture into rect; a rectangle of all zeros means the picture's own size
     * at (0, 0). bounds is accepted for the interface (metafile bounds) and not used. */
    BOOL Render(CDC* dc, CRect rect, const RECT* bounds = nullptr) const;
    const QImage& image() const noexcept { return m_image; }

private:
    BOOL finish(QImage image, vl_status status, int kind);

    QImage m_image;
    int m_kind = KindNone;
    vl_status m_result = VL_STATUS_SUCCESS;
};

class CSimpleImage {
public:
    /* The image made by XImage(id), an empty rectangle, enabled. */
    explicit CSimpleImage(UINT id = 0);
    CSimpleImage(const CSimpleImage&) = default;
    CSimpleImage& operator=(const CSimpleImage&) = default;
    virtual ~CSimpleImage() = default;

    bool enabled() const noexcept { return m_enabled; }
    void enabled(bool value) noexcept { m_enabled = value; }
    bool loaded() const noexcept { return m_image.isLoaded(); }
    void getImageRect(CRect& rect) const noexcept { rect = m_rect; }
    void setImageRect(const CRect& rect) noexcept { m_rect = rect; }
    XImage& image() noexcept { return m_image; }

    /* The rectangle becomes rect; the image is stretched into it. A disabled image first gets
     * a light grey (240, 240, 240) background, which shows where the image is transparent. */
    void draw(CDC* dc, CRect& rect);

private:
    XImage m_image;
    CRect m_rect;
    bool m_enabled = true;
};

#endif

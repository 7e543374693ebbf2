/* What XImage and MXImage share: the pixels (a QImage in premultiplied ARGB), the file or
 * resource they came from, the caller's id, the kind of image and the recorded size, and the
 * placement and drawing by the draw flags (imageplacement.h). Not used on its own.
 * An image belongs to one thread at a time; const images may be read and drawn from several
 * threads at once (the image cache shares them so). */
#ifndef TRELLIS_IMAGEBASE_H
#define TRELLIS_IMAGEBASE_H

#include <QImage>

#include <memory>

#include <Basalt/vl_status.h>
#include <Trellis/imageplacement.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

class CDC;
class XDC;
class QPainter;

namespace trellis {

class ImageBase {
public:
    /* What type() returns. */
    enum Kind { KindNone = 0, KindFile = 1, KindResource = 2, KindCopy = 3 };

    /* Where the pixels of an image that keeps none of its own come from (loadDeferred): they
     * are decoded when drawn, and may be let go again between draws. Any thread. */
    class PixelSource {
    public:
        virtual ~PixelSource() = default;
        /* The pixels, premultiplied ARGB; a null image when they cannot be had. */
        virtual QImage pixels() const = 0;
    };

    unsigned id() const noexcept { return m_id; }
    void id(unsigned value) noexcept { m_id = value; }
    int type() const noexcept { return m_kind; }
    const vell::VLString& filename() const noexcept { return m_file; }
    bool isNull() const noexcept { return !m_loaded; }
    bool loaded() const noexcept { return m_loaded; }
    bool isLoaded() const noexcept { return m_loaded; }
    /* Why the last load failed; VL_STATUS_SUCCESS after a successful one. */
    vl_status loadStatus() const noexcept { return m_status; }

    /* The size recorded by the last load or size(w, h); clear() leaves it. */
    CSize size() const noexcept { return m_recorded; }
    int width() const noexcept { return m_recorded.cx; }
    int height() const noexcept { return m_recorded.cy; }
    /* The size of the pixels held; (0, 0) when nothing is loaded. */
    CSize getImageSize() const noexcept;
    /* The pixels (shared, not copied); a null image when nothing is loaded. */
    QImage image() const;

    /* Drops the pixels, the file name, the id and the kind; the recorded size stays. */
    void clear();
    void unload() { clear(); }
    /* An opaque black drawing surface of w x h (kind 3); an image of that size already held
     * is kept as it is. */
    void size(int w, int h);
    void size(const CSize& s) { size(s.cx, s.cy); }

    /* Places the source part of the image in dest by the draw flags and draws it; drawn (when
     * not null) receives the rectangle used. Nothing at all when nothing is loaded. Whether
     * tiling and the constant alpha (its low byte, 255 opaque) apply depends on the class. */
    void draw(XDC& dc, const CRect& dest, const CRect& source, UINT flags, short alpha = 255,
              CRect* drawn = nullptr) const;
    void draw(XDC* dc, const CRect& dest, const CRect& source, UINT flags, short alpha = 255,
              CRect* drawn = nullptr) const;
    void draw(CDC& dc, const CRect& dest, const CRect& source, UINT flags, short alpha = 255,
              CRect* drawn = nullptr) const;
    void draw(CDC* dc, const CRect& dest, const CRect& source, UINT flags, short alpha = 255,
              CRect* drawn = nullptr) const;
    /* The same with the whole image as source. */
    void draw(XDC& dc, const CRect& dest, UINT flags, short alpha = 255, CRect* drawn = nullptr) const;
    void draw(XDC* dc, const CRect& dest, UINT flags, short alpha = 255, CRect* drawn = nullptr) const;
    void draw(CDC& dc, const CRect& dest, UINT flags, short alpha = 255, CRect* drawn = nullptr) const;
    void draw(CDC* dc, const CRect& dest, UINT flags, short alpha = 255, CRect* drawn = nullptr) const;
    /* draw of the whole image at full opacity; returns the rectangle used, (0, 0, 0, 0) when
     * nothing is loaded. */
    CRect render(XDC& dc, CRect& dest, int flags) const;
    CRect render(CDC& dc, CRect& dest, int flags) const;

protected:
    /* canTile: XIMAGE_TILE is honoured; appliesAlpha: draw applies the constant alpha. */
    ImageBase(bool canTile, bool appliesAlpha) noexcept : m_canTile(canTile), m_appliesAlpha(appliesAlpha) {}
    ImageBase(const ImageBase&) = default;
    ImageBase(ImageBase&&) noexcept = default;
    ImageBase& operator=(const ImageBase&) = default;
    ImageBase& operator=(ImageBase&&) noexcept = default;
    ~ImageBase() = default;

    bool loadFile(const vell::VLString& file, unsigned id);
    /* Decodes bytes read from file: the image loadFile gives, without reading the file again. */
    bool loadFileBytes(const QByteArray& bytes, const vell::VLString& file, unsigned id);
    bool loadBytes(const QByteArray& bytes, unsigned id);
    bool loadResource(unsigned resourceId, const QString& type);
    /* A load of file that failed with status (loadStatus); false. */
    bool loadFailed(const vell::VLString& file, vl_status status);
    /* A file's image whose pixels of size come from source when drawn (kind 1). */
    void loadDeferred(std::shared_ptr<const PixelSource> source, CSize size, const vell::VLString& file, unsigned id);
    /* Takes the pixels as kind 3. */
    void adopt(QImage pixels);
    /* A copy of what other holds (pixels are shared until either side writes). */
    void assign(const ImageBase& other);
    /* Equal kinds; kind 0 equal, kind 1 equal file names, kind 2 equal ids, kind 3 never. */
    bool sameAs(const ImageBase& other) const noexcept;

    CRect wholeImage() const noexcept
    {
        const CSize whole = m_source ? m_recorded : CSize(m_image.width(), m_image.height());
        return CRect(0, 0, whole.cx, whole.cy);
    }
    QImage& pixels() noexcept { return m_image; }
    /* The pixels the image holds itself (none while they come from a source). */
    const QImage& heldPixels() const noexcept { return m_image; }

private:
    bool finishLoad(QImage pixels, vl_status status, int kind, const vell::VLString& file, unsigned id);

    QImage m_image;
    std::shared_ptr<const PixelSource> m_source; // set: the pixels are decoded when drawn
    vell::VLString m_file;
    unsigned m_id = 0;
    int m_kind = KindNone;
    bool m_loaded = false;
    CSize m_recorded;
    vl_status m_status = VL_STATUS_SUCCESS;
    bool m_canTile = true;
    bool m_appliesAlpha = false;
};

} // namespace trellis

#endif

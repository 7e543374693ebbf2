// Loading, copying and drawing shared by XImage and MXImage.
#include "imagebase.h"

#include <QPainter>

#include <Trellis/internal/imageload.h>
#include <Trellis/qtext.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>

namespace trellis {

CSize ImageBase::getImageSize() const noexcept
{
    if (!m_loaded)
        return CSize();
    // A deferred image holds no pixels of its own, so its size comes from the record, without
    // decoding.
    return m_source ? m_recorded : CSize(m_image.width(), m_image.height());
}

QImage ImageBase::image() const
{
    if (m_source && m_loaded)
        return m_source->pixels();
    return m_image;
}

// m_status stays as well as the recorded size; the loaders call this first and then fill in the
// new state.
void ImageBase::clear()
{
    m_image = QImage();
    m_source.reset();
    m_file = vell::VLString();
    m_id = 0;
    m_kind = KindNone;
    m_loaded = false;
}

void ImageBase::size(int w, int h)
{
    // The pixels held are compared, not the recorded size. When they are kept, the file name and
    // id stay too, but the kind still becomes KindCopy, so sameAs no longer matches the image to
    // its file.
    if (m_loaded && (m_image.width() != w || m_image.height() != h))
        clear();
    if (!m_loaded) {
        m_image = desktop::newImage(QSize(std::max(w, 0), std::max(h, 0)));
        m_image.fill(Qt::black);
    }
    m_kind = KindCopy;
    m_loaded = true;
    m_recorded = CSize(w, h);
}

// Every load that decodes ends here, as do loadFailed and adopt. The old picture goes first, so a
// failed load leaves the image empty: kind none, id 0, the recorded size unchanged.
bool ImageBase::finishLoad(QImage pixels, vl_status status, int kind, const vell::VLString& file, unsigned id)
{
    clear();
    m_status = status;
    // A picture that could not be read keeps its file's name: a setting or a row that names it is
    // written back with it, and finds it once its drive is back.
    m_file = file;
    if (pixels.isNull()) {
        // A null image counts as a failure even when the status says success, so loadStatus()
        // cannot report success for it.
        if (m_status == VL_STATUS_SUCCESS)
            m_status = VL_STATUS_PARSE_ERROR;
        return false;
    }
    m_image = std::move(pixels);
    m_id = id;
    m_kind = kind;
    m_loaded = true;
    m_recorded = CSize(m_image.width(), m_image.height());
    return true;
}

bool ImageBase::loadFile(const vell::VLString& file, unsigned id)
{
    internal::DecodedImage decoded = internal::decodeFile(toQString(file));
    return finishLoad(std::move(decoded.image), decoded.status, KindFile, file, id);
}

bool ImageBase::loadFileBytes(const QByteArray& bytes, const vell::VLString& file, unsigned id)
{
    internal::DecodedImage decoded = internal::decodeBytes(bytes);
    return finishLoad(std::move(decoded.image), decoded.status, KindFile, file, id);
}

bool ImageBase::loadBytes(const QByteArray& bytes, unsigned id)
{
    internal::DecodedImage decoded = internal::decodeBytes(bytes);
    return finishLoad(std::move(decoded.image), decoded.status, KindCopy, vell::VLString(), id);
}

bool ImageBase::loadResource(unsigned resourceId, const QString& type)
{
    const internal::FoundResource found = internal::findImageResource(resourceId, type);
    if (found.path.isEmpty())
        return finishLoad(QImage(), VL_STATUS_NOT_FOUND, KindResource, vell::VLString(), resourceId);
    // The path serves only for decoding: filename() stays empty and sameAs compares resource ids.
    internal::DecodedImage decoded = internal::decodeFile(found.path);
    return finishLoad(std::move(decoded.image), decoded.status, KindResource, vell::VLString(), resourceId);
}

bool ImageBase::loadFailed(const vell::VLString& file, vl_status status)
{
    return finishLoad(QImage(), status, KindFile, file, 0);
}

void ImageBase::loadDeferred(std::shared_ptr<const PixelSource> source, CSize size, const vell::VLString& file,
                             unsigned id)
{
    clear();
    m_status = VL_STATUS_SUCCESS;
    m_source = std::move(source);
    m_file = file;
    m_id = id;
    m_kind = KindFile;
    m_loaded = m_source != nullptr;
    // The size is taken as given, because nothing is decoded yet. It must equal that of the
    // source's pixels: wholeImage() builds the source rectangle from it, while draw places by the
    // decoded size.
    m_recorded = size;
}

void ImageBase::adopt(QImage pixels)
{
    const CSize recorded = m_recorded;
    if (!finishLoad(internal::premultiplied(std::move(pixels)), VL_STATUS_SUCCESS, KindCopy, vell::VLString(), 0))
        m_recorded = recorded;
}

void ImageBase::assign(const ImageBase& other)
{
    if (this == &other)
        return;
    // An empty image is not copied over: this one is cleared and keeps its own recorded size and
    // load status.
    if (other.m_kind == KindNone) {
        clear();
        return;
    }
    *this = other;
}

bool ImageBase::sameAs(const ImageBase& other) const noexcept
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case KindNone:
        return true;
    case KindFile:
        return m_file == other.m_file;
    case KindResource:
        return m_id == other.m_id;
    // Pixels are not compared, so a KindCopy image does not even equal itself.
    default:
        return false;
    }
}

// The other draw overloads and render end here. When nothing is loaded, there is no painter or the
// source gives no pixels, drawn is left untouched and keeps the caller's initial value.
void ImageBase::draw(CDC* dc, const CRect& dest, const CRect& source, UINT flags, short alphaArgument,
                     CRect* drawn) const
{
    // With m_appliesAlpha set, -1 becomes 255, opaque, and 256 becomes 0, invisible.
    const int alpha = m_appliesAlpha ? (alphaArgument & 0xFF) : 255;
    QPainter* painter = dc ? dc->painter() : nullptr;
    if (!m_loaded || !painter)
        return;
    const QImage shown = image();
    if (shown.isNull())
        return;
    const ImagePlacement placed =
        placeImage(CSize(shown.width(), shown.height()), dest, source, flags, m_canTile);
    // Set before the test for emptiness, so the caller learns the placement even when nothing is
    // painted.
    if (drawn)
        *drawn = placed.output;
    if (placed.output.IsRectEmpty() || placed.source.IsRectEmpty())
        return;
    painter->save();
    // The alpha scales the opacity already set: 0.5 with an alpha of 128 gives about 0.25. The
    // save and restore keep this and the brush origin from reaching later drawing.
    if (alpha < 255)
        painter->setOpacity(painter->opacity() * std::max(alpha, 0) / 255.0);
    if (placed.tile) {
        // Anchors the pattern at the output's corner; otherwise the tiles would line up with the
        // painter's own brush origin.
        painter->setBrushOrigin(placed.output.left, placed.output.top);
        painter->fillRect(placed.output.toQRect(), QBrush(shown));
    } else {
        painter->drawImage(placed.output.toQRect(), shown, placed.source.toQRect());
    }
    painter->restore();
}

void ImageBase::draw(XDC& dc, const CRect& dest, const CRect& source, UINT flags, short alpha, CRect* drawn) const
{
    draw(dc.dc(), dest, source, flags, alpha, drawn);
}

void ImageBase::draw(XDC* dc, const CRect& dest, const CRect& source, UINT flags, short alpha, CRect* drawn) const
{
    // A null XDC becomes a null CDC, for which the main draw does nothing.
    draw(dc ? dc->dc() : nullptr, dest, source, flags, alpha, drawn);
}

void ImageBase::draw(CDC& dc, const CRect& dest, const CRect& source, UINT flags, short alpha, CRect* drawn) const
{
    draw(&dc, dest, source, flags, alpha, drawn);
}

void ImageBase::draw(XDC& dc, const CRect& dest, UINT flags, short alpha, CRect* drawn) const
{
    draw(dc.dc(), dest, wholeImage(), flags, alpha, drawn);
}

void ImageBase::draw(XDC* dc, const CRect& dest, UINT flags, short alpha, CRect* drawn) const
{
    draw(dc ? dc->dc() : nullptr, dest, wholeImage(), flags, alpha, drawn);
}

void ImageBase::draw(CDC& dc, const CRect& dest, UINT flags, short alpha, CRect* drawn) const
{
    draw(&dc, dest, wholeImage(), flags, alpha, drawn);
}

void ImageBase::draw(CDC* dc, const CRect& dest, UINT flags, short alpha, CRect* drawn) const
{
    draw(dc, dest, wholeImage(), flags, alpha, drawn);
}

CRect ImageBase::render(XDC& dc, CRect& dest, int flags) const
{
    CRect drawn;
    // dest is only read, though it is not const; the placement comes back in drawn.
    draw(dc.dc(), dest, wholeImage(), UINT(flags), 255, &drawn);
    return drawn;
}

CRect ImageBase::render(CDC& dc, CRect& dest, int flags) const
{
    CRect drawn;
    draw(&dc, dest, wholeImage(), UINT(flags), 255, &drawn);
    return drawn;
}

} // namespace trellis

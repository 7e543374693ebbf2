// CPicture and CSimpleImage.
#include "picture.h"

#include <QFile>
#include <QPainter>

#include <Trellis/internal/imageload.h>
#include <Trellis/qtext.h>
#include <desktop/dc.h>

namespace {

// Turns bytes, files, resources or bitmaps into one held image and paints it at a size worked out
// from the device's resolution. A path is opened and read as a stream, a stream is read into
// bytes, and the bytes are decoded; finish() then replaces image, kind and status together.
// CSimpleImage stands apart and draws through its own XImage.
constexpr int kScreenDpi = 96;
constexpr long kHimetricPerInch = 2540;

} // namespace

void CPicture::Unload()
{
    m_image = QImage();
    m_kind = KindNone;
}

BOOL CPicture::finish(QImage image, vl_status status, int kind)
{
    Unload();
    // The caller's status lasts only when the image is null; otherwise it is overwritten with
    // success below.
    m_result = status;
    if (image.isNull())
        return FALSE;
    m_image = std::move(image);
    m_kind = kind;
    m_result = VL_STATUS_SUCCESS;
    return TRUE;
}

BOOL CPicture::Load(QIODevice& stream)
{
    return Load(stream.readAll());
}

BOOL CPicture::Load(const QByteArray& bytes)
{
    trellis::internal::DecodedImage decoded = trellis::internal::decodeBytes(bytes);
    return finish(std::move(decoded.image), decoded.status, KindPicture);
}

BOOL CPicture::Load(const vell::VLString& path)
{
    QFile file(trellis::toQString(path));
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        // This path skips finish(), so IsLoaded() can stay TRUE for the earlier picture while
        // lastResult() reports the failure.
        m_result = VL_STATUS_NOT_FOUND;
        return FALSE;
    }
    return Load(file);
}

BOOL CPicture::Load(UINT id, const QString& type)
{
    const trellis::internal::FoundResource found = trellis::internal::findImageResource(id, type);
    // Unlike a file that cannot be opened, a missing resource goes through finish() and so unloads
    // the earlier picture.
    if (found.path.isEmpty())
        return finish(QImage(), VL_STATUS_NOT_FOUND, KindNone);
    trellis::internal::DecodedImage decoded = trellis::internal::decodeFile(found.path);
    return finish(std::move(decoded.image), decoded.status, found.bitmap ? KindBitmap : KindPicture);
}

BOOL CPicture::Load(const QImage& bitmap)
{
    // The error status counts only if the converted bitmap is null.
    return finish(trellis::internal::premultiplied(bitmap), VL_STATUS_INVALID_ARGUMENT, KindBitmap);
}

CSize CPicture::GetImageSize(CDC* dc) const
{
    if (m_kind == KindNone || m_image.isNull())
        return CSize();
    const int dpiX = dc ? dc->logicalDpiX() : kScreenDpi;
    const int dpiY = dc ? dc->logicalDpiY() : kScreenDpi;
    // Multiplying before dividing keeps the fraction: 300 pixels at 144 DPI give 300 * 144 / 96 =
    // 450.
    return CSize(m_image.width() * dpiX / kScreenDpi, m_image.height() * dpiY / kScreenDpi);
}

void CPicture::GetHIMETRICSize(long& cx, long& cy) const
{
    cx = m_image.isNull() ? 0 : m_image.width() * kHimetricPerInch / kScreenDpi;
    cy = m_image.isNull() ? 0 : m_image.height() * kHimetricPerInch / kScreenDpi;
}

BOOL CPicture::Render(CDC* dc, CRect rect, const RECT*) const
{
    QPainter* painter = dc ? dc->painter() : nullptr;
    if (!painter)
        return FALSE;
    // Only all zeros select the picture's own size; an empty rectangle such as (5, 5, 5, 5) draws
    // nothing and still returns TRUE.
    if (rect.IsRectNull())
        rect = CRect(CPoint(0, 0), GetImageSize(dc));
    if (!m_image.isNull() && !rect.IsRectEmpty())
        painter->drawImage(rect.toQRect(), m_image);
    return TRUE;
}

CSimpleImage::CSimpleImage(UINT id) : m_image(id) {}

void CSimpleImage::draw(CDC* dc, CRect& rect)
{
    m_rect = rect;
    if (!m_enabled && dc)
        dc->FillSolidRect(&rect, RGB(240, 240, 240));
    // The alpha of 80 for a disabled image is part of the interface; XImage draws opaque, so
    // the grey shows only through transparent parts.
    m_image.draw(dc, rect, XIMAGE_SCALE, m_enabled ? 255 : 80);
}
